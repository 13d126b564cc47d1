#include "core/HostStore.h"
#include "common/WorkerLatch.h"
#include "common/OrdinaryUser.h"
#include "core/RemoteDb.h"
#include "core/RemoteDbPreread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSemaphore>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

using namespace hostrune;
using Loaded = HostStoreLoad::Result;
using Saved = HostStoreSave::Result;
using hostrune::test::WorkerLatch;

namespace {

QList<HostEntry> threeHosts() {
    return {HostEntry{QStringLiteral("127.0.0.1:3389"), QStringLiteral("管理员"), {}, QStringLiteral("pw1")},
            HostEntry{QStringLiteral("127.0.0.2"), QStringLiteral("administrator"), {}, QStringLiteral("pw2")},
            HostEntry{QStringLiteral("127.0.1.3:13389"), QStringLiteral("运维"), {}, QStringLiteral("pw3")}};
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An event loop turns until the store's worker has reported the load, as the window's does.
void waitForLoadReport(const std::optional<HostStoreLoad>& read) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (read) {
            loop.quit();
        }
    });
    look.start(5);
    if (!read) {
        loop.exec();
    }
}

class HostStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Remote.db"));
    }

    RemoteDbLocation here() const { return {m_path, m_path, false}; }

    void writeDb(const QString& path, const QList<HostEntry>& hosts, const QString& password = {}) {
        HostList list;
        list.append(hosts);
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        settings.startupPassword = password;
        ASSERT_TRUE(saveRemoteDb(path, list, settings).ok);
    }

    // The rows a fresh start would read from `path`; -1 when it holds no readable list.
    static int rowsIn(const QString& path) {
        HostList hosts;
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        return loadRemoteDb(path, hosts, settings).status == RemoteDbLoadResult::Status::Loaded ? hosts.size() : -1;
    }

    QTemporaryDir m_dir;
    QString m_path;
    ConnectionSettings m_settings;
};

TEST_F(HostStoreTest, NoFileLoadsNothingAndNothingCountsAsChanged) {
    HostStore store(m_settings, here());
    int announced = 0;
    QObject::connect(&store, &HostStore::rowsAboutToBeLoaded, [&] { ++announced; });

    const HostStoreLoad load = store.load();

    EXPECT_EQ(load.result, Loaded::Absent);
    EXPECT_EQ(load.hostCount, 0);
    EXPECT_FALSE(load.savesGoElsewhere);
    EXPECT_FALSE(load.blocksSaves);
    EXPECT_EQ(load.loadPath, m_path);
    EXPECT_EQ(load.savePath, m_path);
    EXPECT_TRUE(store.hosts().isEmpty());
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(store.isModified());
    ConnectionSettings defaults;
    applySettingsDefaults(defaults);
    EXPECT_EQ(m_settings.desktopWidth, defaults.desktopWidth); // the saved settings start from their defaults
    EXPECT_FALSE(QFileInfo::exists(m_path));
}

