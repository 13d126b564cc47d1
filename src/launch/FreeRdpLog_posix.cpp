#include "launch/FreeRdpLog.h"

#include "services/SystemErrorText.h"
#include "services/platform/PosixFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostrune {

namespace {

const QString kPrefix = QStringLiteral("freerdp-");
const QString kSuffix = QStringLiteral(".log");

// Makes each missing folder of `path` with mode 0700, as the folders of the XDG base directories are made.
bool makeFolders(const QString& path, QString& error) {
    QString made;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        made += u'/' + part;
        if (::mkdir(QFile::encodeName(made).constData(), 0700) != 0 && errno != EEXIST) {
            error = QCoreApplication::translate("FreeRdpLog", "无法创建 %1：%2")
                        .arg(made, QString::fromStdString(systemErrorText(errno)));
            return false;
        }
    }
    return true;
}

} // namespace

FreeRdpLog::~FreeRdpLog() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

QString FreeRdpLog::folder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory rules say a relative path is to be ignored.
    const QString base = state.startsWith(u'/') ? state : QDir::homePath() + u"/.local/state"_qs;
    return QDir::cleanPath(base) + u"/Hostrune"_qs;
}

bool FreeRdpLog::open(QString& error) {
    const QString dir = folder();
    if (!makeFolders(QFileInfo(dir).path(), error)) {
        return false;
    }
    std::string reason;
    if (!platform::ensurePrivateFolder(QFile::encodeName(dir).toStdString(), reason,
                                       platform::FolderModeRepair::Tighten)) {
        error = QString::fromStdString(reason);
        return false;
    }

    // The names begin with the time, so they sort from oldest to newest; this connection's file makes the last.
    QStringList older = QDir(dir).entryList({kPrefix + u'*' + kSuffix}, QDir::Files | QDir::System, QDir::Name);
    for (qsizetype i = 0; i + kConnectionsKept - 1 < older.size(); ++i) {
        ::unlink(QFile::encodeName(dir + u'/' + older[i]).constData());
    }

    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss-zzz"_qs);
    m_path = dir + u'/' + kPrefix + stamp + u'-' + QString::number(::getpid()) + kSuffix;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        error = QCoreApplication::translate("FreeRdpLog", "无法创建 %1：%2")
                    .arg(m_path, QString::fromStdString(systemErrorText(errno)));
        return false;
    }
    return true;
}

void FreeRdpLog::writeRaw(QByteArrayView bytes) {
    if (m_fd >= 0 && !platform::writeFully(m_fd, bytes.data(), std::size_t(bytes.size()))) {
        // A full disk or the like: the connection goes on without its log.
        ::close(m_fd);
        m_fd = -1;
    }
}

void FreeRdpLog::write(QByteArrayView bytes) {
    if (m_cut || bytes.isEmpty()) {
        return;
    }
    const qsizetype room = kBytesPerConnection - m_written;
    if (bytes.size() <= room) {
        writeRaw(bytes);
        m_written += bytes.size();
        return;
    }
    writeRaw(bytes.first(room));
    m_written = kBytesPerConnection;
    m_cut = true;
    writeRaw("\n[Hostrune: the rest of FreeRDP's messages is left out; each connection keeps at most " +
             QByteArray::number(kBytesPerConnection / 1024) + " KiB]\n");
}

void FreeRdpLog::note(const QString& line) {
    writeRaw("[Hostrune " + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "] " + line.toUtf8() + '\n');
}

} // namespace hostrune
