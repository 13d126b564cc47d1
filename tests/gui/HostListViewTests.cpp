// The host list as the person works with it: the filter box, the keys, the row menu, sorting and a window that
// grows and remembers its place.
#include "ShellFixture.h"
#include "common/LoopbackPorts.h"
#include "common/TestPrinters.h"

#include "core/HostStore.h"
#include "hosts/HostListProxy.h"
#include "hosts/OnlineMonitor.h"
#include "launch/RdpClient.h"
#include "services/Paths.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTreeView>

namespace hostrune::test {
namespace {

// Starts no client: notes which host each launch was for.
class RecordingStarter : public ClientStarter {
public:
    explicit RecordingStarter(const ConnectionSettings&) { setClientStarter(this); }
    ~RecordingStarter() override { setClientStarter(nullptr); }
    // The host is the connection file's "full address", with the default port where it names none.
    bool start(const ClientLaunch& launch, QString&) override {
        QFile file(launch.file);
        if (!file.open(QIODevice::ReadOnly)) {
            launched << QString();
            return true;
        }
        const QByteArray data = file.readAll();
        const QString text = data.startsWith("\xFF\xFE")
                                 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + 2),
                                                      (data.size() - 2) / 2)
                                 : QString::fromUtf8(data);
        const QString key = QStringLiteral("full address:s:");
        QString address;
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
            if (line.startsWith(key)) {
                address = line.mid(key.size()).trimmed();
            }
        }
        if (!address.isEmpty() && !address.contains(u':')) {
            address += QStringLiteral(":3389");
        }
        launched << address;
        return true;
    }
    QStringList launched;
};

// Stored in this order; sorted by address they stand 127.0.0.9, 127.0.1.2, 127.0.1.2:3390, 127.0.1.10.
QList<HostEntry> fourHosts() {
    return {HostEntry{QStringLiteral("127.0.1.10"), QStringLiteral("administrator"), {}, QStringLiteral("pw1")},
            HostEntry{QStringLiteral("127.0.1.2:3390"), QStringLiteral("运维"), {}, QStringLiteral("pw2")},
            HostEntry{QStringLiteral("127.0.0.9"), QStringLiteral("Admin"), {}, QStringLiteral("pw3")},
            HostEntry{QStringLiteral("127.0.1.2"), QStringLiteral("backup"), {}, QStringLiteral("pw4")}};
}

QString plainCaption(const QAction* action) {
    QString text = action->text();
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    return text;
}

class HostListViewTest : public ShellTest {
protected:
    MainWindow* startWith(const QList<HostEntry>& hosts) {
        writeDb(hosts);
        MainWindow* window = start();
        if (window != nullptr) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }
    // Key by key, also letters that have no key of their own.
    void type(QWidget* box, const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(box, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    QLineEdit* filter() { return m_window->findChild<QLineEdit*>(QStringLiteral("筛选_编辑框")); }
    QLabel* count() { return m_window->findChild<QLabel*>(QStringLiteral("筛选_计数标签")); }
    QTreeView* list() { return m_window->hostList(); }
    QStringList shownAddresses() {
        QStringList addresses;
        const QAbstractItemModel* shown = list()->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            addresses << shown->index(row, HostListModel::AddressColumn).data().toString();
        }
        return addresses;
    }
    QStringList storedAddresses() {
        QStringList addresses;
        for (const HostEntry& host : m_window->model().hosts()) {
            addresses << host.address;
        }
        return addresses;
    }
    QPoint rowCentre(int shownRow) {
        return list()->visualRect(list()->model()->index(shownRow, HostListModel::AddressColumn)).center();
    }
    void clickRow(int shownRow) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCentre(shownRow)); }
    // The address of the row the commands would act on.
    QString chosenAddress() {
        const int row = selectedRow(list());
        return row < 0 ? QString() : m_window->model().readCell(row, HostListModel::AddressColumn);
    }
    // Runs `look` on the modal dialog the next step opens, then closes it without a change and gives the focus back
    // to the list, as the desktop would.
    void onNextDialog(std::function<void(QDialog*)> look) {
        QTimer::singleShot(0, [look] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            look(dialog);
            if (dialog != nullptr) {
                dialog->reject();
            }
        });
    }
    void focusList() {
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        list()->setFocus();
    }
    void rightClick(QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list()->viewport(), &event);
    }
    QMenu* rowMenu() { return m_window->findChild<QMenu*>(QStringLiteral("主机右键菜单")); }
};

