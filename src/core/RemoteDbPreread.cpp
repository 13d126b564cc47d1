#include "core/RemoteDbPreread.h"

#include "services/FileIo.h"

#include <QFileInfo>

namespace hostrune {

namespace {

bool sameSettings(const ConnectionSettings& a, const ConnectionSettings& b) {
    return a.screenMode == b.screenMode && a.desktopWidth == b.desktopWidth && a.desktopHeight == b.desktopHeight &&
           a.colorDepth == b.colorDepth && a.keyboardHook == b.keyboardHook &&
           a.drivesToRedirect == b.drivesToRedirect && a.audioMode == b.audioMode &&
           a.connectionMode == b.connectionMode && a.startupAuth == b.startupAuth &&
           a.startupPassword == b.startupPassword;
}

} // namespace

namespace {

ConnectionSettings withDefaults(ConnectionSettings settings) {
    applySettingsDefaults(settings);
    return settings;
}

} // namespace

RemoteDbPreread::RemoteDbPreread(const QString& path, const ConnectionSettings& settings)
    : m_path(path), m_startSettings(withDefaults(settings)), m_thread([this] { run(); }) {}

RemoteDbPreread::~RemoteDbPreread() {
    wait();
}

void RemoteDbPreread::wait() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void RemoteDbPreread::run() {
    if (foreignLinkOwner(m_path)) {
        return;
    }
    const QFileInfo info(m_path);
    if (!info.isFile() || info.size() > kMaxBytes) {
        return;
    }
    std::optional<QByteArray> bytes = readWholeFile(m_path);
    if (!bytes) {
        return;
    }
    m_settings = m_startSettings;
    m_loaded = loadRemoteDbFromBytes(*bytes, m_hosts, m_settings);
    if (m_loaded.status != RemoteDbLoadResult::Status::Loaded) {
        m_hosts.clear();
        return;
    }
    m_bytes = std::move(*bytes);
    m_parsed = true;
}

std::optional<RemoteDbLoadResult> RemoteDbPreread::take(const QString& path, HostList& hosts,
                                                        ConnectionSettings& settings) {
    wait();
    if (!m_parsed || path != m_path || !sameSettings(settings, m_startSettings)) {
        return std::nullopt;
    }
    m_parsed = false;
    // Read again now that the program owns the file: a copy that ended meanwhile may have saved over it.
    if (foreignLinkOwner(path)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> now = readWholeFile(path);
    const QByteArray parsedBytes = std::exchange(m_bytes, QByteArray());
    if (!now || *now != parsedBytes) {
        m_hosts.clear();
        return std::nullopt;
    }
    hosts = std::move(m_hosts);
    settings = m_settings;
    return m_loaded;
}

} // namespace hostrune
