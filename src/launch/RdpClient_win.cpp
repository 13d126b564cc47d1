// The client start on Windows: the system's own Remote Desktop client takes its command line as it stands.

#include "launch/RdpClient.h"

#include "services/platform/LaunchPlatform.h"

namespace hostrune {

bool SystemClientStarter::start(const ClientLaunch& launch, QString& error) {
    std::string reason;
    if (!platform::startCommandLine(clientCommandLine(launch.file, launch.mode).toStdString(), reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

// The system's client says nothing to the program: its own windows tell the person.
bool SystemClientStarter::watchesSessions() const {
    return false;
}

} // namespace hostrune
