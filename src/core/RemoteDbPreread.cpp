#include "core/RemoteDbPreread.h"

#include "services/FileIo.h"

#include <QFileInfo>

namespace hostrune {

namespace {

ConnectionSettings withDefaults(ConnectionSettings settings) {
    applySettingsDefaults(settings);
    return settings;
}

} // namespace

RemoteDbPreread::RemoteDbPreread(const QString& path, const ConnectionSettings& settings)
    : m_path(path), m_startSettings(withDefaults(settings)), m_thread([this] { run(); }) {}

RemoteDbPreread::~RemoteDbPreread() {
    fileClaimed();
    m_thread.join();
}

void RemoteDbPreread::fileClaimed() {
    const std::lock_guard lock(m_mutex);
    m_claimed = true;
    m_stepDone.notify_all();
}

void RemoteDbPreread::wait() {
    std::unique_lock lock(m_mutex);
    m_stepDone.wait(lock, [this] { return m_parsed; });
}

void RemoteDbPreread::run() {
    const bool parsed = parse();
    std::unique_lock lock(m_mutex);
    m_parsed = true;
    m_usable = parsed;
    m_stepDone.notify_all();
    m_stepDone.wait(lock, [this] { return m_claimed; });
    if (m_usable) {
        lock.unlock();
        const bool held = fileStillHoldsParsedBytes();
        lock.lock();
        m_usable = held;
    }
    m_checked = true;
    m_stepDone.notify_all();
}

bool RemoteDbPreread::parse() {
    if (foreignLinkOwner(m_path)) {
        return false;
    }
    const QFileInfo info(m_path);
    if (!info.isFile() || info.size() > kMaxBytes) {
        return false;
    }
    std::optional<QByteArray> bytes = readWholeFile(m_path);
    if (!bytes) {
        return false;
    }
    m_settings = m_startSettings;
    m_loaded = loadRemoteDbFromBytes(*bytes, m_hosts, m_settings);
    if (m_loaded.status != RemoteDbLoadResult::Status::Loaded) {
        m_hosts.clear();
        return false;
    }
    m_bytes = std::move(*bytes);
    return true;
}

// Read again once the program owns the file: a copy that ended meanwhile may have saved over it.
bool RemoteDbPreread::fileStillHoldsParsedBytes() const {
    if (foreignLinkOwner(m_path)) {
        return false;
    }
    const std::optional<QByteArray> now = readWholeFile(m_path);
    return now && *now == m_bytes;
}

std::optional<RemoteDbLoadResult> RemoteDbPreread::take(const QString& path, HostList& hosts,
                                                        ConnectionSettings& settings) {
    fileClaimed();
    std::unique_lock lock(m_mutex);
    m_stepDone.wait(lock, [this] { return m_checked; });
    if (!m_usable || m_taken || path != m_path || settings != m_startSettings) {
        return std::nullopt;
    }
    m_taken = true;
    m_bytes = QByteArray();
    hosts = std::move(m_hosts);
    settings = m_settings;
    return m_loaded;
}

} // namespace hostrune
