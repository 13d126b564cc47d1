#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace hostrune {

// One running copy per Remote.db: two copies would each save their own list at exit, and the last one would
// silently undo what the other saved. A lock file beside Remote.db marks the running copy (a lock left by a copy
// that crashed is taken over: its process is gone); a local server named after the file lets a later start
// bring the running copy's window to the front instead of starting a second one.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& remoteDbPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy may run on the file: it holds the lock (or the folder takes no lock file at all) and
    // listens for later starts. False when another running copy holds it.
    bool claim();
    // Asks the copy that holds the file to show its window; true when it was reached.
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

signals:
    // A later start for the same file asked this copy to come to the front.
    void wakeRequested();

private:
    void listen();
    // Sends one request line to the copy that holds the file; with `reply` it also waits for its one-line answer.
    bool sendToRunningCopy(const QByteArray& request, QByteArray* reply);

    QString m_lockPath;
    QString m_serverName;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    std::function<ConnectAnswer(const QString&)> m_connectHandler;
};

} // namespace hostrune
