#pragma once

#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/RemoteDb.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace hostrune {

// Reads and parses Remote.db on a thread of its own from the moment its place is known, while the window is still
// being built; the store's load then takes the result instead of reading the file again. It only ever reads: a file
// that does not load, a link planted by another user or a file too large to be worth it is left to the load, which
// sets such files aside. The program may not own the file yet when this starts (another copy can still save over
// it), so the load takes the result only if the file still holds the very bytes that were parsed.
class RemoteDbPreread {
public:
    // Files above this size are left to the load, which shows its progress: a start that ends early (the file is in
    // use by a running copy) waits for this thread, and a very large parse could then hold it for seconds.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    // `settings` are the run's settings before the load; like the load, the parse starts from them with the defaults
    // applied, and the load takes the result only if it starts from the same.
    RemoteDbPreread(const QString& path, const ConnectionSettings& settings);
    ~RemoteDbPreread();
    RemoteDbPreread(const RemoteDbPreread&) = delete;
    RemoteDbPreread& operator=(const RemoteDbPreread&) = delete;

    // The program owns the file from now on: the thread checks at once, while the window is still being built, that
    // the file holds the bytes it parsed. (take checks if this was never called.)
    void fileClaimed();
    // Waits until the file is read and parsed.
    void wait();
    // Waits for the check. Then, if the file at `path` still held the bytes parsed and the load starts from the same
    // settings: moves the parsed hosts into `hosts` and the read settings into `settings`, and returns what the load
    // would have said. Otherwise nothing is touched and the caller loads the file itself. Only one call takes the
    // result.
    std::optional<RemoteDbLoadResult> take(const QString& path, HostList& hosts, ConnectionSettings& settings);

private:
    void run();
    bool parse();
    bool fileStillHoldsParsedBytes() const;

    const QString m_path;
    const ConnectionSettings m_startSettings;
    // Written by the thread before it says so under the lock; read afterwards.
    QByteArray m_bytes;
    RemoteDbLoadResult m_loaded;
    HostList m_hosts;
    ConnectionSettings m_settings;
    bool m_taken = false;

    std::mutex m_mutex;
    std::condition_variable m_stepDone;
    bool m_claimed = false;   // the program owns the file, or no longer waits for this
    bool m_parsed = false;    // the parse is over (m_usable says how it went)
    bool m_checked = false;   // the check after the claim is over
    bool m_usable = false;    // parsed, and after the check: the file still holds what was parsed
    std::thread m_thread;
};

} // namespace hostrune
