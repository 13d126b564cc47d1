#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace hostrune {

// Who holds a Remote.db.lock, as the lock file says. QLockFile writes the process id, the program's name, the
// machine's host name and (since Qt 5.10) the machine's and the boot's ids, one a line; older files stop after the
// host name. The time is the lock file's own: it is written once, when the lock is taken.
struct LockHolder {
    bool known = false;     // the file could be read and names a process
    qint64 pid = 0;
    QString program;
    QString host;           // may be empty (a system that names no host)
    QByteArray machineId;   // empty in files from before Qt 5.10
    QDateTime since;        // when the lock was taken; invalid when the file is gone
};
// Reads the lock file at `path` without waiting on it (it may be anything, on any file system).
LockHolder readLockHolder(const QString& path);
// True when the holder is this machine: the machine id decides when both sides know one, else the host name.
bool isThisMachine(const LockHolder& holder);

// One running copy per Remote.db: two copies would each save their own list at exit, and the last one would
// silently undo what the other saved. A lock file beside Remote.db marks the running copy (a lock left by a copy
// that crashed on this machine is taken over: its process is gone); a local server of the user's own lets a later
// start bring the running copy's window to the front instead of starting a second one.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Claimed,       // this copy holds the file (or the folder takes no lock file at all) and may run
        HeldHere,      // a running copy on this machine holds it: wake it
        HeldElsewhere, // the lock names another machine, or cannot be read: ask before taking it over
        NotAFile,      // something other than a file stands where the lock file goes: it is never opened
    };

    explicit SingleInstance(const QString& remoteDbPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    // After HeldElsewhere: removes the other machine's lock and takes the file. True when this copy holds it now.
    bool takeOver();
    // Asks the copy that holds the file to show its window; true when it was reached. Nothing is sent to a
    // server that is not this user's; problem() then says why.
    bool wakeRunningCopy();

    // A later start may also ask this copy to connect to one of its hosts ("hostrune --connect <address>").
    enum class ConnectAnswer {
        Started,     // the copy has the host and starts the connection
        NoSuchHost,  // the copy holds no host with that address
        NotReady,    // the copy is still asking for the start-up password
        Unreachable, // no copy answered
    };
    // How this copy answers such a request; without a handler it answers NotReady.
    void setConnectHandler(std::function<ConnectAnswer(const QString& address)> handler) {
        m_connectHandler = std::move(handler);
    }
    ConnectAnswer askRunningCopyToConnect(const QString& address);

    QString lockFilePath() const { return m_lockPath; }
    // The lock's holder as last read by claim() (HeldHere, HeldElsewhere).
    const LockHolder& holder() const { return m_holder; }
    // Why the local server could not be used, for the user; empty when nothing stood in the way.
    QString problem() const { return m_problem; }
    // The local server's name without its folder: "hostrune-" and a hash of the file's path and the user's name.
    static QString serverBaseName(const QString& remoteDbPath);

signals:
    // A later start for the same file asked this copy to come to the front.
    void wakeRequested();

private:
    void listen();
    // The server's full name; empty (and m_problem set) when the user's private folder cannot be had.
    QString serverName();
    // Sends one request line to the copy that holds the file; with `reply` it also waits for its one-line answer.
    bool sendToRunningCopy(const QByteArray& request, QByteArray* reply);

    QString m_lockPath;
    QString m_baseName;
    QLockFile m_lock;
    LockHolder m_holder;
    QString m_problem;
    QLocalServer* m_server = nullptr;
    std::function<ConnectAnswer(const QString&)> m_connectHandler;
};

} // namespace hostrune
