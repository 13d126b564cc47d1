#include "services/PrivateFiles.h"

#include "services/Paths.h"
#include "services/platform/LaunchPlatform.h"

namespace hostrune {

bool connectionFileFolder(QString& folder, QString& error) {
    std::string result;
    std::string reason;
    if (!platform::prepareConnectionFolder(temporaryFolder().toStdString(), result, reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    folder = QString::fromStdString(result);
    return true;
}

void releaseConnectionFileFolder() {
    platform::releaseConnectionFolder();
}

bool writeOwnerOnlyFile(const QString& path, QByteArrayView bytes, QString& error) {
    std::string reason;
    if (!platform::writeOwnerOnlyFile(path.toStdString(), std::string(bytes.data(), std::size_t(bytes.size())),
                                      reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

} // namespace hostrune
