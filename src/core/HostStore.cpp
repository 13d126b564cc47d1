#include "core/HostStore.h"

#include "core/RemoteDb.h"
#include "core/RemoteDbPreread.h"
#include "services/FileIo.h"
#include "services/Paths.h"
#include "services/ProcessSetup.h"
#include "services/TextRules.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace hostrune {

namespace {

// No two saves write a Remote.db (and turn its backups) at once, whichever store or thread they come from.
QMutex& fileWriteLock() {
    static QMutex lock;
    return lock;
}

std::function<void()>& workerGate() {
    static std::function<void()> gate;
    return gate;
}

// Loaded hosts wait for their first check.
void markChecking(HostList& rows) {
    for (int row = 0; row < rows.size(); ++row) {
        rows.find(row)->status = HostStatus::Checking;
        rows.setStatus(row, HostStatus::Checking);
    }
}

} // namespace

HostStore::HostStore(ConnectionSettings& settings, const RemoteDbLocation& location, QObject* parent)
    : QObject(parent), m_settings(settings), m_location(location), m_savedSettings(settings) {
    m_worker.setMaxThreadCount(1);
}

HostStore::~HostStore() {
    // What is still being written is finished; its report has nobody left to tell.
    m_worker.waitForDone();
}

void HostStore::setWorkerGate(std::function<void()> gate) {
    workerGate() = std::move(gate);
}

HostStoreLoad HostStore::load() {
    applySettingsDefaults(m_settings);
    HostList stored;
    const RemoteDbLoadResult loaded = loadRemoteDb(m_location.loadPath, stored, m_settings);
    appendLoaded(stored, stored.size());
    const HostStoreLoad outcome = describeLoad(loaded);
    markSaved(m_generation, m_settings);
    releaseFreedMemory();
    return outcome;
}

HostStoreLoad HostStore::describeLoad(const RemoteDbLoadResult& loaded) {
    HostStoreLoad outcome;
    outcome.loadPath = m_location.loadPath;
    outcome.savePath = m_location.savePath;
    outcome.hostCount = loaded.hostCount;
    switch (loaded.status) {
    case RemoteDbLoadResult::Status::Missing:
        outcome.result = HostStoreLoad::Result::Absent;
        break;
    case RemoteDbLoadResult::Status::Loaded:
        outcome.result = HostStoreLoad::Result::Loaded;
        outcome.savesGoElsewhere = m_location.savedElsewhere;
        break;
    case RemoteDbLoadResult::Status::Unreadable:
        outcome.result = loaded.setAsidePath.isEmpty() ? HostStoreLoad::Result::Stuck : HostStoreLoad::Result::SetAside;
        outcome.setAsidePath = loaded.setAsidePath;
        outcome.foreignLinkOwner = loaded.foreignLinkOwner;
        outcome.damaged = loaded.damaged;
        if (loaded.damaged) {
            for (const QString& backup : remoteDbBackupPaths(m_location.loadPath)) {
                if (QFileInfo(backup).isFile()) {
                    outcome.backups << backup;
                }
            }
        }
        // Saves elsewhere cannot replace it; only a save over it must wait.
        outcome.blocksSaves =
            outcome.result == HostStoreLoad::Result::Stuck && m_location.loadPath == m_location.savePath;
        break;
    }
    m_blocked = outcome.blocksSaves;
    return outcome;
}

void HostStore::appendLoaded(HostList& rows, int count) {
    if (count <= 0) {
        return;
    }
    const int first = m_hosts.size();
    emit rowsAboutToBeLoaded(first, first + count - 1);
    m_hosts.appendTaken(rows, count);
    emit rowsLoaded();
}

void HostStore::startLoad(std::function<void(const HostStoreLoad&)> read) {
    m_loading = true;
    struct FileRead {
        RemoteDbLoadResult loaded;
        HostList rows;
        ConnectionSettings settings;
    };
    auto fileRead = std::make_shared<FileRead>();
    fileRead->settings = m_settings;
    applySettingsDefaults(fileRead->settings);
    const QString path = m_location.loadPath;
    std::shared_ptr<RemoteDbPreread> preread = std::move(m_preread);
    m_worker.start([this, fileRead, path, preread, read = std::move(read)] {
        if (const std::function<void()>& gate = workerGate()) {
            gate();
        }
        const std::optional<RemoteDbLoadResult> early =
            preread ? preread->take(path, fileRead->rows, fileRead->settings) : std::nullopt;
        fileRead->loaded = early ? *early : loadRemoteDb(path, fileRead->rows, fileRead->settings);
        markChecking(fileRead->rows);
        releaseFreedMemory();
        QMetaObject::invokeMethod(
            this,
            [this, fileRead, read] {
                m_settings = fileRead->settings;
                m_waitingRows = std::move(fileRead->rows);
                m_hosts.reserve(m_hosts.size() + m_waitingRows.size());
                const HostStoreLoad outcome = describeLoad(fileRead->loaded);
                if (m_waitingRows.isEmpty()) {
                    appendLoadedRows(0);
                }
                read(outcome);
            },
            Qt::QueuedConnection);
    });
}

bool HostStore::appendLoadedRows(int maxRows) {
    if (!m_loading) {
        return false;
    }
    appendLoaded(m_waitingRows, qMin(qMax(0, maxRows), m_waitingRows.size()));
    if (!m_waitingRows.isEmpty()) {
        return true;
    }
    // Its blocks all moved to the host list.
    m_waitingRows = {};
    m_loading = false;
    markSaved(m_generation, m_settings);
    emit loadFinished();
    return false;
}

