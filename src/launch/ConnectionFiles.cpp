#include "launch/ConnectionFiles.h"

#include "services/PrivateFiles.h"

#include <QFile>
#include <QMutex>
#include <QStringList>

namespace hostrune {

namespace {

QMutex g_lock;
QStringList g_written;

} // namespace

void noteConnectionFile(const QString& path) {
    const QMutexLocker locker(&g_lock);
    g_written.append(path);
}

int removeConnectionFilesLeft() {
    QStringList written;
    {
        const QMutexLocker locker(&g_lock);
        written.swap(g_written);
    }
    int removed = 0;
    for (const QString& path : written) {
        removed += QFile::remove(path) ? 1 : 0;
    }
    releaseConnectionFileFolder();
    return removed;
}

} // namespace hostrune
