#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace hostrune {

namespace {

const QByteArray kWakeMessage = QByteArrayLiteral("show\n");
// "connect <address>\n", answered by one of the words below and a line break.
const QByteArray kConnectPrefix = QByteArrayLiteral("connect ");
const QByteArray kStartedAnswer = QByteArrayLiteral("started");
const QByteArray kNoSuchHostAnswer = QByteArrayLiteral("none");
const QByteArray kNotReadyAnswer = QByteArrayLiteral("not-ready");

// The same file reached through different spellings (links, "..") gets the same name; the user's name keeps two
// users of one shared file apart, since each may only reach their own copy.
QString serverNameFor(const QString& remoteDbPath) {
    const QFileInfo info(remoteDbPath);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString file = (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
    QByteArray key = file.toUtf8();
    key += '\0';
    key += qgetenv("USER").isEmpty() ? qgetenv("USERNAME") : qgetenv("USER");
    return QStringLiteral("hostrune-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

} // namespace

SingleInstance::SingleInstance(const QString& remoteDbPath, QObject* parent)
    : QObject(parent), m_lockPath(remoteDbPath + QStringLiteral(".lock")), m_serverName(serverNameFor(remoteDbPath)),
      m_lock(m_lockPath) {
    // A copy may run for weeks: only a lock whose process is gone counts as stale, never an old one.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError) {
            return false;
        }
        // A folder that takes no lock file (read-only, full) must not keep the user from their hosts.
    }
    listen();
    return true;
}

void SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by a crashed copy would block the name; this copy holds the file now.
    if (m_lock.isLocked()) {
        QLocalServer::removeServer(m_serverName);
    }
    if (!m_server->listen(m_serverName)) {
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    return; // the rest of the line is still on its way
                }
                const QByteArray line = socket->readLine();
                if (line == kWakeMessage) {
                    emit wakeRequested();
                } else if (line.startsWith(kConnectPrefix) && line.endsWith('\n')) {
                    const QString address = QString::fromUtf8(line.sliced(kConnectPrefix.size()).chopped(1));
                    const ConnectAnswer answer = m_connectHandler ? m_connectHandler(address) : ConnectAnswer::NotReady;
                    socket->write((answer == ConnectAnswer::Started      ? kStartedAnswer
                                   : answer == ConnectAnswer::NoSuchHost ? kNoSuchHostAnswer
                                                                         : kNotReadyAnswer) +
                                  '\n');
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::wakeRunningCopy() {
    return sendToRunningCopy(kWakeMessage, nullptr);
}

SingleInstance::ConnectAnswer SingleInstance::askRunningCopyToConnect(const QString& address) {
    QByteArray reply;
    if (!sendToRunningCopy(kConnectPrefix + address.toUtf8() + '\n', &reply)) {
        return ConnectAnswer::Unreachable;
    }
    reply = reply.trimmed();
    if (reply == kStartedAnswer) {
        return ConnectAnswer::Started;
    }
    if (reply == kNoSuchHostAnswer) {
        return ConnectAnswer::NoSuchHost;
    }
    return reply == kNotReadyAnswer ? ConnectAnswer::NotReady : ConnectAnswer::Unreachable;
}

bool SingleInstance::sendToRunningCopy(const QByteArray& request, QByteArray* reply) {
    // The running copy may be busy for a moment (saving, a dialog opening); give it a few seconds.
    const QDeadlineTimer deadline(3000);
    const auto remaining = [&deadline] { return int(qMax<qint64>(1, deadline.remainingTime())); };
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(remaining())) {
            socket.write(request);
            bool sent = socket.waitForBytesWritten(remaining());
            if (sent && reply) {
                while (!socket.canReadLine() && socket.waitForReadyRead(remaining())) {
                }
                sent = socket.canReadLine();
                *reply = socket.readLine();
            }
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace hostrune