TEST_F(HostStoreTest, LoadAppendsTheRowsOfTheFileAnnouncedAroundTheAppend) {
    writeDb(m_path, threeHosts(), QStringLiteral("s3cret"));
    HostStore store(m_settings, here());
    QList<std::pair<int, int>> announced;
    int rowsBefore = -1, rowsAfter = -1;
    QObject::connect(&store, &HostStore::rowsAboutToBeLoaded, [&](int first, int last) {
        announced.append({first, last});
        rowsBefore = store.hosts().size();
    });
    QObject::connect(&store, &HostStore::rowsLoaded, [&] { rowsAfter = store.hosts().size(); });

    const HostStoreLoad load = store.load();

    EXPECT_EQ(load.result, Loaded::Loaded);
    EXPECT_EQ(load.hostCount, 3);
    EXPECT_FALSE(load.savesGoElsewhere);
    EXPECT_EQ(announced, (QList<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(rowsBefore, 0);
    EXPECT_EQ(rowsAfter, 3);
    ASSERT_EQ(store.hosts().size(), 3);
    EXPECT_EQ(store.hosts().at(2).address, QStringLiteral("127.0.1.3:13389"));
    EXPECT_EQ(store.hosts().at(0).password, QStringLiteral("pw1"));
    EXPECT_EQ(m_settings.startupPassword, QStringLiteral("s3cret"));
    EXPECT_FALSE(store.isModified());
}

// A file that cannot be written is read; saves go to the other file, and the load says so once.
TEST_F(HostStoreTest, ALoadFromAFileThatCannotBeWrittenSaysWhereSavesGo) {
    writeDb(m_path, threeHosts());
    const QByteArray original = readFile(m_path);
    const QString elsewhere = m_dir.filePath(QStringLiteral("user/Remote.db"));
    HostStore store(m_settings, RemoteDbLocation{m_path, elsewhere, true});

    const HostStoreLoad load = store.load();

    EXPECT_EQ(load.result, Loaded::Loaded);
    EXPECT_TRUE(load.savesGoElsewhere);
    EXPECT_EQ(load.loadPath, m_path);
    EXPECT_EQ(load.savePath, elsewhere);
    const HostStoreSave saved = store.save();
    EXPECT_EQ(saved.result, Saved::Saved);
    EXPECT_EQ(saved.path, elsewhere);
    EXPECT_EQ(rowsIn(elsewhere), 3);
    EXPECT_EQ(readFile(m_path), original);

    // With no file to read there is nothing to tell.
    ConnectionSettings settings;
    HostStore fresh(settings, RemoteDbLocation{m_dir.filePath(QStringLiteral("none.db")), elsewhere, true});
    EXPECT_FALSE(fresh.load().savesGoElsewhere);
}

TEST_F(HostStoreTest, AnUnreadableFileIsSetAsideAndTheNextSaveWritesAFreshOne) {
    const QByteArray garbage = QByteArrayLiteral("[配置信息]\r\n主机参数=4A,7F,00,13,\r\n");
    writeFile(m_path, garbage);
    HostStore store(m_settings, here());

    const HostStoreLoad load = store.load();

    EXPECT_EQ(load.result, Loaded::SetAside);
    EXPECT_FALSE(load.blocksSaves);
    EXPECT_FALSE(load.foreignLinkOwner);
    ASSERT_FALSE(load.setAsidePath.isEmpty());
    EXPECT_EQ(readFile(load.setAsidePath), garbage);
    EXPECT_FALSE(QFileInfo::exists(m_path));
    EXPECT_TRUE(store.hosts().isEmpty());
    EXPECT_FALSE(store.isModified());

    store.hosts().append(threeHosts().front());
    store.markModified();
    EXPECT_EQ(store.save().result, Saved::Saved);
    EXPECT_EQ(rowsIn(m_path), 1);
    EXPECT_EQ(readFile(load.setAsidePath), garbage);
}

// Unreadable and impossible to move (no read permission, a folder that takes no renames): the file may still hold
// the user's hosts, so no save replaces it during the run; a save elsewhere still goes through. POSIX modes.
#if defined(Q_OS_UNIX)
TEST_F(HostStoreTest, AnUnreadableFileThatCannotBeMovedIsNeverOverwritten) {
    const QString locked = m_dir.filePath(QStringLiteral("locked"));
    const QString open = m_dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QDir().mkpath(open));
    const QString path = locked + QStringLiteral("/Remote.db");
    const QByteArray garbage = QByteArrayLiteral("not a host list");
    writeFile(path, garbage);
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711);
    ::chmod(QFile::encodeName(path).constData(), 0);
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    ::chmod(QFile::encodeName(open).constData(), 0777);

    HostStoreLoad load;
    HostStoreSave over, elsewhere;
    std::optional<HostStoreSave> atEnd;
    {
        const test::OrdinaryUser ordinary;
        ASSERT_TRUE(ordinary.active());
        HostStore store(m_settings, RemoteDbLocation{path, path, false});
        load = store.load();
        store.hosts().append(threeHosts());
        store.markModified();
        over = store.save();
        elsewhere = store.saveElsewhere(open + QStringLiteral("/Remote.db"));
        EXPECT_TRUE(store.isEndSettled());
        atEnd = store.saveAtEnd();
    }
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0600);

    EXPECT_EQ(load.result, Loaded::Stuck);
    EXPECT_TRUE(load.blocksSaves);
    EXPECT_TRUE(load.setAsidePath.isEmpty());
    EXPECT_EQ(over.result, Saved::Refused);
    EXPECT_EQ(over.path, path);
    EXPECT_EQ(elsewhere.result, Saved::Saved);
    EXPECT_FALSE(atEnd);
    EXPECT_EQ(readFile(path), garbage);
    EXPECT_EQ(rowsIn(open + QStringLiteral("/Remote.db")), 3);
}
#endif

