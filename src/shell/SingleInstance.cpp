#include "shell/SingleInstance.h"

#include "services/FileIo.h"
#include "services/LocalServers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

namespace hostrune {

namespace {

const QByteArray kWakeMessage = QByteArrayLiteral("show\n");
// "connect <address>\n", answered by one of the words below and a line break.
const QByteArray kConnectPrefix = QByteArrayLiteral("connect ");
const QByteArray kStartedAnswer = QByteArrayLiteral("started");
const QByteArray kNoSuchHostAnswer = QByteArrayLiteral("none");
const QByteArray kNotReadyAnswer = QByteArrayLiteral("not-ready");

QByteArray lockLine(const QList<QByteArray>& lines, int index) {
    QByteArray line = lines.value(index);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

} // namespace

LockHolder readLockHolder(const QString& path) {
    LockHolder holder;
    const QFileInfo info(path);
    if (info.exists()) {
        holder.since = info.lastModified();
    }
    // Never QLockFile::getLockInfo here: it opens whatever stands there and would wait on a pipe for ever.
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes) {
        return holder;
    }
    const QList<QByteArray> lines = bytes->split('\n');
    bool ok = false;
    holder.pid = lockLine(lines, 0).toLongLong(&ok);
    holder.known = ok && holder.pid > 0;
    holder.program = QString::fromUtf8(lockLine(lines, 1));
    holder.host = QString::fromUtf8(lockLine(lines, 2));
    holder.machineId = lockLine(lines, 3);
    return holder;
}

bool isThisMachine(const LockHolder& holder) {
    // The rule QLockFile itself follows when it decides whether the holder's process can be looked for here.
    const QByteArray ownId = QSysInfo::machineUniqueId();
    if (!holder.machineId.isEmpty() && !ownId.isEmpty()) {
        return holder.machineId == ownId;
    }
    return holder.host.isEmpty() || holder.host == QSysInfo::machineHostName();
}

// The same file reached through different spellings (links, "..") gets the same name; the user's name keeps two
// users of one shared file apart where names are shared (Windows pipes).
QString SingleInstance::serverBaseName(const QString& remoteDbPath) {
    const QFileInfo info(remoteDbPath);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString file = (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
    QByteArray key = file.toUtf8();
    key += '\0';
    key += qgetenv("USER").isEmpty() ? qgetenv("USERNAME") : qgetenv("USER");
    return QStringLiteral("hostrune-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstance::SingleInstance(const QString& remoteDbPath, QObject* parent)
    : QObject(parent), m_lockPath(remoteDbPath + QStringLiteral(".lock")), m_baseName(serverBaseName(remoteDbPath)),
      m_lock(m_lockPath) {
    // A copy may run for weeks: only a lock whose process is gone counts as stale, never an old one.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
    m_problem.clear();
    // QLockFile reads an existing lock file to see whether its process still runs; a pipe there would hold it.
    const QFileInfo lockInfo(m_lockPath);
    if ((lockInfo.exists() || lockInfo.isSymLink()) && !lockInfo.isFile()) {
        return Claim::NotAFile;
    }
    // A lock file that names no process may be one that a copy starting this very moment has not yet written.
    const QDeadlineTimer settle(1000);
    for (;;) {
        if (m_lock.tryLock(0) || m_lock.error() != QLockFile::LockFailedError) {
            // A folder that takes no lock file (read-only, full) must not keep the user from their hosts.
            listen();
            return Claim::Claimed;
        }
        m_holder = readLockHolder(m_lockPath);
        if (m_holder.known) {
            return isThisMachine(m_holder) ? Claim::HeldHere : Claim::HeldElsewhere;
        }
        if (settle.hasExpired()) {
            return Claim::HeldElsewhere;
        }
        QThread::msleep(100);
    }
}

bool SingleInstance::takeOver() {
    // The file may be gone already (the other copy ended meanwhile); the new lock decides either way.
    m_lock.removeStaleLockFile();
    if (!m_lock.tryLock(0)) {
        return false;
    }
    listen();
    return true;
}

QString SingleInstance::serverName() {
    QString reason;
    const QString name = privateLocalServerName(m_baseName, reason);
    if (name.isEmpty()) {
        m_problem = reason;
    }
    return name;
}

void SingleInstance::listen() {
    const QString name = serverName();
    if (name.isEmpty()) {
        return;
    }
    QString reason;
    if (!isOwnSocketOrNothing(name, reason)) {
        m_problem = reason;
        return;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by a crashed copy would block the name; this copy holds the file now.
    if (m_lock.isLocked()) {
        QLocalServer::removeServer(name);
    }
    if (!m_server->listen(name)) {
        // Without a lock file another copy may be listening there: that is no one else's doing.
        if (m_lock.isLocked()) {
            m_problem = name + QCoreApplication::translate("SingleInstance", "：") + m_server->errorString();
        }
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            QString why;
            // Only this user's own starts may bring the window forward.
            if (!peerIsThisUser(socket->socketDescriptor(), why)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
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
    m_problem.clear();
    const QString name = serverName();
    if (name.isEmpty()) {
        return false;
    }
    // The running copy may be busy for a moment (saving, a dialog opening); give it a few seconds.
    const QDeadlineTimer deadline(3000);
    const auto remaining = [&deadline] { return int(qMax<qint64>(1, deadline.remainingTime())); };
    while (!deadline.hasExpired()) {
        QString reason;
        // Never a link, never someone else's socket: what is sent there would go to them.
        if (!isOwnSocketOrNothing(name, reason)) {
            m_problem = reason;
            return false;
        }
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(remaining())) {
            if (!peerIsThisUser(socket.socketDescriptor(), reason)) {
                m_problem = name + QCoreApplication::translate("SingleInstance", "：") + reason;
                socket.abort();
                return false;
            }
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
