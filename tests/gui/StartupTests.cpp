#include "ShellFixture.h"

#include "shell/PasswordWindow.h"
#include "shell/Skin.h"
#include "shell/StartupLock.h"
#include "ui/WidgetPrompts.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace hostrune::test {
namespace {

using Kind = ScriptedPrompts::Kind;

TEST_F(ShellTest, PasswordPromptComesBeforeTheWindowWithTimersArmed) {
    writeDb(sampleHosts(), QStringLiteral("1"), QStringLiteral("s3cret"));
    bool askedWhileHidden = false;
    int clockPeriod = 0, monitorPeriod = 0, rowsAtPrompt = -1;
    m_prompts.onInput = [&] {
        MainWindow* window = findMainWindow();
        ASSERT_NE(window, nullptr);
        askedWhileHidden = !window->isVisible();
        auto* clock = window->findChild<QTimer*>(QStringLiteral("时间_时钟"));
        auto* monitor = window->findChild<QTimer*>(QStringLiteral("检测是否在线_时钟"));
        clockPeriod = clock && clock->isActive() ? clock->interval() : 0;
        monitorPeriod = monitor && monitor->isActive() ? monitor->interval() : 0;
        rowsAtPrompt = window->model().rowCount();
    };
    m_prompts.queueInputBoxAnswer(QStringLiteral("s3cret"));

    MainWindow* window = start();

    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(askedWhileHidden);
    EXPECT_EQ(clockPeriod, 1000);
    EXPECT_EQ(monitorPeriod, 1000);
    EXPECT_EQ(rowsAtPrompt, 3); // the file is read before the question
    ASSERT_EQ(m_prompts.asked().size(), 1u);
    const auto asked = m_prompts.asked().front();
    EXPECT_EQ(asked.text, QStringLiteral("请输入启动密码"));
    EXPECT_EQ(asked.title, QStringLiteral("请输入启动密码"));
    EXPECT_TRUE(asked.password);

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Hostrune_V1.0Brellin版2015"));
    EXPECT_EQ(window->width(), 770);
    EXPECT_EQ(window->focusWidget(), window->findChild<QLineEdit*>(QStringLiteral("Ping_编辑框")));
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("时间_透明标签"))->text().isEmpty());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(window->model().readCell(row, HostListModel::StatusColumn), QStringLiteral("检测中"));
    }
}

TEST_F(ShellTest, HostListShowsThreeColumnsInLoadOrderAndHidesPasswords) {
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QTreeView*>(QStringLiteral("超级列表框1"));
    ASSERT_NE(list, nullptr);
    const QList<int> widths{225, 145, 80};
    for (int column = 0; column < 3; ++column) {
        // The status column may be wider: it fills the rest of the list, leaving no blank header strip.
        if (column < 2) {
            EXPECT_EQ(list->header()->sectionSize(column), widths[column]);
        } else {
            EXPECT_GE(list->header()->sectionSize(column), widths[column]);
        }
        EXPECT_FALSE(list->isColumnHidden(column));
    }
    EXPECT_EQ(list->header()->length(), list->viewport()->width());
    EXPECT_TRUE(list->isColumnHidden(HostListModel::PasswordColumn));
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("服务器IP地址"));
    // Rows stand in the saved order until a header is clicked, and a sort never reorders what is saved.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("127.0.0.1:3389"));
    EXPECT_EQ(list->model()->index(2, 0).data().toString(), QStringLiteral("127.0.1.3:13389"));
    list->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("administrator"));
    EXPECT_EQ(window->model().readCell(0, HostListModel::AddressColumn), QStringLiteral("127.0.0.1:3389"));
    EXPECT_EQ(window->model().readCell(1, HostListModel::PasswordColumn), QStringLiteral("pw2"));
}