TEST_F(HostStoreTest, ChangedMeansRowEditsOrSavedSettingsSinceTheLastSave) {
    HostStore store(m_settings, here());
    store.load();
    EXPECT_FALSE(store.isModified());

    store.hosts().append(threeHosts());
    store.markModified();
    EXPECT_TRUE(store.isModified());
    EXPECT_TRUE(store.save().ok());
    EXPECT_FALSE(store.isModified());

    m_settings.desktopWidth = QStringLiteral("1280");
    EXPECT_TRUE(store.isModified());
    EXPECT_TRUE(store.save().ok());
    EXPECT_FALSE(store.isModified());

    setStartupLock(m_settings, true);
    m_settings.startupPassword = QStringLiteral("Open Sesame");
    EXPECT_TRUE(store.isModified());
    // Put back as saved, the settings no longer count as changed.
    setStartupLock(m_settings, false);
    m_settings.startupPassword.clear();
    EXPECT_FALSE(store.isModified());
}

TEST_F(HostStoreTest, ASaveKeepsTheFileItReplacesAsBak) {
    writeDb(m_path, threeHosts());
    const QByteArray before = readFile(m_path);
    const QString bak = m_path + QStringLiteral(".bak");
    HostStore store(m_settings, here());
    store.load();
    store.hosts().append(HostEntry{QStringLiteral("127.0.0.7"), QStringLiteral("新加的"), {}, QStringLiteral("pw7")});
    store.markModified();

    const HostStoreSave saved = store.save();

    EXPECT_EQ(saved.result, Saved::Saved);
    EXPECT_EQ(saved.path, m_path);
    EXPECT_TRUE(saved.error.isEmpty());
    EXPECT_EQ(rowsIn(m_path), 4);
    EXPECT_EQ(readFile(bak), before);
#if defined(Q_OS_UNIX)
    EXPECT_EQ(QFileInfo(bak).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
#endif
    // Saving the same list again leaves the copy of the older list alone.
    EXPECT_TRUE(store.save().ok());
    EXPECT_EQ(readFile(bak), before);
}

// A save that fails changes nothing: the list still counts as changed and the end stays open until a save
// elsewhere, or the choice to leave unsaved, settles it.
TEST_F(HostStoreTest, AFailedSaveLeavesTheChoicesOfTheExit) {
    writeFile(m_dir.filePath(QStringLiteral("plain-file")), "x");
    const QString unwritable = m_dir.filePath(QStringLiteral("plain-file/Remote.db"));
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere.db"));
    HostStore store(m_settings, RemoteDbLocation{unwritable, unwritable, false});
    store.load();
    store.hosts().append(threeHosts());
    store.markModified();

    const HostStoreSave failed = store.saveAtExit();
    EXPECT_EQ(failed.result, Saved::Failed);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.path, unwritable);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_TRUE(store.isModified());
    EXPECT_FALSE(store.isEndSettled());
    EXPECT_EQ(store.saveAtExit().result, Saved::Failed); // the retry

    const HostStoreSave moved = store.saveElsewhere(elsewhere);
    EXPECT_EQ(moved.result, Saved::Saved);
    EXPECT_EQ(moved.path, elsewhere);
    EXPECT_EQ(rowsIn(elsewhere), 3);
    EXPECT_TRUE(store.isEndSettled());
    EXPECT_TRUE(store.isModified()); // the file the next start reads still holds the older list
    EXPECT_FALSE(store.saveAtEnd());

    ConnectionSettings settings;
    HostStore leaving(settings, RemoteDbLocation{unwritable, unwritable, false});
    leaving.load();
    EXPECT_FALSE(leaving.isEndSettled());
    leaving.leaveUnsaved();
    EXPECT_TRUE(leaving.isEndSettled());
    EXPECT_FALSE(leaving.saveAtEnd());
}

TEST_F(HostStoreTest, TheLastSaveAsTheWindowGoesIsMadeOnce) {
    HostStore store(m_settings, here());
    store.load();
    const std::optional<HostStoreSave> first = store.saveAtEnd();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->ok());
    EXPECT_EQ(rowsIn(m_path), 0);
    EXPECT_TRUE(store.isEndSettled());
    EXPECT_FALSE(store.saveAtEnd());

    // After a successful save at exit there is no second save.
    ConnectionSettings settings;
    HostStore exiting(settings, here());
    exiting.load();
    EXPECT_TRUE(exiting.saveAtExit().ok());
    EXPECT_FALSE(exiting.saveAtEnd());
}

