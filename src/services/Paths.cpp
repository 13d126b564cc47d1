#include "services/Paths.h"

#include "services/platform/LaunchPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace hostrune {

namespace {

QString withTrailingSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

} // namespace

QString programDirectory() {
    // Before the application object exists Qt cannot name the program; the working folder is the best guess.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    return dir;
}

QString temporaryFolder() {
    // The system's own answer (on Windows the user's folder, which may hold blanks); Qt's form of it.
    const QString dir =
        QDir::cleanPath(QDir::fromNativeSeparators(QString::fromStdString(platform::temporaryFolder())));
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        return {};
    }
    return withTrailingSlash(dir);
}

QString desktopFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (dir.isEmpty()) {
        dir = QDir::homePath();
    }
    return withTrailingSlash(dir);
}

QString userConfigFolder() {
    // A fixed folder name, so the test programs and the program itself agree whatever the application name.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    const QString dir = base + QStringLiteral("/Hostrune");
    QDir().mkpath(dir);
    return dir;
}

QString settingsFilePath() {
    return userConfigFolder() + QStringLiteral("/Hostrune.ini");
}

bool isDirectoryWritable(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        return false;
    }
    QTemporaryFile probe(withTrailingSlash(path) + QStringLiteral(".write-probe-XXXXXX"));
    return probe.open();
}

} // namespace hostrune
