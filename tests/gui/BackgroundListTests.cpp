// The host list's long work off the window's thread: "立即保存" and the exit save written on the store's worker, the
// load of Remote.db and an import appended in pieces. Each test holds the work half way (a latch on the worker, or
// pieces of one row) and does what a person or the end of the program would do then.

#include "ShellFixture.h"
#include "common/RankingLatch.h"
#include "common/WorkerLatch.h"

#include "core/HostStore.h"
#include "hosts/HostListProxy.h"
#include "hosts/OnlineMonitor.h"
#include "hosts/RowsInPieces.h"
#include "hosts/SortAfterPieces.h"
#include "services/Paths.h"
#include "shell/WindowMemory.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QTest>
#include <QTreeView>
#include <QThreadPool>
#include <optional>

namespace hostrune::test {
namespace {

// Every piece one row, so that a load or an import can be caught between its rows.
class OneRowPieces {
public:
    OneRowPieces() { RowsInPieces::setFirstPieceRows(1); }
    ~OneRowPieces() { RowsInPieces::setFirstPieceRows(5000); }
};

// A list of any length sorted at the end of a load has the places of its rows worked out on a worker, as a huge one.
class SortedInTheBackground {
public:
    SortedInTheBackground() { SortAfterPieces::setBackgroundRows(0); }
    ~SortedInTheBackground() { SortAfterPieces::setBackgroundRows(50000); }
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BackgroundListTest : public ShellTest {
protected:
    QStringList savedAddresses() const {
        HostListModel saved;
        ConnectionSettings settings;
        EXPECT_EQ(reload(saved, settings).status, RemoteDbLoadResult::Status::Loaded);
        QStringList addresses;
        for (int row = 0; row < saved.rowCount(); ++row) {
            addresses << saved.readCell(row, HostListModel::AddressColumn);
        }
        return addresses;
    }
};

// "立即保存" returns at once and writes on the worker; a host edited meanwhile keeps the list changed, the status bar
// then says what the file holds, and the exit save writes the edit.
TEST_F(BackgroundListTest, AnEditDuringSaveNowStaysUnsavedUntilTheExitSave) {
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    window->model().writeCell(0, HostListModel::UserNameColumn, QStringLiteral("第一次"));
    int savedNow = 0;
    QObject::connect(window, &MainWindow::savedNow, [&](bool ok) { savedNow += ok ? 1 : 100; });

    {
        WorkerLatch latch;
        window->findChild<QAction*>(QStringLiteral("立即保存"))->trigger();
        latch.waitForWorker();
        EXPECT_TRUE(window->store().isSaving());
        EXPECT_EQ(savedNow, 0);
        window->model().writeCell(1, HostListModel::UserNameColumn, QStringLiteral("保存时改的"));
        latch.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return savedNow > 0; }));
    }
    EXPECT_EQ(savedNow, 1);
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("保存状态_标签"))->text().startsWith(QStringLiteral("已保存 3 个主机")));
    EXPECT_TRUE(window->store().isModified());
    HostListModel saved;
    ConnectionSettings settings;
    ASSERT_EQ(reload(saved, settings).status, RemoteDbLoadResult::Status::Loaded);
    EXPECT_EQ(saved.readCell(0, HostListModel::UserNameColumn), QStringLiteral("第一次"));
    EXPECT_EQ(saved.readCell(1, HostListModel::UserNameColumn), sampleHosts()[1].userName);
    EXPECT_EQ(fileBytes(m_dbPath + QStringLiteral(".bak")).isEmpty(), false);

    m_prompts.queueMessageBoxAnswer(Prompts::Ok);
    window->findChild<QAction*>(QStringLiteral("退出程序"))->trigger();
    runDeferredDeletes();
    EXPECT_TRUE(m_window.isNull());
    HostListModel atExit;
    ASSERT_EQ(reload(atExit, settings).status, RemoteDbLoadResult::Status::Loaded);
    EXPECT_EQ(atExit.readCell(1, HostListModel::UserNameColumn), QStringLiteral("保存时改的"));
}