TEST_F(HostListViewTest, TypingFiltersByAddressOrUserAnywhereInEitherCaseAndCounts) {
    ASSERT_NE(startWith(fourHosts()), nullptr);
    const struct {
        const char* typed;
        QStringList shown;
    } cases[] = {
        {"", {"127.0.1.10", "127.0.1.2:3390", "127.0.0.9", "127.0.1.2"}},
        {"1.2", {"127.0.1.2:3390", "127.0.1.2"}}, // inside the address
        {":339", {"127.0.1.2:3390"}},
        {"ADMIN", {"127.0.1.10", "127.0.0.9"}}, // user names, letters in either case
        {"运维", {"127.0.1.2:3390"}},
        {"p", {"127.0.1.2"}}, // "backup"; never the password ("pw")
        {"127.0.2", {}},
    };
    for (const auto& c : cases) {
        filter()->clear();
        type(filter(), QString::fromUtf8(c.typed));
        EXPECT_EQ(shownAddresses(), c.shown) << c.typed;
        EXPECT_EQ(count()->text(), QStringLiteral("显示 %1 / 共 4").arg(c.shown.size())) << c.typed;
    }
    // The filter is a view: the stored rows and their order stay, nothing counts as a change to save, and the
    // monitor probes every row.
    filter()->setText(QStringLiteral("运维"));
    auto* counts = m_window->findChild<QLabel*>(QStringLiteral("检测状态_标签"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return counts->text() == QStringLiteral("在线 0  离线 4  未检测 0"); }, 5000))
        << counts->text().toStdString();
    EXPECT_EQ(storedAddresses(), (QStringList{"127.0.1.10", "127.0.1.2:3390", "127.0.0.9", "127.0.1.2"}));
    EXPECT_FALSE(m_window->store().isModified());
    // A host added while filtered counts at once, shown or not.
    m_window->model().appendRows(
        {HostEntry{QStringLiteral("127.0.0.5"), QStringLiteral("x"), {}, QStringLiteral("y")}});
    EXPECT_EQ(count()->text(), QStringLiteral("显示 1 / 共 5"));
}

TEST_F(HostListViewTest, FilterBoxKeysFocusClearMoveIntoTheListAndConnect) {
    ASSERT_NE(startWith(fourHosts()), nullptr);
    RecordingStarter starter(m_settings);
    QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), filter());
    // Its clear button comes once the window is up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return filter()->isClearButtonEnabled(); }, 5000));

    type(filter(), QStringLiteral("127.0.1"));
    QTest::keyClick(filter(), Qt::Key_Escape);
    EXPECT_EQ(filter()->text(), QString());
    EXPECT_EQ(shownAddresses().size(), 4);

    // Down goes into the list on the first row shown, Down again to the next.
    type(filter(), QStringLiteral("1.2"));
    QTest::keyClick(filter(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list());
    EXPECT_EQ(chosenAddress(), QStringLiteral("127.0.1.2:3390"));
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(chosenAddress(), QStringLiteral("127.0.1.2"));
    // From the box again, Up goes one row up from the chosen row.
    filter()->setFocus();
    QTest::keyClick(filter(), Qt::Key_Up);
    EXPECT_EQ(chosenAddress(), QStringLiteral("127.0.1.2:3390"));

    // Enter connects to the chosen row ...
    filter()->setFocus();
    QTest::keyClick(filter(), Qt::Key_Return);
    // ... or to the only row shown when none is chosen ...
    list()->clearSelection();
    filter()->setText(QStringLiteral("backup"));
    QTest::keyClick(filter(), Qt::Key_Enter);
    EXPECT_EQ(starter.launched, (QStringList{"127.0.1.2:3390", "127.0.1.2:3389"}));
    // ... and with several rows and none chosen says so, as a double-click below the rows does.
    list()->clearSelection();
    filter()->setText(QStringLiteral("admin"));
    m_prompts.clear();
    QTest::keyClick(filter(), Qt::Key_Return);
    EXPECT_EQ(starter.launched.size(), 2);
    EXPECT_EQ(m_prompts.messages(), QStringList{QStringLiteral("您还未选择要连接的主机!")});
}

