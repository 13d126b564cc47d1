#include "core/RemoteDbLocation.h"

#include "services/Paths.h"

#include <QFileInfo>
#include <functional>

namespace hostrune {

namespace {

const QString kFileName = QStringLiteral("/Remote.db");

RemoteDbLocation locate(const QString& programDir, const std::function<QString()>& configDir,
                        NewRemoteDbPlace newFile) {
    const QString inProgram = programDir + kFileName;
    const QFileInfo program(inProgram);
    if (program.exists()) {
        if (isRemoteDbWritable(inProgram)) {
            return {inProgram, inProgram, false};
        }
        const QString inConfig = configDir() + kFileName;
        const QFileInfo config(inConfig);
        // A copy in the user folder that is not older was saved there because this one could not be written.
        if (config.exists() && config.lastModified() >= program.lastModified()) {
            return {inConfig, inConfig, false};
        }
        return {inProgram, inConfig, true};
    }
    const QString inConfig = configDir() + kFileName;
    if (QFileInfo::exists(inConfig)) {
        if (!isRemoteDbWritable(inConfig) && isDirectoryWritable(programDir)) {
            return {inConfig, inProgram, true};
        }
        return {inConfig, inConfig, false};
    }
    QString fresh;
    if (newFile == NewRemoteDbPlace::UserFolder) {
        fresh = isDirectoryWritable(configDir()) || !isDirectoryWritable(programDir) ? inConfig : inProgram;
    } else {
        fresh = isDirectoryWritable(programDir) ? inProgram : inConfig;
    }
    return {fresh, fresh, false};
}

} // namespace

NewRemoteDbPlace newRemoteDbPlace() {
#if defined(Q_OS_WIN)
    return NewRemoteDbPlace::BesideProgram;
#else
    return NewRemoteDbPlace::UserFolder;
#endif
}

bool isRemoteDbWritable(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isWritable())) {
        return false;
    }
    // The save writes a new file beside the old one and then puts it in place.
    return isDirectoryWritable(info.absolutePath());
}

RemoteDbLocation locateRemoteDbIn(const QString& programDir, const QString& configDir, NewRemoteDbPlace newFile) {
    return locate(programDir, [&] { return configDir; }, newFile);
}

RemoteDbLocation locateRemoteDb() {
    // The configuration folder is only asked for (and so created) when it is needed.
    return locate(programDirectory(), &userConfigFolder, newRemoteDbPlace());
}

} // namespace hostrune
