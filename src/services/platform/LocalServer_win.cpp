// Local servers on Windows are named pipes: QLocalServer names them without a folder and, with its user access
// option, admits this user only. Nothing to prepare or check here.

#include "services/platform/FilePlatform.h"

namespace hostrune::platform {

bool localServerFolder(const std::string& /*temporaryFolder*/, std::string& folder, std::string& /*error*/) {
    folder.clear();
    return true;
}

bool isOwnSocketOrNothing(const std::string& /*path*/, std::string& /*error*/) {
    return true;
}

Peer localPeer(std::intptr_t /*descriptor*/, long long& uid) {
    uid = -1;
    return Peer::ThisUser;
}

} // namespace hostrune::platform