// The steps of a save that may later run on a worker thread: what is written is the list as the snapshot was taken,
// and edits made meanwhile still count as unsaved.
TEST_F(HostStoreTest, ASnapshotIsWrittenAsTakenAndLaterEditsStayUnsaved) {
    HostStore store(m_settings, here());
    store.load();
    store.hosts().append(threeHosts().front());
    store.markModified();

    const HostStoreSnapshot taken = store.snapshot(m_path);
    store.hosts().append(threeHosts().back());
    store.markModified();
    const HostStoreSave saved = HostStore::write(taken);
    store.noteWritten(taken, saved);

    EXPECT_TRUE(saved.ok());
    EXPECT_EQ(rowsIn(m_path), 1);
    EXPECT_EQ(taken.hosts.size(), 1);
    EXPECT_EQ(store.hosts().size(), 2);
    EXPECT_TRUE(store.isModified());

    const HostStoreSnapshot again = store.snapshot(m_path);
    store.noteWritten(again, HostStore::write(again));
    EXPECT_FALSE(store.isModified());
    EXPECT_EQ(rowsIn(m_path), 2);
}

HostEntry host(int n) {
    return HostEntry{QStringLiteral("127.0.0.%1").arg(n), QStringLiteral("u%1").arg(n), {}, QStringLiteral("p%1").arg(n)};
}

// A save off the window's thread writes the list as it was asked; an edit made while it is written keeps the list
// changed, and the next save has it. Saves asked meanwhile land after it in the order asked, each turning the
// backups, and a save on this thread waits for them, so an older list never replaces a newer one.
TEST_F(HostStoreTest, AnEditDuringABackgroundSaveStaysUnsavedAndSavesLandInOrder) {
    writeDb(m_path, {});
    const QByteArray empty = readFile(m_path);
    HostStore store(m_settings, here());
    store.load();
    store.hosts().append(host(1));
    store.markModified();

    WorkerLatch latch;
    QList<HostStoreSave> reported;
    store.saveInBackground([&](const HostStoreSave& saved) { reported.append(saved); });
    latch.waitForWorker();
    EXPECT_TRUE(store.isSaving());
    store.hosts().append(host(2));
    store.markModified();
    latch.open();
    store.waitForSaves();

    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().ok());
    EXPECT_EQ(reported.front().hostCount, 1);
    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(rowsIn(m_path), 1);
    EXPECT_TRUE(store.isModified()) << "the second host was added after the save began";
    EXPECT_EQ(readFile(m_path + QStringLiteral(".bak")), empty);

    // Two more in the background and one here: they land 2, 3, 4 rows, the copies one place down each time.
    store.saveInBackground([&](const HostStoreSave& saved) { reported.append(saved); });
    latch.waitForWorker();
    store.hosts().append(host(3));
    store.markModified();
    store.saveInBackground([&](const HostStoreSave& saved) { reported.append(saved); });
    store.hosts().append(host(4));
    store.markModified();
    latch.open(2);
    EXPECT_TRUE(store.save().ok());

    ASSERT_EQ(reported.size(), 3);
    EXPECT_EQ(reported[1].hostCount, 2);
    EXPECT_EQ(reported[2].hostCount, 3);
    EXPECT_EQ(rowsIn(m_path), 4);
    EXPECT_EQ(rowsIn(m_path + QStringLiteral(".bak")), 3);
    EXPECT_EQ(rowsIn(m_path + QStringLiteral(".bak2")), 2);
    EXPECT_EQ(rowsIn(m_path + QStringLiteral(".bak3")), 1);
    EXPECT_FALSE(store.isModified());
}

