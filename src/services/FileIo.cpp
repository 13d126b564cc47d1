#include "services/FileIo.h"

#include "services/platform/FilePlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace hostrune {

std::optional<QByteArray> readWholeFile(const QString& path) {
    std::string bytes;
    if (platform::readRegularFile(path.toStdString(), bytes) != platform::FileRead::Read) {
        return std::nullopt;
    }
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

bool writeWholeFile(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const bool written = file.write(bytes.data(), bytes.size()) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

bool writeFileAtomic(const QString& path, QByteArrayView bytes, FileAccess access,
                     const std::function<void()>& beforeReplace) {
    QSaveFile file(path);
    // Never fall back to writing over the old file in place: that is exactly what this function avoids.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a write cut short (disk full, size limit) shows in write()'s count: a buffered write is
    // only flushed by commit(), which then puts the shortened file in place as if all were well.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    // Set on the new file before it holds anything, so the secret never lies in place readable by others.
    const bool modeSet =
        access != FileAccess::OwnerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!modeSet || file.write(bytes.data(), bytes.size()) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (beforeReplace) {
        beforeReplace();
    }
    return file.commit();
}

bool deleteFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    return QFile::remove(path);
}

bool setOwnerOnlyPermissions(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace hostrune