// Closing the window while Remote.db is still being read, or while its rows are still going into the list, ends the
// program without a save: the file keeps every host, as it was.
TEST_F(BackgroundListTest, AnExitDuringTheLoadLeavesTheFileAsItWas) {
    writeDb(sampleHosts());
    const QByteArray before = fileBytes(m_dbPath);
    {
        SCOPED_TRACE("while the file is read");
        WorkerLatch latch;
        QTimer::singleShot(0, [&] {
            MainWindow* window = findMainWindow();
            ASSERT_NE(window, nullptr);
            m_prompts.queueMessageBoxAnswer(Prompts::Ok);
            window->confirmExit();
            latch.open();
        });
        EXPECT_EQ(start(), nullptr);
        runDeferredDeletes();
        EXPECT_EQ(findMainWindow(), nullptr);
        EXPECT_EQ(fileBytes(m_dbPath), before);
    }
    {
        SCOPED_TRACE("between the rows");
        OneRowPieces pieces;
        m_settings = ConnectionSettings{};
        m_window = new MainWindow(m_settings, m_dbPath);
        int rowsAtExit = -1;
        bool asked = false;
        QObject::connect(&m_window->store(), &HostStore::rowsLoaded, m_window, [&] {
            if (!asked) {
                asked = true;
                QTimer::singleShot(0, m_window, [&] {
                    rowsAtExit = m_window->model().rowCount();
                    m_prompts.queueMessageBoxAnswer(Prompts::Ok);
                    m_window->confirmExit();
                });
            }
        });
        EXPECT_FALSE(m_window->initMainWindow());
        runDeferredDeletes();
        EXPECT_TRUE(m_window.isNull());
        EXPECT_GE(rowsAtExit, 1);
        EXPECT_LT(rowsAtExit, 3);
        EXPECT_EQ(fileBytes(m_dbPath), before);
    }
}

// A list loaded a row at a time ends as if it had been read whole: in the order of the column remembered from the last
// run (the list is sorted once the last row is in, and until then no column shows an order or can be chosen), and
// with a filter typed while the rows came it shows every row the filter matches, in that order; also when the places
// of the rows in that order are worked out on a worker, as for a huge list.
TEST_F(BackgroundListTest, ALoadInPiecesEndsInTheRememberedOrderWithTheFilterTypedMeanwhile) {
    QList<HostEntry> hosts;
    for (const char* row : {"127.0.0.12|运维|a", "127.0.0.3|zhang|b", "127.0.1.1|Admin|c", "127.0.0.100:3390|管理员|d",
                            "127.0.0.3:3390|admin|e", "127.0.2.7|li|f", "127.0.0.20|运维|g"}) {
        const QStringList cells = QString::fromUtf8(row).split(u'|');
        hosts.append(HostEntry{cells[0], cells[1], {}, cells[2]});
    }
    writeDb(hosts);
    const struct {
        int column;
        Qt::SortOrder order;
        const char* filter; // typed after the first piece came
        bool inBackground;
    } cases[] = {
        {HostListModel::AddressColumn, Qt::AscendingOrder, "", false},
        {HostListModel::AddressColumn, Qt::DescendingOrder, "127.0.0.", false},
        {HostListModel::UserNameColumn, Qt::AscendingOrder, "admin", false},
        {HostListModel::StatusColumn, Qt::DescendingOrder, "", false},
        {-1, Qt::AscendingOrder, "运维", false},
        {HostListModel::AddressColumn, Qt::DescendingOrder, "127.0.0.", true},
        {HostListModel::UserNameColumn, Qt::AscendingOrder, "", true},
        {HostListModel::UserNameColumn, Qt::DescendingOrder, "admin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << (c.order == Qt::AscendingOrder ? " up" : " down")
                                        << ", filter " << c.filter << (c.inBackground ? ", in the background" : ""));
        std::optional<SortedInTheBackground> background;
        if (c.inBackground) {
            background.emplace();
        }
        WindowMemory remembered;
        remembered.sortColumn = c.column;
        remembered.sortOrder = c.order;
        ASSERT_TRUE(writeWindowMemory(settingsFilePath(), remembered));
        // What reading the whole list at once shows.
        HostListModel whole;
        whole.appendRows(hosts);
        for (int row = 0; row < whole.rowCount(); ++row) {
            whole.setStatus(row, HostStatus::Checking);
        }
        HostListProxy wholeShown;
        wholeShown.setSourceModel(&whole);
        wholeShown.setFilterText(QString::fromUtf8(c.filter));
        wholeShown.sort(c.column, c.order);
        QStringList expected;
        for (int row = 0; row < wholeShown.rowCount(); ++row) {
            expected << wholeShown.index(row, HostListModel::AddressColumn).data().toString();
        }

        OneRowPieces pieces;
        m_settings = ConnectionSettings{};
        m_window = new MainWindow(m_settings, m_dbPath);
        m_window->monitor()->shutDown();
        QHeaderView* header = m_window->hostList()->header();
        bool typed = false;
        QObject::connect(&m_window->store(), &HostStore::rowsLoaded, m_window, [&] {
            if (!typed) {
                typed = true;
                QTimer::singleShot(0, m_window, [&] {
                    EXPECT_TRUE(m_window->store().isLoading());
                    EXPECT_FALSE(header->isSortIndicatorShown() && c.column >= 0);
                    EXPECT_FALSE(header->sectionsClickable() && c.column >= 0);
                    m_window->findChild<QLineEdit*>(QStringLiteral("筛选_编辑框"))->setText(QString::fromUtf8(c.filter));
                });
            }
        });
        ASSERT_TRUE(m_window->initMainWindow());
        EXPECT_TRUE(typed);
        const HostListProxy& proxy = m_window->shownHosts();
        EXPECT_EQ(proxy.isSortingInBackground(), c.inBackground);
        ASSERT_TRUE(QTest::qWaitFor([&] { return header->isSortIndicatorShown(); }));
        QStringList shown;
        for (int row = 0; row < proxy.rowCount(); ++row) {
            shown << proxy.index(row, HostListModel::AddressColumn).data().toString();
        }
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(header->sortIndicatorSection(), c.column);
        EXPECT_EQ(header->sortIndicatorOrder(), c.order);
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_TRUE(header->sectionsClickable());
        // A click on a header sorts by it again.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(HostListModel::UserNameColumn) + 5, header->height() / 2));
        EXPECT_EQ(proxy.sortColumn(), HostListModel::UserNameColumn);
        m_window->store().leaveUnsaved();
        delete m_window.data();
        runDeferredDeletes();
    }
}

