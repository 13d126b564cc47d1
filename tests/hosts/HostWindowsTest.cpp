#include "HostsFixture.h"

#include "hosts/HostFields.h"
#include "hosts/HostFormWindow.h"
#include "hosts/MonitorTimer.h"
#include "ui/DialogHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>

using namespace hostrune;
using namespace hostrune::test;

namespace {

const QList<HostEntry> kThreeHosts = {
    {QStringLiteral("127.0.0.1"), QStringLiteral("管理员"), HostStatus::Online, QStringLiteral("pw1")},
    {QStringLiteral("127.0.0.2:3390"), QStringLiteral("administrator"), HostStatus::Offline, QStringLiteral("pw2")},
    {QStringLiteral("127.0.0.3"), QStringLiteral("root"), HostStatus::Checking, QStringLiteral("pw3")},
};

void typeInto(QDialog* dialog, const char* name, const QString& text) {
    QLineEdit* edit = child<QLineEdit>(dialog, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

void clickConfirm(QDialog* dialog) {
    QTest::mouseClick(child<QPushButton>(dialog, "按钮1"), Qt::LeftButton);
}

using HostWindows = HostsFixture;

TEST_F(HostWindows, AddHostAppendsTypedTextsAndRearmsMonitor) {
    addRows({kThreeHosts[0]});
    const bool leftOpen =
        runModal([&] { openAddHost(context()); },
                 [](QDialog* dialog) {
                     EXPECT_EQ(dialog->objectName(), QStringLiteral("AddHostWindow"));
                     EXPECT_EQ(dialog->windowTitle(), QStringLiteral("添加主机"));
                     EXPECT_EQ(dialog->size(), QSize(380, 248));
                     EXPECT_EQ(child<QPushButton>(dialog, "按钮1")->text(), QStringLiteral("添加主机"));
                     EXPECT_EQ(child<QLabel>(dialog, "图片框1")->geometry(), QRect(2, 7, 368, 88));
                     EXPECT_FALSE(child<QLabel>(dialog, "图片框1")->pixmap().isNull());
                     EXPECT_EQ(dialog->focusWidget(), child<QLineEdit>(dialog, "编辑框1"));
                     typeInto(dialog, "编辑框1", QStringLiteral("127.0.0.5:3390"));
                     typeInto(dialog, "编辑框2", QStringLiteral(" 管理员 "));
                     typeInto(dialog, "编辑框3", QStringLiteral("p a/ss"));
                     clickConfirm(dialog);
                 });
    EXPECT_FALSE(leftOpen);
    EXPECT_TRUE(m_prompts.messages().isEmpty());
    ASSERT_EQ(m_model.rowCount(), 2);
    const HostEntry added = readHostEntry(m_model, 1);
    EXPECT_EQ(added.address, QStringLiteral("127.0.0.5:3390"));
    EXPECT_EQ(added.userName, QStringLiteral(" 管理员 ")); // stored untrimmed
    EXPECT_EQ(added.password, QStringLiteral("p a/ss"));
    EXPECT_EQ(added.status, HostStatus::Unchecked);
    EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
    EXPECT_TRUE(m_timer->isActive());
}

TEST_F(HostWindows, IncompleteFieldsAreRefusedButStillRearm) {
    struct Case {
        const char* name;
        QString address, userName, password;
        bool accepted;
    };
    const Case cases[] = {
        {"password empty", "127.0.0.9", "u", "", false},      {"user one space", "127.0.0.9", " ", "p", false},
        {"address one space", " ", "u", "p", false},          {"user two spaces", "127.0.0.9", "  ", "p", true},
        {"space before name", "127.0.0.9", " u", " ", false}, {"password two spaces", "127.0.0.9", " u", "  ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_model.deleteAll();
        m_prompts.clear();
        m_timer->start(30000);
        const bool leftOpen = runModal([&] { openAddHost(context()); },
                                       [&](QDialog* dialog) {
                                           typeInto(dialog, "编辑框1", c.address);
                                           typeInto(dialog, "编辑框2", c.userName);
                                           typeInto(dialog, "编辑框3", c.password);
                                           clickConfirm(dialog);
                                           if (!c.accepted) {
                                               // The window stays open with its texts.
                                               EXPECT_TRUE(dialog->isVisible());
                                               EXPECT_EQ(child<QLineEdit>(dialog, "编辑框2")->text(), c.userName);
                                           }
                                       });
        EXPECT_EQ(leftOpen, !c.accepted);
        EXPECT_EQ(m_model.rowCount(), c.accepted ? 1 : 0);
        EXPECT_EQ(m_prompts.messages(),
                  c.accepted ? QStringList() : QStringList{QStringLiteral("请把主机信息输入完整!")});
        EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
        EXPECT_TRUE(m_timer->isActive());
    }
}

TEST_F(HostWindows, ClosingAddWindowChangesNothing) {
    const bool leftOpen = runModal([&] { openAddHost(context()); },
                                   [](QDialog* dialog) {
                                       typeInto(dialog, "编辑框1", QStringLiteral("127.0.0.5"));
                                       QTest::keyClick(dialog, Qt::Key_Escape);
                                   });
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_EQ(m_timer->interval(), 30000);
}

TEST_F(HostWindows, LineBreaksAndZerosInAnyFieldAreRefusedNamingTheField) {
    const std::pair<const char*, QString> fields[] = {{"编辑框1", QStringLiteral("服务器IP")},
                                                      {"编辑框2", QStringLiteral("用户名")},
                                                      {"编辑框3", QStringLiteral("密码")}};
    for (const bool editing : {false, true}) {
        for (const auto& [editName, fieldName] : fields) {
            for (const QChar breaker : {QChar(u'\r'), QChar(u'\n'), QChar(u'\0')}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 U+%3")
                                 .arg(editing ? "edit" : "add", editName)
                                 .arg(breaker.unicode(), 4, 16, QLatin1Char('0'))
                                 .toStdString());
                m_model.deleteAll();
                m_prompts.clear();
                addRows({kThreeHosts[0]});
                selectRow(0);
                // Pasted, or loaded from a file into the row being edited.
                const QString bad = QStringLiteral("victim") + breaker + QStringLiteral("drivestoredirect:s:*");
                const bool leftOpen = runModal(
                    [&] { editing ? openEditHost(context()) : openAddHost(context()); },
                    [&](QDialog* dialog) {
                        for (const char* name : {"编辑框1", "编辑框2", "编辑框3"}) {
                            child<QLineEdit>(dialog, name)->setText(QStringLiteral("127.0.0.7"));
                        }
                        child<QLineEdit>(dialog, editName)->setText(bad);
                        clickConfirm(dialog);
                        EXPECT_EQ(child<QLineEdit>(dialog, editName)->text(), bad); // kept for the user to mend
                    });
                EXPECT_TRUE(leftOpen);
                EXPECT_EQ(m_prompts.messages(),
                          QStringList{fieldName + QStringLiteral("中含有换行符或空字符，请删除后再确认。")});
                ASSERT_EQ(m_model.rowCount(), 1);
                EXPECT_EQ(readHostEntry(m_model, 0).address, kThreeHosts[0].address);
                EXPECT_EQ(readHostEntry(m_model, 0).userName, kThreeHosts[0].userName);
            }
        }
    }
}

// A host loaded from an older file may hold a field far longer than any host needs; the edit window keeps it whole
// but confirms it only once it is short enough.
TEST_F(HostWindows, EditRefusesAnAddressOrUserNameLongerThanAnyHostNeeds) {
    const std::pair<int, QString> fields[] = {{0, QStringLiteral("服务器IP")}, {1, QStringLiteral("用户名")}};
    for (const auto& [field, name] : fields) {
        SCOPED_TRACE(name.toStdString());
        m_model.deleteAll();
        m_prompts.clear();
        HostEntry host = kThreeHosts[0];
        (field == 0 ? host.address : host.userName) = QString(kHostFieldMaxLength + 1, u'7');
        addRows({host});
        selectRow(0);
        const char* box = field == 0 ? "编辑框1" : "编辑框2";
        const bool leftOpen = runModal([&] { openEditHost(context()); },
                                       [&](QDialog* dialog) {
                                           clickConfirm(dialog);
                                           EXPECT_TRUE(dialog->isVisible());
                                           // One character less is a length a host may have.
                                           QLineEdit* edit = child<QLineEdit>(dialog, box);
                                           edit->end(false);
                                           QTest::keyClick(edit, Qt::Key_Backspace);
                                           clickConfirm(dialog);
                                       });
        EXPECT_FALSE(leftOpen);
        EXPECT_EQ(m_prompts.messages(), QStringList{name + QStringLiteral("超过512个字符，请删除多余部分后再确认。")});
        EXPECT_EQ(m_model.readCell(0, field).size(), kHostFieldMaxLength);
    }
}

TEST_F(HostWindows, AddressAndUserNameTakeThirtyCharactersPasswordAny) {
    runModal([&] { openAddHost(context()); },
             [](QDialog* dialog) {
                 const QString longText(45, QLatin1Char('7'));
                 typeInto(dialog, "编辑框1", longText);
                 typeInto(dialog, "编辑框2", longText);
                 typeInto(dialog, "编辑框3", longText);
                 EXPECT_EQ(child<QLineEdit>(dialog, "编辑框1")->text().size(), 30);
                 EXPECT_EQ(child<QLineEdit>(dialog, "编辑框2")->text().size(), 30);
                 EXPECT_EQ(child<QLineEdit>(dialog, "编辑框3")->text(), longText);
                 EXPECT_EQ(child<QLineEdit>(dialog, "编辑框3")->echoMode(), QLineEdit::Normal);
                 dialog->reject();
             });
}

TEST_F(HostWindows, EditShowsSelectedRowAndWritesItBack) {
    QList<HostEntry> hosts = kThreeHosts;
    hosts[1].address = QStringLiteral("127.0.0.2:3390/imported-with-a-very-long-tail"); // 46 characters
    addRows(hosts);
    selectRow(1);
    const bool leftOpen =
        runModal([&] { openEditHost(context()); },
                 [&](QDialog* dialog) {
                     EXPECT_EQ(dialog->windowTitle(), QStringLiteral("修改主机"));
                     EXPECT_EQ(child<QPushButton>(dialog, "按钮1")->text(), QStringLiteral("修改主机"));
                     EXPECT_EQ(child<QLineEdit>(dialog, "编辑框1")->text(), hosts[1].address); // shown whole
                     EXPECT_EQ(child<QLineEdit>(dialog, "编辑框2")->text(), QStringLiteral("administrator"));
                     EXPECT_EQ(child<QLineEdit>(dialog, "编辑框3")->text(), QStringLiteral("pw2"));
                     // Typing after a shortened long text stops at the limit again.
                     QLineEdit* address = child<QLineEdit>(dialog, "编辑框1");
                     address->end(false);
                     for (int i = 0; i < 20; ++i) {
                         QTest::keyClick(address, Qt::Key_Backspace);
                     }
                     QTest::keyClicks(address, QStringLiteral("abcdefgh"));
                     EXPECT_EQ(address->text().size(), 30);
                     typeInto(dialog, "编辑框1", QStringLiteral("127.0.0.22:3391"));
                     typeInto(dialog, "编辑框3", QStringLiteral("new password"));
                     clickConfirm(dialog);
                 });
    EXPECT_FALSE(leftOpen);
    ASSERT_EQ(m_model.rowCount(), 3);
    const HostEntry edited = readHostEntry(m_model, 1);
    EXPECT_EQ(edited.address, QStringLiteral("127.0.0.22:3391"));
    EXPECT_EQ(edited.userName, QStringLiteral("administrator"));
    EXPECT_EQ(edited.password, QStringLiteral("new password"));
    EXPECT_EQ(edited.status, HostStatus::Offline); // keeps its last status
    EXPECT_EQ(readHostEntry(m_model, 0).address, kThreeHosts[0].address);
    EXPECT_EQ(readHostEntry(m_model, 2).address, kThreeHosts[2].address);
    EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
}

TEST_F(HostWindows, EditAndDeleteWithoutSelectionOnlyTellTheUser) {
    addRows(kThreeHosts);
    ModalGuard guard;
    openEditHost(context());
    deleteSelectedHost(context());
    EXPECT_EQ(guard.opened(), 0);
    EXPECT_EQ(m_prompts.messages(), (QStringList{QStringLiteral("您还没有选择要修改的主机！"),
                                                 QStringLiteral("您还没有选择要删除的主机！")}));
    EXPECT_EQ(m_model.rowCount(), 3);
    EXPECT_EQ(m_timer->interval(), 30000);
}

TEST_F(HostWindows, DeleteAsksAndRemovesExactlyTheSelectedRow) {
    addRows(kThreeHosts);
    selectRow(1);
    m_prompts.queueMessageBoxAnswer(Prompts::Cancel);
    deleteSelectedHost(context());
    EXPECT_EQ(m_model.rowCount(), 3);

    deleteSelectedHost(context()); // the empty queue answers OK
    // The question names the host it is about.
    EXPECT_EQ(m_prompts.messages(), (QStringList{QStringLiteral("确定删除 127.0.0.2:3390（administrator）？"),
                                                 QStringLiteral("确定删除 127.0.0.2:3390（administrator）？")}));
    EXPECT_EQ(m_prompts.asked().back().buttons, Prompts::Buttons::OkCancel);
    ASSERT_EQ(m_model.rowCount(), 2);
    EXPECT_EQ(readHostEntry(m_model, 0).address, kThreeHosts[0].address);
    EXPECT_EQ(readHostEntry(m_model, 1).address, kThreeHosts[2].address);
    // Deletions leave the monitor alone.
    EXPECT_EQ(m_timer->interval(), 30000);
    // The deleted row was the selection; nothing is selected now.
    EXPECT_EQ(selectedRow(m_list), -1);
}

TEST_F(HostWindows, DeleteAllAsksEvenWhenEmpty) {
    m_prompts.queueMessageBoxAnswer(Prompts::Ok);
    deleteAllHosts(context());
    addRows(kThreeHosts);
    m_prompts.queueMessageBoxAnswer(Prompts::Cancel);
    deleteAllHosts(context());
    EXPECT_EQ(m_model.rowCount(), 3);
    m_prompts.queueMessageBoxAnswer(Prompts::Ok);
    deleteAllHosts(context());
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_EQ(m_prompts.messages(), QStringList(3, QStringLiteral("确定删除全部主机信息？")));
    EXPECT_EQ(m_timer->interval(), 30000);
}

TEST_F(HostWindows, SortedViewActsOnTheRowTheUserSees) {
    addRows(kThreeHosts);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&m_model);
    m_list->setModel(&proxy);
    m_list->sortByColumn(0, Qt::DescendingOrder);
    m_list->setSortingEnabled(true);
    // Top row of the view is 127.0.0.3, the model's last row.
    m_list->setCurrentIndex(proxy.index(0, 0));
    EXPECT_EQ(selectedRow(m_list), 2);
    runModal([&] { openEditHost(context()); },
             [](QDialog* dialog) {
                 EXPECT_EQ(child<QLineEdit>(dialog, "编辑框1")->text(), QStringLiteral("127.0.0.3"));
                 // A new address sorts the row elsewhere; every write still lands on the same host.
                 typeInto(dialog, "编辑框1", QStringLiteral("127.0.0.0"));
                 typeInto(dialog, "编辑框2", QStringLiteral("changed"));
                 clickConfirm(dialog);
             });
    EXPECT_EQ(readHostEntry(m_model, 2).address, QStringLiteral("127.0.0.0"));
    EXPECT_EQ(readHostEntry(m_model, 2).userName, QStringLiteral("changed"));
    EXPECT_EQ(readHostEntry(m_model, 2).password, QStringLiteral("pw3"));
    m_list->setModel(&m_model);
}

TEST_F(HostWindows, DialogsAreCentredOverTheMainWindow) {
    runModal([&] { openAddHost(context()); },
             [&](QDialog* dialog) {
                 const QRect main = m_window->frameGeometry();
                 EXPECT_EQ(dialog->pos(),
                           QPoint(main.left() + (main.width() - 380) / 2, main.top() + (main.height() - 248) / 2));
                 dialog->reject();
             });
    // A main window smaller than the dialog: the half-difference truncates toward zero (-3 / 2 is -1, not -2).
    QWidget small;
    small.setGeometry(50, 60, 377, 272);
    QWidget dialog;
    dialog.resize(380, 275);
    centreOverMainWindow(&dialog, &small);
    const QRect frame = small.frameGeometry();
    EXPECT_EQ(dialog.pos(), QPoint(frame.left() + (frame.width() - 380) / 2, frame.top() + (frame.height() - 275) / 2));
    EXPECT_EQ(dialog.pos(), QPoint(frame.left() - 1, frame.top() - 1));
}

TEST(MonitorTimer, SamePeriodKeepsTheCountdownOtherPeriodRestartsIt) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer); // coarse timers may round long periods, hiding a restart
    timer.start(30000);
    QTest::qWait(20);
    const int before = timer.remainingTime();
    setTimerPeriod(&timer, 30000);
    EXPECT_LT(timer.remainingTime(), 30000);
    EXPECT_LE(timer.remainingTime(), before);
    rearmMonitor(&timer);
    EXPECT_EQ(timer.interval(), 1000);
    EXPECT_TRUE(timer.isActive());
    QTest::qWait(20);
    const int rearmed = timer.remainingTime();
    rearmMonitor(&timer); // a second change within the second does not push the pass back
    EXPECT_LT(timer.remainingTime(), 1000);
    EXPECT_LE(timer.remainingTime(), rearmed);
    rearmMonitor(nullptr);
}

} // namespace