TEST_F(ShellTest, WrongPasswordSaysSoNeverShowsTheWindowAndRewritesRemoteDb) {
    writeDb(sampleHosts(), QStringLiteral("1"), QStringLiteral("s3cret"));
    const QDateTime past = QDateTime::currentDateTime().addDays(-30);
    {
        QFile file(m_dbPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    bool visibleAtMessage = true;
    m_prompts.onMessage = [&](const QString&) { visibleAtMessage = findMainWindow() && findMainWindow()->isVisible(); };
    m_prompts.queueInputBoxAnswer(QStringLiteral("S3cret"));

    EXPECT_EQ(start(), nullptr);
    runDeferredDeletes();

    EXPECT_EQ(findMainWindow(), nullptr);
    EXPECT_EQ(m_prompts.messages(), QStringList{QStringLiteral("密码错误")});
    EXPECT_FALSE(visibleAtMessage);
    EXPECT_GT(QFileInfo(m_dbPath).lastModified(), past.addSecs(60));
    HostListModel model;
    ConnectionSettings settings;
    EXPECT_EQ(reload(model, settings).status, RemoteDbLoadResult::Status::Loaded);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(settings.startupPassword, QStringLiteral("s3cret"));
}

TEST_F(ShellTest, UntilThePasswordIsAcceptedTheTrayOnlyRaisesTheQuestion) {
    writeDb(sampleHosts(), QStringLiteral("1"), QStringLiteral("s3cret"));
    WidgetPrompts realDialogs;
    setPrompts(&realDialogs);
    bool tried = false, windowStayedHidden = false, menuStayedHidden = false, questionRaised = false;
    // Runs once the real question is up: every way the tray offers into the program, then the right password.
    // A question the tray must not have led to is closed by a timer of its own, so the test ends either way.
    QTimer closer;
    int boxesClosed = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxesClosed;
            box->reject();
        }
    });
    closer.start(10);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* question = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        MainWindow* window = findMainWindow();
        if (!question || !window || tried) {
            return;
        }
        tried = true;
        question->setWindowState(Qt::WindowMinimized);
        window->onTrayEvent(QSystemTrayIcon::Trigger);
        questionRaised = !(question->windowState() & Qt::WindowMinimized) && question->isVisible();
        window->onTrayEvent(QSystemTrayIcon::DoubleClick);
        window->onTrayEvent(QSystemTrayIcon::Context);
        menuStayedHidden = !window->trayMenu()->isVisible();
        for (QAction* action : window->trayMenu()->actions()) {
            action->trigger();
        }
        windowStayedHidden = !window->isVisible();
        question->setTextValue(QStringLiteral("s3cret"));
        question->accept();
    });
    poll.start(10);

    MainWindow* window = start();
    poll.stop();
    closer.stop();

    ASSERT_TRUE(tried);
    EXPECT_TRUE(questionRaised);
    EXPECT_TRUE(windowStayedHidden);
    EXPECT_TRUE(menuStayedHidden);
    EXPECT_EQ(boxesClosed, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Once the password is accepted the tray works as before.
    window->hide();
    window->onTrayEvent(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
}

TEST(StartupLock, AsksOnlyWhenTheLockIsExactlyOneAndComparesExactly) {
    struct Case {
        const char* auth;
        const char* password;
        std::optional<QString> entry; // nothing: the prompt is cancelled
        bool asks;
        bool opens;
    };
    const Case cases[] = {
        {"0", "abc", std::nullopt, false, true},
        {"01", "abc", std::nullopt, false, true},
        {"1 ", "abc", std::nullopt, false, true},
        {"1", "abc", QStringLiteral("abc"), true, true},
        {"1", "abc", QStringLiteral("Abc"), true, false},
        {"1", "abc", std::nullopt, true, false},
        {"1", "", std::nullopt, true, true},
        {"1", "", QString(), true, true},
        {"1", "密码", QStringLiteral("密码"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.auth) + "/" + c.password);
        ScriptedPrompts prompts;
        setPrompts(&prompts);
        prompts.queueInputBoxAnswer(c.entry);
        ConnectionSettings settings;
        settings.startupAuth = QString::fromUtf8(c.auth);
        settings.startupPassword = QString::fromUtf8(c.password);

        EXPECT_EQ(checkStartupPassword(settings), c.opens);
        const auto asked = prompts.asked();
        EXPECT_EQ(!asked.empty() && asked.front().kind == ScriptedPrompts::Kind::InputBox, c.asks);
        EXPECT_EQ(prompts.messages().contains(QStringLiteral("密码错误")), !c.opens);
        setPrompts(nullptr);
    }
}

TEST_F(ShellTest, PasswordBoxShowsAStarForEveryCharacterUnderTheSkin) {
    attachSkin(*qApp);
    // The sheet goes again however the test ends, so later tests see the plain look.
    const std::unique_ptr<void, void (*)(void*)> unskin(qApp, [](void*) { qApp->setStyleSheet(QString()); });
    PasswordWindow passwordWindow(m_settings);
    auto* edit = passwordWindow.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Pa55 w"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("******"));
}

TEST_F(ShellTest, PasswordSetReachesTheNextStartOnlyThroughASave) {
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);

    {
        PasswordWindow passwordWindow(m_settings, window);
        EXPECT_EQ(passwordWindow.windowTitle(), QStringLiteral("启动密码"));
        auto* edit = passwordWindow.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, QStringLiteral("0123456789012345678901234567890123456789"));
        EXPECT_EQ(edit->text().size(), 30);
        edit->setText(QStringLiteral("Open Sesame"));
        QTest::mouseClick(passwordWindow.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
        EXPECT_EQ(m_prompts.messages().last(), QStringLiteral("密码已经设置成功！程序重启后生效！"));
        EXPECT_EQ(passwordWindow.result(), QDialog::Accepted);
    }

    // Only memory has changed so far.
    HostListModel model;
    ConnectionSettings stored;
    reload(model, stored);
    EXPECT_EQ(stored.startupAuth, QStringLiteral("0"));

    m_prompts.queueMessageBoxAnswer(Prompts::Ok);
    window->confirmExit();
    runDeferredDeletes();
    ASSERT_TRUE(m_window.isNull());

    // Next start: the lock asks, and the right password opens it.
    m_prompts.clear();
    m_prompts.queueInputBoxAnswer(QStringLiteral("Open Sesame"));
    window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_prompts.asked().size(), 1u);

    // Switching the lock off keeps the password and, after a save, starts without a question.
    cancelStartupPassword(m_settings);
    EXPECT_EQ(m_prompts.messages().last(), QStringLiteral("已经取消密码登录！程序重启后生效！"));
    EXPECT_EQ(m_settings.startupPassword, QStringLiteral("Open Sesame"));
    cancelStartupPassword(m_settings);
    EXPECT_EQ(m_prompts.messages().last(), QStringLiteral("您还没有设置过密码，不需要取消密码启动！"));
    ASSERT_TRUE(saveNowAndWait(*window));
    delete window;
    m_prompts.clear();
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(m_prompts.asked().empty());
}

TEST_F(ShellTest, UnreadableRemoteDbIsSetAsideAndTheUserToldWhere) {
    {
        QFile file(m_dbPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QStringEncoder gb18030("GB18030");
        file.write(gb18030.encode(QStringLiteral("[配置信息]\r\n主机参数=4A,7F,00,13,\r\n")));
    }
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->model().rowCount(), 0);
    ASSERT_EQ(m_prompts.messages().size(), 1);
    const QString message = m_prompts.messages().front();
    EXPECT_TRUE(message.contains(QStringLiteral("无法读取"))) << message.toStdString();
    // The message names a file that really holds the old bytes.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
    bool named = false;
    for (const QString& name : files) {
        named |= name != QStringLiteral("Remote.db") && message.contains(name);
    }
    EXPECT_TRUE(named) << message.toStdString();
}

} // namespace
} // namespace hostrune::test