TEST_F(HostListViewTest, KeysInTheListActOnTheChosenRowThroughFilterAndSort) {
    ASSERT_NE(startWith(fourHosts()), nullptr);
    RecordingStarter starter(m_settings);
    list()->sortByColumn(HostListModel::AddressColumn, Qt::DescendingOrder);
    filter()->setText(QStringLiteral("127.0.1"));
    ASSERT_EQ(shownAddresses(), (QStringList{"127.0.1.10", "127.0.1.2:3390", "127.0.1.2"}));
    clickRow(1);
    list()->setFocus();
    ASSERT_EQ(chosenAddress(), QStringLiteral("127.0.1.2:3390"));

    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(starter.launched, QStringList{"127.0.1.2:3390"});

    QStringList opened;
    onNextDialog([&](QDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        opened << dialog->windowTitle() + u' ' + dialog->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->text();
    });
    QTest::keyClick(list(), Qt::Key_F2);
    focusList();
    onNextDialog([&](QDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        opened << dialog->windowTitle();
    });
    QTest::keyClick(list(), Qt::Key_N, Qt::ControlModifier);
    focusList();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("修改主机 127.0.1.2:3390"), QStringLiteral("添加主机")}));
    EXPECT_EQ(m_window->model().rowCount(), 4);

    // Delete asks about that host by name; Cancel keeps it, OK deletes it and no other.
    m_prompts.clear();
    m_prompts.queueMessageBoxAnswer(Prompts::Cancel);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(m_window->model().rowCount(), 4);
    m_prompts.queueMessageBoxAnswer(Prompts::Ok);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(m_prompts.messages(), (QStringList{QStringLiteral("确定删除 127.0.1.2:3390（运维）？"),
                                                 QStringLiteral("确定删除 127.0.1.2:3390（运维）？")}));
    EXPECT_EQ(storedAddresses(), (QStringList{"127.0.1.10", "127.0.0.9", "127.0.1.2"}));

    // Delete in a text box deletes text, never a host.
    m_prompts.clear();
    clickRow(0);
    filter()->setFocus();
    QTest::keyClick(filter(), Qt::Key_Home);
    QTest::keyClick(filter(), Qt::Key_Delete);
    EXPECT_EQ(filter()->text(), QStringLiteral("27.0.1"));
    EXPECT_TRUE(m_prompts.messages().isEmpty());
    EXPECT_EQ(m_window->model().rowCount(), 3);
}

TEST_F(HostListViewTest, RightClickOnARowOffersItsCommands) {
    ASSERT_NE(startWith(fourHosts()), nullptr);
    RecordingStarter starter(m_settings);
    clickRow(0);
    rightClick(rowCentre(2));
    QMenu* menu = rowMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QStringList captions;
    for (const QAction* action : menu->actions()) {
        captions << plainCaption(action);
    }
    EXPECT_EQ(captions, (QStringList{"连接", "修改主机", "删除主机", "复制地址"}));
    // The menu is for the row under the mouse.
    EXPECT_EQ(chosenAddress(), QStringLiteral("127.0.0.9"));

    const auto command = [&](const char* name) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QString::fromUtf8(name)) {
                return action;
            }
        }
        ADD_FAILURE() << name;
        return menu->actions().front();
    };
    command("复制地址")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("127.0.0.9"));
    command("连接")->trigger();
    EXPECT_EQ(starter.launched, QStringList{"127.0.0.9:3389"});
    QString edited;
    onNextDialog([&](QDialog* dialog) { edited = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->text(); });
    command("修改主机")->trigger();
    EXPECT_EQ(edited, QStringLiteral("127.0.0.9"));
    m_prompts.clear();
    m_prompts.queueMessageBoxAnswer(Prompts::Cancel);
    command("删除主机")->trigger();
    EXPECT_EQ(m_prompts.messages(), QStringList{QStringLiteral("确定删除 127.0.0.9（Admin）？")});
    menu->hide();

    // Below the rows there is no row to act on.
    const QPoint below(rowCentre(0).x(), list()->viewport()->height() - 4);
    ASSERT_FALSE(list()->indexAt(below).isValid());
    rightClick(below);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(HostListViewTest, EnterInThePingAndTelnetBoxesRunsThem) {
    ASSERT_NE(startWith({}), nullptr);
    const int closed = hostrune::testing::closedLoopbackPort();
    const struct {
        const char* box;
        QString typed;
        QString answer;
    } cases[] = {
        {"Ping_编辑框", QStringLiteral("a..b"), QStringLiteral("平均：-1ms")},
        {"Telnet_编辑框", QStringLiteral("127.0.0.1:%1").arg(closed),
         QStringLiteral("IP:127.0.0.1，端口:%1").arg(closed)},
    };
    auto* pane = m_window->findChild<QPlainTextEdit*>(QStringLiteral("输出_编辑框"));
    for (const auto& c : cases) {
        auto* box = m_window->findChild<QLineEdit*>(QString::fromUtf8(c.box));
        box->setText(c.typed);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane->toPlainText().contains(c.answer); }, 5000)) << c.box;
    }
}