// A store whose saves wait through a waiter writes them on the worker and still answers as a save here does.
TEST_F(HostStoreTest, ASaveWithAWaiterIsWrittenOnTheWorkerWhileTheWaiterTurns) {
    HostStore store(m_settings, here());
    store.load();
    store.hosts().append(host(1));
    store.markModified();
    int waited = 0;
    // As the window waits: an event loop that the store's report of a finished write ends. (A bare
    // processEvents(WaitForMoreEvents) loop slept through the report under Wine.)
    store.setSaveWaiter([&](const std::function<bool()>& written) {
        ++waited;
        QEventLoop loop;
        QObject::connect(&store, &HostStore::saveWritten, &loop, [&] {
            if (written()) {
                loop.quit();
            }
        });
        if (!written()) {
            loop.exec();
        }
    });
    const std::optional<HostStoreSave> saved = store.saveAtEnd();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->ok());
    EXPECT_EQ(waited, 1);
    EXPECT_EQ(rowsIn(m_path), 1);
    EXPECT_FALSE(store.isModified());
}

// While a load in steps has not appended its last row, the list is only part of the file's: no save writes it,
// neither while the file is still being read nor half way through its rows, and the file keeps every host.
TEST_F(HostStoreTest, AnEndDuringALoadInStepsSavesNothingOverTheFile) {
    writeDb(m_path, threeHosts());
    const QByteArray before = readFile(m_path);
    {
        WorkerLatch latch;
        ConnectionSettings settings;
        HostStore reading(settings, here());
        reading.startLoad([](const HostStoreLoad&) {});
        latch.waitForWorker();
        EXPECT_TRUE(reading.isLoading());
        EXPECT_EQ(reading.save().result, Saved::Refused);
        EXPECT_FALSE(reading.saveAtEnd());
        latch.open();
    }
    EXPECT_EQ(readFile(m_path), before);

    HostStore store(m_settings, here());
    std::optional<HostStoreLoad> read;
    store.startLoad([&](const HostStoreLoad& load) { read = load; });
    waitForLoadReport(read);
    EXPECT_EQ(read->result, Loaded::Loaded);
    EXPECT_EQ(read->hostCount, 3);
    EXPECT_TRUE(store.appendLoadedRows(1));
    EXPECT_EQ(store.hosts().size(), 1);
    std::optional<HostStoreSave> background;
    store.saveInBackground([&](const HostStoreSave& saved) { background = saved; });
    ASSERT_TRUE(background);
    EXPECT_EQ(background->result, Saved::Refused);
    EXPECT_FALSE(store.saveAtEnd());
    EXPECT_EQ(readFile(m_path), before);

    int finished = 0;
    QObject::connect(&store, &HostStore::loadFinished, [&] { ++finished; });
    EXPECT_FALSE(store.appendLoadedRows(10));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(store.isLoading());
    ASSERT_EQ(store.hosts().size(), 3);
    EXPECT_EQ(store.hosts().entry(2).address, threeHosts()[2].address);
    EXPECT_EQ(store.hosts().entry(2).status, HostStatus::Checking);
    EXPECT_FALSE(store.isModified());
}

} // namespace

