#include "ShellFixture.h"
#include "common/LoopbackPorts.h"

#include "launch/RdpClient.h"
#include "services/DataProtection.h"
#include "shell/ClockText.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeView>
#include <functional>

namespace hostrune::test {
namespace {

// A caption without its accelerator letter: "主机管理(&H)" is "主机管理".
QString withoutAccelerator(const QAction* action) {
    QString text = action->text();
    return text.endsWith(u')') && text.size() > 4 && text.at(text.size() - 4) == u'(' &&
                   text.at(text.size() - 3) == u'&'
               ? text.chopped(4)
               : text;
}

TEST_F(ShellTest, ClockDropsZeroPartsFromTheRightWithoutLeadingZeros) {
    const struct {
        QDateTime time;
        const char* shown;
    } cases[] = {
        {QDateTime(QDate(2015, 3, 7), QTime(14, 5, 0)), "2015年3月7日14时5分"},
        {QDateTime(QDate(2015, 3, 7), QTime(14, 0, 0)), "2015年3月7日14时"},
        {QDateTime(QDate(2015, 3, 7), QTime(0, 0, 0)), "2015年3月7日"},
        {QDateTime(QDate(2015, 3, 7), QTime(0, 0, 1)), "2015年3月7日0时0分1秒"},
        {QDateTime(QDate(2015, 3, 7), QTime(0, 1, 0)), "2015年3月7日0时1分"},
        {QDateTime(QDate(2015, 12, 31), QTime(23, 59, 59)), "2015年12月31日23时59分59秒"},
        {QDateTime(QDate(2016, 1, 1), QTime(9, 0, 30)), "2016年1月1日9时0分30秒"},
    };
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    auto* label = window->findChild<QLabel*>(QStringLiteral("时间_透明标签"));
    ASSERT_NE(label, nullptr);
    for (const auto& c : cases) {
        setClock([&] { return c.time; });
        window->updateClock();
        EXPECT_EQ(label->text(), QString::fromUtf8(c.shown));
    }
    // The label is wide enough for the longest text.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(QStringLiteral("2015年12月31日23时59分59秒")), label->width());
}

TEST_F(ShellTest, ClockTimerTicksIntoTheLabel) {
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    setClock([] { return QDateTime(QDate(2015, 3, 7), QTime(14, 5, 0)); });
    auto* label = window->findChild<QLabel*>(QStringLiteral("时间_时钟"));
    EXPECT_EQ(label, nullptr); // the timer is no label
    auto* timer = window->findChild<QTimer*>(QStringLiteral("时间_时钟"));
    ASSERT_NE(timer, nullptr);
    QSignalSpy ticks(timer, &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("时间_透明标签"))->text(),
              QStringLiteral("2015年3月7日14时5分"));
}

TEST_F(ShellTest, MonitorTickPutsTheSteadyPeriodBack) {
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    QTimer* monitor = window->findChild<QTimer*>(QStringLiteral("检测是否在线_时钟"));
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->interval(), 1000);
    QSignalSpy ticks(monitor, &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_TRUE(monitor->isActive());
    EXPECT_EQ(monitor->interval(), 30000);
}

TEST_F(ShellTest, MonitorStatusesCountsAndTheNetworkToolsInTheWindow) {
    hostrune::testing::LoopbackListener listener;
    const QString open = QStringLiteral("127.0.0.1:%1").arg(listener.port());
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(hostrune::testing::closedLoopbackPort());
    writeDb(
        {{open, QStringLiteral("u"), {}, QStringLiteral("p")}, {closed, QStringLiteral("u"), {}, QStringLiteral("p")}});
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    auto* counts = window->findChild<QLabel*>(QStringLiteral("检测状态_标签"));
    ASSERT_NE(counts, nullptr);
    // The first pass comes about a second after the start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counts->text() == QStringLiteral("在线 1  离线 1  未检测 0"); }, 5000))
        << counts->text().toStdString();
    EXPECT_EQ(window->model().readCell(0, HostListModel::StatusColumn), QStringLiteral("在线"));
    EXPECT_EQ(window->model().readCell(1, HostListModel::StatusColumn), QStringLiteral("离线"));

    auto* pane = window->findChild<QPlainTextEdit*>(QStringLiteral("输出_编辑框"));
    window->findChild<QLineEdit*>(QStringLiteral("Telnet_编辑框"))->setText(open);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Telnet_按钮")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->toPlainText().count(QStringLiteral("开放的")) == 10; }, 5000));
    EXPECT_TRUE(
        pane->toPlainText().startsWith(QStringLiteral("IP:127.0.0.1，端口:%1检测中:\n\n").arg(listener.port())));

    window->findChild<QLineEdit*>(QStringLiteral("Ping_编辑框"))->setText(QStringLiteral("a..b"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Ping_按钮")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->toPlainText().contains(QStringLiteral("平均：-1ms")); }, 5000));
    EXPECT_FALSE(pane->toPlainText().contains(QStringLiteral("IP:")));
}

TEST_F(ShellTest, MinimisingHidesAndTheTrayBringsTheWindowBack) {
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    // Without a tray the window would be lost if hidden: it only minimises.
    window->setTrayAvailability([] { return false; });
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(window->isVisible());
    window->showMainWindow();
    window->setTrayAvailability([] { return true; });
    ASSERT_NE(window->trayIcon(), nullptr);
    EXPECT_TRUE(window->trayIcon()->toolTip().contains(QStringLiteral("byTavrel")));
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
        window->setWindowState(Qt::WindowMinimized);
        EXPECT_FALSE(window->isVisible());
        window->onTrayEvent(reason);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    }
    // Hiding in the tray and coming back never ends or saves anything.
    window->setWindowState(Qt::WindowMinimized);
    window->onTrayEvent(QSystemTrayIcon::MiddleClick);
    EXPECT_FALSE(window->isVisible());
    window->findChild<QAction*>(QStringLiteral("显示程序"))->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(m_prompts.asked().empty());
    EXPECT_FALSE(QFile::exists(m_dbPath));
}

TEST_F(ShellTest, RightClickOnTheTrayPopsUpItsMenu) {
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    QMenu* menu = window->trayMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("托盘菜单"));
    QStringList commands;
    for (QAction* action : menu->actions()) {
        commands << withoutAccelerator(action);
    }
    EXPECT_EQ(commands, (QStringList{QStringLiteral("显示程序"), QStringLiteral("退出程序")}));
    for (QAction* action : window->menuBar()->actions()) {
        EXPECT_NE(action->menu(), menu);
    }

    window->onTrayEvent(QSystemTrayIcon::Context);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(ShellTest, DoubleClickBelowTheRowsSaysNoHostIsChosen) {
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    QTreeView* list = window->hostList();
    const QPoint firstRow = list->visualRect(list->model()->index(0, 0)).center();
    const QPoint belowRows(firstRow.x(), list->viewport()->height() - 4);
    ASSERT_FALSE(list->indexAt(belowRows).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
    m_prompts.clear();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, belowRows);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, belowRows);

    EXPECT_EQ(m_prompts.messages(), QStringList{QStringLiteral("您还未选择要连接的主机!")});
}

TEST_F(ShellTest, PasswordThatCannotBeProtectedIsToldInTheOutputPane) {
    struct : DataProtection {
        bool protect(const QByteArray&, QByteArray&, QString& error) override {
            error = QStringLiteral("密钥文件夹是一个链接");
            return false;
        }
        bool unprotect(const QByteArray&, QByteArray&, QString&) override { return false; }
    } broken;
    struct : ClientStarter {
        bool start(const ClientLaunch&, QString&) override { return true; }
    } starter;
    setDataProtection(&broken);
    setClientStarter(&starter);
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    QTreeView* list = window->hostList();
    const QPoint firstRow = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, firstRow);
    setDataProtection(nullptr);
    setClientStarter(nullptr);

