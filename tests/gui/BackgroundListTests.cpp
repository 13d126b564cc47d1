// The host list's long work off the window's thread: "立即保存" and the exit save written on the store's worker, the
// load of Remote.db and an import appended in pieces. Each test holds the work half way (a latch on the worker, or
// pieces of one row) and does what a person or the end of the program would do then.

#include "ShellFixture.h"
#include "common/WorkerLatch.h"

#include "core/HostStore.h"
#include "hosts/RowsInPieces.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSemaphore>
#include <QTest>

namespace hostrune::test {
namespace {

// Every piece one row, so that a load or an import can be caught between its rows.
class OneRowPieces {
public:
    OneRowPieces() { RowsInPieces::setFirstPieceRows(1); }
    ~OneRowPieces() { RowsInPieces::setFirstPieceRows(5000); }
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