// A file damaged after it was written (its check value no longer matches) is set aside like any unreadable one,
// with its backups offered newest first; the one chosen is loaded in its place and counts as not yet saved.
TEST_F(HostStoreTest, ADamagedFileIsSetAsideAndItsBackupCanBeLoaded) {
    writeDb(m_path, threeHosts().mid(0, 1));
    writeDb(m_path, threeHosts().mid(0, 2));
    writeDb(m_path, threeHosts(), QStringLiteral("锁"));
    QByteArray damaged = readFile(m_path);
    // One bit of the enciphered value: the document still reads, with another address.
    const qsizetype at = damaged.indexOf(QByteArrayLiteral("=")) + 1 + 3 * 70;
    damaged[at] = char(damaged[at] ^ 0x01);
    writeFile(m_path, damaged);

    HostStore store(m_settings, here());
    const HostStoreLoad load = store.load();
    EXPECT_EQ(load.result, Loaded::SetAside);
    EXPECT_TRUE(load.damaged);
    EXPECT_EQ(readFile(load.setAsidePath), damaged);
    EXPECT_EQ(load.backups, (QStringList{m_path + QStringLiteral(".bak"), m_path + QStringLiteral(".bak2")}));
    EXPECT_EQ(store.hosts().size(), 0);
    EXPECT_FALSE(store.isModified());

    int announced = 0;
    QObject::connect(&store, &HostStore::rowsAboutToBeLoaded, [&] { ++announced; });
    EXPECT_EQ(store.loadBackup(load.setAsidePath), std::nullopt) << "the damaged file itself does not load";
    EXPECT_EQ(store.hosts().size(), 0);
    EXPECT_EQ(store.loadBackup(load.backups.front()), 2);
    EXPECT_EQ(announced, 1);
    ASSERT_EQ(store.hosts().size(), 2);
    EXPECT_EQ(store.hosts().entry(1).address, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(store.hosts().entry(1).status, HostStatus::Checking);
    EXPECT_TRUE(store.isModified());
    EXPECT_TRUE(store.save().ok());
    EXPECT_EQ(rowsIn(m_path), 2);

    // A file that fails to read for another reason offers nothing.
    writeFile(m_path, QByteArrayLiteral("[配置信息]\r\n主机参数=zz\r\n"));
    ConnectionSettings other;
    HostStore again(other, here());
    const HostStoreLoad unreadable = again.load();
    EXPECT_EQ(unreadable.result, Loaded::SetAside);
    EXPECT_FALSE(unreadable.damaged);
    EXPECT_TRUE(unreadable.backups.isEmpty());
}

// The early read at start-up is taken only while the file still holds the bytes it parsed: a copy that ended between
// the early read and this copy's claim may have saved over the file, and its hosts must not be lost.
TEST_F(HostStoreTest, AnEarlyReadIsTakenOnlyWhileTheFileStillHoldsIt) {
    const QList<HostEntry> two = threeHosts().mid(0, 2);
    struct Case {
        const char* name;
        std::function<void()> changeAfterRead;
        bool taken;
    };
    const Case cases[] = {
        {"unchanged", [] {}, true},
        {"saved over", [&] { writeDb(m_path, two); }, false},
        {"saved over, other settings", [&] { writeDb(m_path, threeHosts(), QStringLiteral("p")); }, false},
        {"removed", [&] { QFile::remove(m_path); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeDb(m_path, threeHosts());
        RemoteDbPreread early(m_path, ConnectionSettings{});
        early.wait();
        c.changeAfterRead();
        HostList hosts;
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        const std::optional<RemoteDbLoadResult> took = early.take(m_path, hosts, settings);
        ASSERT_EQ(took.has_value(), c.taken);
        if (took) {
            EXPECT_EQ(took->status, RemoteDbLoadResult::Status::Loaded);
            ASSERT_EQ(hosts.size(), 3);
            EXPECT_EQ(hosts.at(1).userName, threeHosts()[1].userName);
            EXPECT_FALSE(early.take(m_path, hosts, settings)) << "taken twice";
        } else {
            EXPECT_TRUE(hosts.isEmpty());
        }
    }

    // Other settings to start from, or another file, are not what was parsed.
    writeDb(m_path, threeHosts());
    RemoteDbPreread early(m_path, ConnectionSettings{});
    HostList hosts;
    ConnectionSettings settings;
    applySettingsDefaults(settings);
    EXPECT_FALSE(early.take(m_dir.filePath(QStringLiteral("Other.db")), hosts, settings));
    settings.screenMode = QStringLiteral("2");
    EXPECT_FALSE(early.take(m_path, hosts, settings));
}

// The store's load takes a current early read, and reads the file itself when the early read is out of date.
TEST_F(HostStoreTest, TheLoadReadsTheFileWhenTheEarlyReadIsOutOfDate) {
    for (const bool savedOver : {false, true}) {
        SCOPED_TRACE(savedOver ? "saved over" : "unchanged");
        writeDb(m_path, threeHosts(), QStringLiteral("old"));
        auto early = std::make_shared<RemoteDbPreread>(m_path, m_settings);
        early->wait();
        if (savedOver) {
            writeDb(m_path, threeHosts().mid(2), QStringLiteral("new"));
        }
        ConnectionSettings settings;
        HostStore store(settings, here());
        store.usePreread(early);
        std::optional<HostStoreLoad> read;
        store.startLoad([&](const HostStoreLoad& load) { read = load; });
        waitForLoadReport(read);
        EXPECT_FALSE(store.appendLoadedRows(100));
        ASSERT_EQ(store.hosts().size(), savedOver ? 1 : 3);
        EXPECT_EQ(store.hosts().entry(0).address, threeHosts()[savedOver ? 2 : 0].address);
        EXPECT_EQ(settings.startupPassword, savedOver ? QStringLiteral("new") : QStringLiteral("old"));
    }
}
