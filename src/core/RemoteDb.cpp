#include "core/RemoteDb.h"

#include "core/HostList.h"
#include "core/RemoteDbDocument.h"
#include "core/RemoteDbFileForm.h"
#include "services/FileIo.h"
#include "services/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hostrune {

namespace {

QString timestampedAsideName(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString candidate = base;
    for (int i = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++i) {
        candidate = base + QLatin1Char('-') + QString::number(i);
    }
    return candidate;
}

// The file as it was before this save becomes "Remote.db.bak", the way back from a bad edit or a damaged file; the
// older copies move one place down (".bak2", ".bak3"), so a damage noticed only after a save or two can still be
// undone. A save that changes nothing leaves the copies alone, so that saving twice does not make one equal to the
// file. Failing to keep them does not stop the save: the hosts in memory matter more.
void keepPreviousCopy(const QString& path, const QByteArray& newBytes) {
    const std::optional<QByteArray> previous = readWholeFile(path);
    if (!previous || *previous == newBytes) {
        return;
    }
    const QStringList backups = remoteDbBackupPaths(path);
    for (qsizetype i = backups.size() - 1; i > 0; --i) {
        const QFileInfo older(backups[i - 1]);
        if (older.isFile() && !older.isSymLink()) {
            // Moved, not copied: each copy keeps the owner-only mode it was written with.
            QFile::remove(backups[i]);
            QDir().rename(backups[i - 1], backups[i]);
        }
    }
    writeFileAtomic(backups.front(), *previous, FileAccess::OwnerOnly);
}

// Renames the link itself; QFile::rename would fall back to copying the file it points at.
QString setLinkAside(const QString& path) {
    const QString aside = timestampedAsideName(path);
    return QDir().rename(path, aside) ? aside : QString();
}

} // namespace

std::optional<uint> foreignLinkOwner(const QString& path) {
#if defined(Q_OS_UNIX)
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid != ::geteuid() && st.st_uid != 0) {
        return uint(st.st_uid);
    }
#else
    Q_UNUSED(path);
#endif
    return std::nullopt;
}

QByteArray remoteDbFileBytes(const HostList& hosts, const ConnectionSettings& settings) {
    return remoteDbFileForm(remoteDbXml(hosts, settings));
}

RemoteDbLoadResult loadRemoteDbFromBytes(QByteArrayView fileBytes, HostList& hosts, ConnectionSettings& settings) {
    RemoteDbLoadResult result;
    RemoteDbFileContent content = readRemoteDbFileForm(fileBytes);
    if (content.kind == RemoteDbFileContent::Kind::Blank) {
        return result;
    }
    if (content.kind == RemoteDbFileContent::Kind::Damaged) {
        result.status = RemoteDbLoadResult::Status::Unreadable;
        result.damaged = true;
        return result;
    }
    if (content.kind == RemoteDbFileContent::Kind::Broken ||
        !readRemoteDbXml(content.document, hosts, settings, result.hostCount)) {
        result.status = RemoteDbLoadResult::Status::Unreadable;
        return result;
    }
    result.status = RemoteDbLoadResult::Status::Loaded;
    return result;
}

bool isRemoteDbNotAFile(const QString& path) {
    if (foreignLinkOwner(path)) {
        return false;
    }
    // Looking (stat) never waits; only opening a pipe does.
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

RemoteDbLoadResult loadRemoteDb(const QString& path, HostList& hosts, ConnectionSettings& settings) {
    RemoteDbLoadResult result;
    if (const std::optional<uint> owner = foreignLinkOwner(path)) {
        result.status = RemoteDbLoadResult::Status::Unreadable;
        result.foreignLinkOwner = owner;
        result.setAsidePath = setLinkAside(path);
        return result;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (bytes) {
        result = loadRemoteDbFromBytes(*bytes, hosts, settings);
    } else {
        result.status = RemoteDbLoadResult::Status::Unreadable;
    }
    if (result.status == RemoteDbLoadResult::Status::Unreadable && info.isFile()) {
        // Moved, not copied: the next save then finds no file and cannot overwrite the user's hosts.
        const QString aside = timestampedAsideName(path);
        if (QFile::rename(path, aside)) {
            result.setAsidePath = aside;
        } else if (bytes) {
            // A folder that lets us write the file but not rename in it: keep a copy in the user's own folder.
            const QString copy = timestampedAsideName(userConfigFolder() + QStringLiteral("/Remote.db"));
            if (writeFileAtomic(copy, *bytes, FileAccess::OwnerOnly)) {
                result.setAsidePath = copy;
            }
        }
    }
    return result;
}

RemoteDbSaveResult saveRemoteDb(const QString& path, const HostList& hosts, const ConnectionSettings& settings) {
    RemoteDbSaveResult result;
    result.path = path;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        result.error =
            QCoreApplication::translate("RemoteDb", "无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    if (foreignLinkOwner(path) && setLinkAside(path).isEmpty()) {
        result.error = QCoreApplication::translate("RemoteDb", "%1 是其他用户的链接，无法移开")
                           .arg(QDir::toNativeSeparators(path));
        return result;
    }
    const QByteArray bytes = remoteDbFileBytes(hosts, settings);
    // The file holds every password; it is the owner's alone from the moment it exists. The copy of the old file
    // is made only once the new one is written in full, so a failed save leaves the older copy alone too.
    if (!writeFileAtomic(path, bytes, FileAccess::OwnerOnly, [&] { keepPreviousCopy(path, bytes); })) {
        result.error = QCoreApplication::translate("RemoteDb", "无法写入文件 %1").arg(QDir::toNativeSeparators(path));
        return result;
    }
    result.ok = true;
    return result;
}

QStringList remoteDbBackupPaths(const QString& path) {
    return {path + QStringLiteral(".bak"), path + QStringLiteral(".bak2"), path + QStringLiteral(".bak3")};
}

} // namespace hostrune