std::optional<int> HostStore::loadBackup(const QString& path) {
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    HostList stored;
    ConnectionSettings settings = m_settings;
    applySettingsDefaults(settings);
    const RemoteDbLoadResult loaded = loadRemoteDbFromBytes(*bytes, stored, settings);
    if (loaded.status != RemoteDbLoadResult::Status::Loaded) {
        return std::nullopt;
    }
    m_settings = settings;
    markChecking(stored);
    appendLoaded(stored, stored.size());
    markModified();
    return loaded.hostCount;
}

bool HostStore::isModified() const {
    return m_generation != m_savedGeneration || m_settings != m_savedSettings;
}

void HostStore::markModified() {
    ++m_generation;
}

void HostStore::markSaved(quint64 generation, const ConnectionSettings& settings) {
    m_savedGeneration = generation;
    m_savedSettings = settings;
}

bool HostStore::refuses(const QString& path) const {
    return m_loading || (m_blocked && path == m_location.savePath);
}

HostStoreSave HostStore::refusedSave(const QString& path) const {
    HostStoreSave refused;
    refused.result = HostStoreSave::Result::Refused;
    refused.path = path;
    return refused;
}

HostStoreSnapshot HostStore::snapshot(const QString& path) const {
    return HostStoreSnapshot{path, m_hosts, m_settings, m_generation};
}

HostStoreSave HostStore::write(const HostStoreSnapshot& snapshot) {
    QMutexLocker locker(&fileWriteLock());
    const RemoteDbSaveResult written = saveRemoteDb(snapshot.path, snapshot.hosts, snapshot.settings);
    HostStoreSave saved;
    saved.result = written.ok ? HostStoreSave::Result::Saved : HostStoreSave::Result::Failed;
    saved.path = written.path;
    saved.error = written.error;
    if (saved.ok()) {
        for (const HostEntry& entry : snapshot.hosts) {
            saved.hostCount += isBlankField(entry.address) ? 0 : 1;
        }
    }
    return saved;
}

void HostStore::noteWritten(const HostStoreSnapshot& snapshot, const HostStoreSave& saved) {
    // Only the file the next start reads counts; edits made while the snapshot was written stay unsaved.
    if (saved.ok() && snapshot.path == m_location.savePath) {
        markSaved(snapshot.generation, snapshot.settings);
    }
}

void HostStore::startWrite(HostStoreSnapshot taken, std::function<void(const HostStoreSave&)> done) {
    ++m_savesInFlight;
    m_worker.start([this, taken = std::move(taken), done = std::move(done)]() mutable {
        if (const std::function<void()>& gate = workerGate()) {
            gate();
        }
        Written written{std::move(taken), {}, std::move(done)};
        written.saved = write(written.snapshot);
        // The rows are let go here, off the window's thread, where nothing else holds them any more.
        written.snapshot.hosts = HostList();
        {
            QMutexLocker locker(&m_writtenLock);
            m_written.append(std::move(written));
        }
        QMetaObject::invokeMethod(this, &HostStore::reportWritten, Qt::QueuedConnection);
    });
}

void HostStore::reportWritten() {
    QList<Written> written;
    {
        QMutexLocker locker(&m_writtenLock);
        written.swap(m_written);
    }
    for (const Written& one : written) {
        noteWritten(one.snapshot, one.saved);
        --m_savesInFlight;
        if (one.done) {
            one.done(one.saved);
        }
        emit saveWritten();
    }
}

void HostStore::waitForSaves() {
    m_worker.waitForDone();
    reportWritten();
}

void HostStore::saveInBackground(std::function<void(const HostStoreSave&)> done) {
    const QString path = m_location.savePath;
    if (refuses(path)) {
        if (done) {
            done(refusedSave(path));
        }
        return;
    }
    startWrite(snapshot(path), std::move(done));
}

HostStoreSave HostStore::saveTo(const QString& path) {
    if (refuses(path)) {
        return refusedSave(path);
    }
    if (!m_saveWaiter) {
        // Saves asked earlier land first: an older list never replaces this one.
        waitForSaves();
        const HostStoreSnapshot taken = snapshot(path);
        const HostStoreSave saved = write(taken);
        noteWritten(taken, saved);
        return saved;
    }
    auto outcome = std::make_shared<std::optional<HostStoreSave>>();
    startWrite(snapshot(path), [outcome](const HostStoreSave& saved) { *outcome = saved; });
    m_saveWaiter([outcome] { return outcome->has_value(); });
    // A waiter whose event loop was ended early (the program is ending) leaves the rest of the wait to this.
    if (!outcome->has_value()) {
        waitForSaves();
    }
    return **outcome;
}

HostStoreSave HostStore::save() {
    return saveTo(m_location.savePath);
}

HostStoreSave HostStore::saveAtExit() {
    const HostStoreSave saved = save();
    m_endSettled = m_endSettled || saved.ok();
    return saved;
}

HostStoreSave HostStore::saveElsewhere(const QString& path) {
    const HostStoreSave saved = saveTo(path);
    m_endSettled = m_endSettled || saved.ok();
    return saved;
}

void HostStore::leaveUnsaved() {
    m_endSettled = true;
}

std::optional<HostStoreSave> HostStore::saveAtEnd() {
    if (m_endSettled) {
        return std::nullopt;
    }
    m_endSettled = true;
    // A list still loading is only part of the file's; the file as it stands keeps all of them.
    if (m_loading) {
        return std::nullopt;
    }
    return save();
}

QString HostStore::elsewhereSuggestion() {
    return desktopFolder() + QStringLiteral("Remote.db");
}

} // namespace hostrune