TEST_F(HostListViewTest, EveryMenuCommandHasItsOwnAcceleratorLetter) {
    ASSERT_NE(startWith({}), nullptr);
    QList<QMenu*> menus{m_window->trayMenu(), rowMenu()};
    QStringList topLetters;
    for (QAction* top : m_window->menuBar()->actions()) {
        menus << top->menu();
        topLetters << top->text().section(u'&', 1).left(1);
    }
    EXPECT_EQ(topLetters.size(), QSet<QString>(topLetters.begin(), topLetters.end()).size())
        << topLetters.join(u' ').toStdString();
    for (const QMenu* menu : menus) {
        QStringList letters;
        for (const QAction* action : menu->actions()) {
            const QString letter = action->text().section(u'&', 1).left(1);
            EXPECT_FALSE(letter.isEmpty()) << action->text().toStdString();
            letters << letter;
        }
        EXPECT_EQ(letters.size(), QSet<QString>(letters.begin(), letters.end()).size())
            << menu->objectName().toStdString();
    }
}

TEST_F(HostListViewTest, AddressesSortByNumberAndTheChosenOrderIsRemembered) {
    ASSERT_NE(startWith(fourHosts()), nullptr);
    QHeaderView* header = list()->header();
    // Until a header is clicked: the stored order.
    EXPECT_EQ(shownAddresses(), (QStringList{"127.0.1.10", "127.0.1.2:3390", "127.0.0.9", "127.0.1.2"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(HostListModel::AddressColumn) + 20, header->height() / 2));
    EXPECT_EQ(shownAddresses(), (QStringList{"127.0.0.9", "127.0.1.2", "127.0.1.2:3390", "127.0.1.10"}));
    // An edited address and an added host take their places at once.
    m_window->model().updateHost(2, HostEntry{QStringLiteral("127.0.2.1"), QStringLiteral("Admin"), {}, {}});
    m_window->model().appendRows({HostEntry{QStringLiteral("127.0.1.3"), QStringLiteral("x"), {}, {}}});
    EXPECT_EQ(shownAddresses(), (QStringList{"127.0.1.2", "127.0.1.2:3390", "127.0.1.3", "127.0.1.10", "127.0.2.1"}));
    m_window->model().updateHost(2, HostEntry{QStringLiteral("127.0.0.9"), QStringLiteral("Admin"), {}, {}});
    m_window->model().deleteRow(4);
    // User names as text, in either case; an edited name moves too.
    list()->sortByColumn(HostListModel::UserNameColumn, Qt::AscendingOrder);
    EXPECT_EQ(shownAddresses(), (QStringList{"127.0.0.9", "127.0.1.10", "127.0.1.2", "127.0.1.2:3390"}));
    m_window->model().updateHost(1, HostEntry{QStringLiteral("127.0.1.2:3390"), QStringLiteral("Aaa"), {}, {}});
    EXPECT_EQ(shownAddresses(), (QStringList{"127.0.1.2:3390", "127.0.0.9", "127.0.1.10", "127.0.1.2"}));
    list()->sortByColumn(HostListModel::AddressColumn, Qt::DescendingOrder);
    EXPECT_EQ(shownAddresses(), (QStringList{"127.0.1.10", "127.0.1.2:3390", "127.0.1.2", "127.0.0.9"}));
    EXPECT_EQ(storedAddresses(), (QStringList{"127.0.1.10", "127.0.1.2:3390", "127.0.0.9", "127.0.1.2"}));

    // A row whose status moves it keeps its selection. Every row shows the checking status (the monitor is kept
    // still); the row at the end that sorts before, or the row at the top that sorts after, moves to the other end.
    m_window->monitor()->shutDown();
    for (int row = 0; row < 4; ++row) {
        m_window->model().setStatus(row, HostStatus::Checking);
    }
    list()->sortByColumn(HostListModel::StatusColumn, Qt::AscendingOrder);
    const bool movesUp = QString::localeAwareCompare(HostListModel::statusText(HostStatus::Offline),
                                                     HostListModel::statusText(HostStatus::Checking)) < 0;
    clickRow(movesUp ? 3 : 0);
    const QString chosen = chosenAddress();
    const int stored = selectedRow(list());
    m_window->model().setStatus(stored, HostStatus::Offline);
    EXPECT_EQ(list()->currentIndex().row(), movesUp ? 0 : 3);
    EXPECT_EQ(chosenAddress(), chosen);
    EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 1);

    // The next start sorts as the person left it.
    list()->sortByColumn(HostListModel::AddressColumn, Qt::DescendingOrder);
    delete m_window.data();
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(list()->header()->sortIndicatorSection(), HostListModel::AddressColumn);
    EXPECT_EQ(list()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(shownAddresses(), (QStringList{"127.0.1.10", "127.0.1.2:3390", "127.0.1.2", "127.0.0.9"}));
}

// Each control and where it stands at the default size, inside the area below the menu bar.
struct Place {
    const char* name;
    QRect place;
    bool growsWidth;
    bool growsHeight;
    bool followsRight;
    bool followsBottom;
};
const Place kPlaces[] = {
    {"超级列表框1", {0, 8, 464, 536}, true, true, false, false},
    {"分组框1", {472, 8, 288, 64}, false, false, true, false},
    {"分组框2", {472, 72, 288, 64}, false, false, true, false},
    {"分组框3", {472, 136, 288, 64}, false, false, true, false},
    {"分组框5", {472, 200, 288, 64}, false, false, true, false},
    {"分组框4", {472, 272, 288, 280}, false, true, true, false},
    {"输出_编辑框", {476, 296, 276, 240}, false, true, true, false},
    {"时间_透明标签", {7, 552, 209, 16}, false, false, false, true},
    {"检测状态_标签", {224, 552, 300, 16}, false, false, false, true},
    {"保存状态_标签", {530, 552, 232, 16}, false, false, true, true},
    {"状态条1", {0, 552, 770, 20}, true, false, false, true},
};

TEST_F(HostListViewTest, AtTheDefaultSizeEveryControlStandsWhereItDidAndTheMenuBarKeepsItsHeight) {
    ASSERT_NE(startWith(sampleHosts()), nullptr);
    EXPECT_TRUE(m_window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(m_window->size(), m_window->minimumSizeHint());
    EXPECT_EQ(m_window->width(), 770);
    QWidget* client = m_window->centralWidget();
    EXPECT_EQ(client->size(), QSize(770, 572));
    for (const Place& p : kPlaces) {
        auto* widget = m_window->findChild<QWidget*>(QString::fromUtf8(p.name));
        ASSERT_NE(widget, nullptr) << p.name;
        EXPECT_EQ(widget->geometry(), p.place) << p.name;
    }
    // The filter box sits in the menu bar without making it taller.
    QMenuBar bare;
    for (QAction* top : m_window->menuBar()->actions()) {
        bare.addMenu(top->text());
    }
    EXPECT_EQ(m_window->menuBar()->height(), bare.sizeHint().height());
    EXPECT_EQ(client->y(), m_window->menuBar()->height());
    EXPECT_TRUE(m_window->menuBar()->isAncestorOf(filter()));
}

TEST_F(HostListViewTest, ALargerWindowGivesTheListAndOutputTheRoomAndIsRememberedWithItsPlace) {
    ASSERT_NE(startWith(sampleHosts()), nullptr);
    m_window->resize(1000, 800);
    QWidget* client = m_window->centralWidget();
    const int dx = client->width() - 770;
    const int dy = client->height() - 572;
    ASSERT_EQ(dx, 230);
    ASSERT_GT(dy, 200);
    for (const Place& p : kPlaces) {
        QRect expected = p.place.translated(p.followsRight ? dx : 0, p.followsBottom ? dy : 0);
        expected.setSize(expected.size() + QSize(p.growsWidth ? dx : 0, p.growsHeight ? dy : 0));
        EXPECT_EQ(m_window->findChild<QWidget*>(QString::fromUtf8(p.name))->geometry(), expected) << p.name;
    }
    // It never gets smaller than the default.
    m_window->resize(400, 300);
    EXPECT_EQ(client->size(), QSize(770, 572));

    // Place and size (within the test screen), then the maximised state, each come back at the next start.
    const QRect normal(QPoint(10, 3), m_window->minimumSizeHint() + QSize(14, 0));
    m_window->setGeometry(normal);
    delete m_window.data();
    QSettings ini(settingsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("window/width")).toInt(), normal.width());
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(m_window->geometry(), normal);
    EXPECT_FALSE(m_window->isMaximized());
    m_window->showMaximized();
    delete m_window.data();
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(m_window->isMaximized());
    EXPECT_EQ(m_window->normalGeometry(), normal);
}

} // namespace
} // namespace hostrune::test