// While the places of a huge list's rows in the remembered order are worked out on a worker, the window keeps turning
// and the list keeps its stored order; an edit and an exit then save the list as usual, and the worker's places go
// nowhere.
TEST_F(BackgroundListTest, AnExitWhileTheLoadedListIsSortedInTheBackgroundSavesTheList) {
    writeDb(sampleHosts());
    WindowMemory remembered;
    remembered.sortColumn = HostListModel::AddressColumn;
    remembered.sortOrder = Qt::DescendingOrder;
    ASSERT_TRUE(writeWindowMemory(settingsFilePath(), remembered));
    SortedInTheBackground background;
    RankingLatch latch;
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    latch.waitForWorker();
    QHeaderView* header = window->hostList()->header();
    EXPECT_TRUE(window->shownHosts().isSortingInBackground());
    EXPECT_FALSE(header->sectionsClickable());
    bool turned = false;
    QTimer::singleShot(10, window, [&] { turned = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }));
    for (int row = 0; row < window->shownHosts().rowCount(); ++row) {
        EXPECT_EQ(window->shownHosts().mapToSource(window->shownHosts().index(row, 0)).row(), row);
    }
    window->model().writeCell(1, HostListModel::AddressColumn, QStringLiteral("127.0.0.77"));

    m_prompts.queueMessageBoxAnswer(Prompts::Ok);
    window->findChild<QAction*>(QStringLiteral("退出程序"))->trigger();
    runDeferredDeletes();
    EXPECT_TRUE(m_window.isNull());
    latch.open();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(savedAddresses(), (QStringList{sampleHosts()[0].address, QStringLiteral("127.0.0.77"),
                                             sampleHosts()[2].address}));
}

// The end of the program while an import's rows are still going in completes the import first: the exit save has
// every host of it, never a part.
TEST_F(BackgroundListTest, AnExitDuringAnImportSavesTheWholeImport) {
    writeDb(sampleHosts());
    MainWindow* window = start();
    ASSERT_NE(window, nullptr);
    QFile file(m_dir.filePath(QStringLiteral("hosts.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("127.0.2.1/a/1\r\n127.0.2.2/b/2\r\n127.0.2.3/c/3\r\n127.0.2.4/d/4\r\n");
    file.close();

    OneRowPieces pieces;
    int rowsAtExit = -1;
    QObject::connect(&window->model(), &QAbstractItemModel::rowsInserted, window, [&] {
        if (rowsAtExit < 0) {
            rowsAtExit = window->model().rowCount();
            m_prompts.queueMessageBoxAnswer(Prompts::Ok);
            QTimer::singleShot(0, window, [window] { window->findChild<QAction*>(QStringLiteral("退出程序"))->trigger(); });
        }
    });
    m_prompts.queueOpenFileAnswer(file.fileName());
    window->findChild<QAction*>(QStringLiteral("批量导入"))->trigger();
    runDeferredDeletes();

    EXPECT_EQ(rowsAtExit, 4);
    EXPECT_TRUE(m_window.isNull());
    EXPECT_EQ(savedAddresses(), (QStringList{sampleHosts()[0].address, sampleHosts()[1].address,
                                             sampleHosts()[2].address, QStringLiteral("127.0.2.1"),
                                             QStringLiteral("127.0.2.2"), QStringLiteral("127.0.2.3"),
                                             QStringLiteral("127.0.2.4")}));
}

} // namespace
} // namespace hostrune::test
