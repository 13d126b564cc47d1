// The private place of this user's local servers on POSIX systems, and who is at the other end of a local socket.

#include "services/platform/FilePlatform.h"
#include "services/platform/PlatformText.h"
#include "services/platform/PosixFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace hostrune::platform {

namespace {

// The login's runtime folder when it is really this user's: a folder (not a link) of this user's that no one
// else can enter. A runtime folder inherited from another user (su without a login) is not used.
std::string ownRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return {};
    }
    std::string folder = runtime;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        return {};
    }
    return folder;
}

} // namespace

bool localServerFolder(const std::string& temporaryFolder, std::string& folder, std::string& error) {
    std::string candidate = ownRuntimeFolder();
    if (!candidate.empty()) {
        candidate += "/hostrune";
    } else {
        if (temporaryFolder.empty()) {
            error = platformText(QT_TRANSLATE_NOOP("PlatformText", "没有可用的临时文件夹"));
            return false;
        }
        // A fixed name, so that every start of this user finds it; someone else who made it first is refused below.
        candidate = temporaryFolder;
        if (candidate.back() != '/') {
            candidate += '/';
        }
        candidate += "hostrune-" + std::to_string(::geteuid());
    }
    // A folder of this user's that others can enter is closed again; anyone else's is refused.
    if (!ensurePrivateFolder(candidate, error, FolderModeRepair::Tighten)) {
        return false;
    }
    folder = candidate;
    return true;
}

bool isOwnSocketOrNothing(const std::string& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法检查 %1：%2"), {path, std::strerror(errno)});
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "%1 是一个链接（属于用户号 %2），不会跟随它"),
                             {path, std::to_string(st.st_uid)});
        return false;
    }
    if (!S_ISSOCK(st.st_mode)) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "%1 不是通信接口（属于用户号 %2）"),
                             {path, std::to_string(st.st_uid)});
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "%1 是其他用户（用户号 %2）的通信接口"),
                             {path, std::to_string(st.st_uid)});
        return false;
    }
    return true;
}

Peer localPeer(std::intptr_t descriptor, long long& uid) {
    const int fd = static_cast<int>(descriptor);
#if defined(SO_PEERCRED) && defined(__linux__)
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials) {
        return Peer::Unknown;
    }
    uid = static_cast<long long>(credentials.uid);
    return credentials.uid == ::geteuid() ? Peer::ThisUser : Peer::OtherUser;
#else
    uid_t peerUid = 0;
    gid_t peerGid = 0;
    if (fd < 0 || ::getpeereid(fd, &peerUid, &peerGid) != 0) {
        return Peer::Unknown;
    }
    uid = static_cast<long long>(peerUid);
    return peerUid == ::geteuid() ? Peer::ThisUser : Peer::OtherUser;
#endif
}

} // namespace hostrune::platform
