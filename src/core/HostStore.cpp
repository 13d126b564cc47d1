#include "core/HostStore.h"

#include "core/RemoteDb.h"
#include "services/FileIo.h"
#include "services/Paths.h"
#include "services/ProcessSetup.h"
#include "services/TextRules.h"

#include <QFileInfo>

namespace hostrune {

namespace {

// The values Remote.db keeps of the settings record (the launch target is never saved).
bool sameSavedSettings(const ConnectionSettings& a, const ConnectionSettings& b) {
    return a.screenMode == b.screenMode && a.desktopWidth == b.desktopWidth && a.desktopHeight == b.desktopHeight &&
           a.colorDepth == b.colorDepth && a.keyboardHook == b.keyboardHook &&
           a.drivesToRedirect == b.drivesToRedirect && a.audioMode == b.audioMode &&
           a.connectionMode == b.connectionMode && a.startupAuth == b.startupAuth &&
           a.startupPassword == b.startupPassword;
}

} // namespace

HostStore::HostStore(ConnectionSettings& settings, const RemoteDbLocation& location, QObject* parent)
    : QObject(parent), m_settings(settings), m_location(location), m_savedSettings(settings) {}

HostStoreLoad HostStore::load() {
    applySettingsDefaults(m_settings);
    HostList stored;
    const RemoteDbLoadResult loaded = loadRemoteDb(m_location.loadPath, stored, m_settings);
    appendLoaded(stored);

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
    markSaved(m_generation, m_settings);
    releaseFreedMemory();
    return outcome;
}

void HostStore::appendLoaded(const HostList& stored) {
    if (stored.isEmpty()) {
        return;
    }
    const int first = m_hosts.size();
    emit rowsAboutToBeLoaded(first, first + stored.size() - 1);
    m_hosts.append(stored.entries());
    emit rowsLoaded();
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
    appendLoaded(stored);
    markModified();
    return loaded.hostCount;
}

bool HostStore::isModified() const {
    return m_generation != m_savedGeneration || !sameSavedSettings(m_settings, m_savedSettings);
}

void HostStore::markModified() {
    ++m_generation;
}

void HostStore::markSaved(quint64 generation, const ConnectionSettings& settings) {
    m_savedGeneration = generation;
    m_savedSettings = settings;
}

bool HostStore::refuses(const QString& path) const {
    return m_blocked && path == m_location.savePath;
}

HostStoreSnapshot HostStore::snapshot(const QString& path) const {
    return HostStoreSnapshot{path, m_hosts, m_settings, m_generation};
}

HostStoreSave HostStore::write(const HostStoreSnapshot& snapshot) {
    const RemoteDbSaveResult written = saveRemoteDb(snapshot.path, snapshot.hosts, snapshot.settings);
    HostStoreSave saved;
    saved.result = written.ok ? HostStoreSave::Result::Saved : HostStoreSave::Result::Failed;
    saved.path = written.path;
    saved.error = written.error;
    if (saved.ok()) {
        for (const HostEntry& entry : snapshot.hosts.entries()) {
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

HostStoreSave HostStore::saveTo(const QString& path) {
    if (refuses(path)) {
        HostStoreSave refused;
        refused.result = HostStoreSave::Result::Refused;
        refused.path = path;
        return refused;
    }
    const HostStoreSnapshot taken = snapshot(path);
    const HostStoreSave saved = write(taken);
    noteWritten(taken, saved);
    return saved;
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
    return save();
}

QString HostStore::elsewhereSuggestion() {
    return desktopFolder() + QStringLiteral("Remote.db");
}

} // namespace hostrune