    const QString shown = window->findChild<QPlainTextEdit*>(QStringLiteral("输出_编辑框"))->toPlainText();
    EXPECT_EQ(shown, QStringLiteral("正在连接 127.0.0.1:3389…\n"
                                    "无法保护 127.0.0.1:3389 的密码，连接文件中没有密码：密钥文件夹是一个链接"));
    EXPECT_FALSE(shown.contains(QStringLiteral("pw1")));
    EXPECT_TRUE(m_prompts.messages().isEmpty());
}

// A connection file no client read (here none ever starts) goes with the end of the run.
TEST_F(ShellTest, TheEndOfTheRunRemovesConnectionFilesLeft) {
    struct : ClientStarter {
        bool start(const ClientLaunch& launch, QString&) override {
            files << launch.file;
            return true;
        }
        QStringList files;
    } starter;
    setClientStarter(&starter);
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    QTreeView* list = window->hostList();
    for (int row : {0, 1}) {
        const QPoint centre = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    setClientStarter(nullptr);
    ASSERT_EQ(starter.files.size(), 2);
    for (const QString& file : starter.files) {
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
    delete window;
    for (const QString& file : starter.files) {
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    }
}

// A connect says what happens in the output pane: when it starts, when the client has no session in time and why,
// and how it ended. While a host's client is starting a second double-click starts no other client; once the client
// has a session, or has none in time, the host may be opened again.
TEST_F(ShellTest, AConnectSaysWhatHappensAndStartsOneClientAtATime) {
    struct : ClientStarter {
        bool start(const ClientLaunch& launch, QString&) override {
            launches.append(launch);
            return true;
        }
        bool watchesSessions() const override { return true; }
        QList<ClientLaunch> launches;
    } starter;
    setClientStarter(&starter);
    const auto restore = qScopeGuard([] { setClientStarter(nullptr); });
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    QTreeView* list = window->hostList();
    auto* pane = window->findChild<QPlainTextEdit*>(QStringLiteral("输出_编辑框"));
    const auto doubleClick = [&](int row) {
        const QPoint centre = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    };
    const auto lastLine = [&] { return pane->toPlainText().section(u'\n', -1); };

    const struct {
        const char* step;
        std::function<void()> act;
        int launches;
        QString line;
    } steps[] = {
        {"first double-click starts the client", [&] { doubleClick(0); }, 1, QStringLiteral("正在连接 127.0.0.1:3389…")},
        {"a second one while it starts does not", [&] { doubleClick(0); }, 1,
         QStringLiteral("正在连接 127.0.0.1:3389…（上一次连接还没有结果，不再启动新的客户端）")},
        {"another host is not held up", [&] { doubleClick(1); }, 2, QStringLiteral("正在连接 127.0.0.2:3389…")},
        {"no session in time, with what the port did",
         [&] { starter.launches[0].onProgress(ClientProgress{false, QStringLiteral("no-answer")}); }, 2,
         QStringLiteral("连接 127.0.0.1:3389 超过 30 秒没有建立会话：主机没有应答")},
        {"then it may be tried again", [&] { doubleClick(0); }, 3, QStringLiteral("正在连接 127.0.0.1:3389…")},
        {"a session", [&] { starter.launches[2].onProgress(ClientProgress{true, {}}); }, 3,
         QStringLiteral("已连接 127.0.0.1:3389")},
        {"a host with a session may be opened again", [&] { doubleClick(0); }, 4,
         QStringLiteral("正在连接 127.0.0.1:3389…")},
        {"the first client's late end names only what it saw",
         [&] { starter.launches[0].onEnd(ClientEnd{true, 131, QStringLiteral("failed")}); }, 4,
         QStringLiteral("连接失败：127.0.0.1:3389 远程桌面客户端异常结束（退出码 131）")},
        {"and leaves the newest connect starting", [&] { doubleClick(0); }, 4,
         QStringLiteral("正在连接 127.0.0.1:3389…（上一次连接还没有结果，不再启动新的客户端）")},
        {"refused", [&] { starter.launches[3].onEnd(ClientEnd{true, 147, QStringLiteral("refused")}); }, 4,
         QStringLiteral("连接失败：127.0.0.1:3389 端口未开放（连接被拒绝）")},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(starter.launches.size(), s.launches);
        EXPECT_EQ(lastLine(), s.line);
    }
    EXPECT_TRUE(m_prompts.messages().isEmpty());
}

TEST_F(ShellTest, ExitIsConfirmedAndOnlyOkEndsAndSaves) {
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    window->model().writeCell(1, HostListModel::AddressColumn, QStringLiteral("127.0.0.9:3390"));

    // Cancel, through the title bar and through the tray menu: nothing changes.
    m_prompts.queueMessageBoxAnswer(Prompts::Cancel);
    EXPECT_FALSE(window->close());
    m_prompts.queueMessageBoxAnswer(Prompts::Cancel);
    window->findChild<QAction*>(QStringLiteral("退出程序"))->trigger();
    runDeferredDeletes();
    ASSERT_FALSE(m_window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->model().readCell(0, HostListModel::StatusColumn), QStringLiteral("检测中"));
    EXPECT_EQ(m_prompts.messages(),
              (QStringList{QStringLiteral("确定要退出Hostrune？"), QStringLiteral("确定要退出Hostrune？")}));
    EXPECT_EQ(m_prompts.asked().back().buttons, Prompts::Buttons::OkCancel);
    HostListModel stored;
    ConnectionSettings settings;
    reload(stored, settings);
    EXPECT_EQ(stored.readCell(1, HostListModel::AddressColumn), QStringLiteral("127.0.0.2"));

    // OK through the title bar: asked once, the window goes and Remote.db holds the change.
    m_prompts.clear();
    m_prompts.queueMessageBoxAnswer(Prompts::Ok);
    window->close();
    runDeferredDeletes();
    EXPECT_TRUE(m_window.isNull());
    EXPECT_EQ(m_prompts.messages(), QStringList{QStringLiteral("确定要退出Hostrune？")});
    HostListModel saved;
    reload(saved, settings);
    EXPECT_EQ(saved.rowCount(), 3);
    EXPECT_EQ(saved.readCell(1, HostListModel::AddressColumn), QStringLiteral("127.0.0.9:3390"));
    EXPECT_EQ(saved.readCell(1, HostListModel::PasswordColumn), QStringLiteral("pw2"));
}

TEST_F(ShellTest, DestroyingTheWindowSavesWhateverTheCause) {
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    window->model().appendRows(
        {HostEntry{QStringLiteral("127.0.0.5"), QStringLiteral("张三"), {}, QStringLiteral("x")}});
    delete window;
    HostListModel saved;
    ConnectionSettings settings;
    ASSERT_EQ(reload(saved, settings).status, RemoteDbLoadResult::Status::Loaded);
    EXPECT_EQ(saved.readCell(0, HostListModel::UserNameColumn), QStringLiteral("张三"));
    EXPECT_TRUE(m_prompts.asked().empty());
}

TEST_F(ShellTest, FailedSaveIsReportedNotSwallowed) {
    // A file stands where the folder of Remote.db should be.
    QFile blocker(m_dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_dbPath = m_dir.filePath(QStringLiteral("blocked/Remote.db"));
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    m_prompts.clear();

    window->findChild<QAction*>(QStringLiteral("立即保存"))->trigger();
    window->store().waitForSaves();

    ASSERT_EQ(m_prompts.messages().size(), 1);
    EXPECT_TRUE(m_prompts.messages().front().startsWith(QStringLiteral("保存失败：")));
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("保存状态_标签"))->text().isEmpty());
}

// An import says in the output pane what it did; "立即保存" says in the status bar how many hosts the file holds
// now (a row without an address is not saved) and when.
TEST_F(ShellTest, ImportAndSaveNowSayWhatTheyDid) {
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    QFile file(m_dir.filePath(QStringLiteral("hosts.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("127.0.0.2/ADMINISTRATOR/x\r\n127.0.0.7\r\n/u/p\r\n127.0.0.8/u/p\r\n");
    file.close();
    m_prompts.clear();
    m_prompts.queueOpenFileAnswer(file.fileName());
    window->findChild<QAction*>(QStringLiteral("批量导入"))->trigger();
    EXPECT_EQ(window->findChild<QPlainTextEdit*>(QStringLiteral("输出_编辑框"))->toPlainText(),
              QStringLiteral("导入 3 个主机，跳过 1 行（第 2 行），其中 1 个与已有主机相同"));
    EXPECT_EQ(window->model().rowCount(), 6);

    auto* saveLabel = window->findChild<QLabel*>(QStringLiteral("保存状态_标签"));
    ASSERT_NE(saveLabel, nullptr);
    EXPECT_TRUE(saveLabel->text().isEmpty());
    setClock([] { return QDateTime(QDate(2015, 3, 7), QTime(9, 5, 7)); });
    window->findChild<QAction*>(QStringLiteral("立即保存"))->trigger();
    window->store().waitForSaves();
    EXPECT_EQ(saveLabel->text(), QStringLiteral("已保存 5 个主机（09:05:07）"));
    // Both labels of the status bar hold their longest texts side by side.
    EXPECT_LE(saveLabel->fontMetrics().horizontalAdvance(QStringLiteral("已保存 10000 个主机（09:05:07）")),
              saveLabel->width());
    auto* counts = window->findChild<QLabel*>(QStringLiteral("检测状态_标签"));
    EXPECT_LE(counts->fontMetrics().horizontalAdvance(QStringLiteral("在线 10000  离线 10000  未检测 10000  正在检测…")),
              counts->width());
    EXPECT_LE(counts->geometry().right(), saveLabel->geometry().left());
    EXPECT_TRUE(m_prompts.messages().isEmpty());
}

TEST_F(ShellTest, MenusStandInOrderAndHelpCommandsShowTheirTexts) {
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    const QList<QPair<QString, QStringList>> expected{
        {QStringLiteral("主机管理"),
         {QStringLiteral("添加主机"), QStringLiteral("修改主机"), QStringLiteral("删除主机"),
          QStringLiteral("全部删除"), QStringLiteral("批量导入"), QStringLiteral("刷新列表"),
          QStringLiteral("立即保存")}},
        {QStringLiteral("连接参数"), {QStringLiteral("参数设置"), QStringLiteral("查询服务设置…")}},
        {QStringLiteral("启动密码"),
         {QStringLiteral("设置密码"), QStringLiteral("取消密码启动"), QStringLiteral("联系作者找回启动密码")}},
        {QStringLiteral("使用方法"),
         {QStringLiteral("如何使用主机管理"), QStringLiteral("如何批量导入主机"),
          QStringLiteral("本软件简要说明(必读)")}},
    };
    QList<QPair<QString, QStringList>> shown;
    for (QAction* top : window->menuBar()->actions()) {
        QStringList commands;
        for (QAction* action : top->menu()->actions()) {
            commands << withoutAccelerator(action);
        }
        shown.append({withoutAccelerator(top), commands});
    }
    EXPECT_EQ(shown, expected);

    const QList<QPair<QString, QString>> texts{
        {QStringLiteral("如何使用主机管理"),
         QStringLiteral(
             "【主机管理使用方法】\r\n\r\n1.添加主机直接带上端口号如192.168.0.100:3389，不加端口号自动识别为3389\r\n2."
             "鼠标左键双击需要远程的主机即可实现连接\r\n3."
             "检测主机是否在线，默认为30秒检测一次，如添加导入修改主机则立即进行检测")},
        {QStringLiteral("如何批量导入主机"),
         QStringLiteral(
             "【批量导入主机】\r\n格式必须为：IP/帐号/密码，如：\r\n\r\n192.168.0.100/administrator/480917\r\n"
             "192.168.0.200:3389/administrator/907582\r\n\r\n端口号不写默认为3389")},
        {QStringLiteral("本软件简要说明(必读)"),
         QStringLiteral(
             "【关于本软件】\r\n\r\n1.采用RC4混合加密，保证数据的基础安全性\r\n2."
             "本程序不操作注册表，不进行网络上传通讯，只调用系统"
             "自带mstsc可内网使用\r\n3.程序正常关闭才会写出Remote.db配置文件，请勿结束进程，以免数据不保存")},
        {QStringLiteral("联系作者找回启动密码"),
         QStringLiteral(
             "如您忘记启动密码：请先退出本程序，然后以同一系统用户在终端运行\r\n\r\n"
             "hostrune --reset-startup-password\r\n\r\n"
             "按提示输入 y 确认后即取消启动密码，主机和其他设置保持不变，再次启动程序即可进入。\r\nby_Tavrel")},
    };
    for (const auto& [command, text] : texts) {
        m_prompts.clear();
        window->findChild<QAction*>(command)->trigger();
        EXPECT_EQ(m_prompts.messages(), QStringList{text}) << command.toStdString();
        EXPECT_EQ(m_prompts.asked().front().buttons, Prompts::Buttons::Ok);
    }
}

// Hosts from an older file with a megabyte in a field: the list shows a few hundred characters of each and goes on
// answering; the stored values stay whole.
TEST_F(ShellTest, VeryLongFieldsAreShownCutAndKeptWhole) {
    const QString megabyte(1 << 20, u'u');
    QList<HostEntry> hosts;
    for (int i = 1; i <= 3; ++i) {
        hosts.append({QStringLiteral("127.0.0.%1:").arg(i) + megabyte, megabyte, {}, QStringLiteral("p")});
    }
    writeDb(hosts);
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTreeView* list = window->hostList();
    for (int row = 0; row < 3; ++row) {
        for (int column : {0, 1}) {
            const QString shown = list->model()->index(row, column).data().toString();
            EXPECT_LE(shown.size(), 301);
            EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        }
    }
    // A repaint of the list is one ordinary turn of the event loop: what was queued before it runs right after.
    bool answered = false;
    QTimer::singleShot(0, window, [&] { answered = true; });
    list->viewport()->repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }));

    ASSERT_TRUE(saveNowAndWait(*window));
    HostListModel saved;
    ConnectionSettings settings;
    ASSERT_EQ(reload(saved, settings).status, RemoteDbLoadResult::Status::Loaded);
    ASSERT_EQ(saved.rowCount(), 3);
    EXPECT_EQ(saved.readCell(2, HostListModel::UserNameColumn), megabyte);
}

} // namespace
} // namespace hostrune::test
