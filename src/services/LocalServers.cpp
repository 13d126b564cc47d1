#include "services/LocalServers.h"

#include "services/Paths.h"
#include "services/platform/FilePlatform.h"

#include <QCoreApplication>

namespace hostrune {

QString privateLocalServerName(const QString& name, QString& error) {
    std::string folder;
    std::string reason;
    if (!platform::localServerFolder(temporaryFolder().toStdString(), folder, reason)) {
        error = QString::fromStdString(reason);
        return {};
    }
    return folder.empty() ? name : QString::fromStdString(folder) + QLatin1Char('/') + name;
}

bool isOwnSocketOrNothing(const QString& serverName, QString& error) {
    std::string reason;
    if (!platform::isOwnSocketOrNothing(serverName.toStdString(), reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

bool peerIsThisUser(qintptr descriptor, QString& error) {
    long long uid = -1;
    switch (platform::localPeer(std::intptr_t(descriptor), uid)) {
    case platform::Peer::ThisUser:
        return true;
    case platform::Peer::OtherUser:
        error = QCoreApplication::translate("LocalServers", "另一端的程序属于其他用户（用户号 %1）").arg(uid);
        return false;
    case platform::Peer::Unknown:
        break;
    }
    error = QCoreApplication::translate("LocalServers", "无法确认另一端的程序属于哪个用户");
    return false;
}

} // namespace hostrune
