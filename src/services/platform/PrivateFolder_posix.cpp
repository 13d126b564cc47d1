// Private folders and owner-only files on POSIX systems: made without following links and refused when
// another user could have planted or can reach them.

#include "services/SystemErrorText.h"
#include "services/platform/LaunchPlatform.h"
#include "services/platform/PlatformText.h"
#include "services/platform/PosixFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace hostrune::platform {

std::string temporaryFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = env && *env ? env : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

namespace {

// The folder made for this run alone, when the user's own in the temporary folder could not be had.
std::mutex& runFolderLock() {
    static std::mutex lock;
    return lock;
}
std::string& runFolder() {
    static std::string made;
    return made;
}

std::string octalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

} // namespace

bool ensurePrivateFolder(const std::string& path, std::string& error, FolderModeRepair repair) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error =
            platformText(QT_TRANSLATE_NOOP("PlatformText", "无法创建文件夹 %1：%2"), {path, systemErrorText(errno)});
        return false;
    }
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0) {
        error =
            platformText(QT_TRANSLATE_NOOP("PlatformText", "无法检查文件夹 %1：%2"), {path, systemErrorText(errno)});
        return false;
    }
    if (S_ISLNK(found.st_mode)) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "%1 是一个链接（属于用户号 %2），不是真正的文件夹"),
                             {path, std::to_string(found.st_uid)});
        return false;
    }
    if (!S_ISDIR(found.st_mode)) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "%1 是一个文件，不是文件夹（属于用户号 %2）"),
                             {path, std::to_string(found.st_uid)});
        return false;
    }
    if (found.st_uid != ::geteuid()) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "%1 是其他用户的文件夹（用户号 %2，权限 %3）"),
                             {path, std::to_string(found.st_uid), octalMode(found.st_mode)});
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error =
            platformText(QT_TRANSLATE_NOOP("PlatformText", "无法打开文件夹 %1：%2"), {path, systemErrorText(errno)});
        return false;
    }
    struct stat st {};
    bool ok =
        ::fstat(fd, &st) == 0 && st.st_dev == found.st_dev && st.st_ino == found.st_ino && st.st_uid == ::geteuid();
    if (!ok) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "%1 在检查时被换掉了"), {path});
    } else if ((st.st_mode & 077) != 0) {
        ok = repair == FolderModeRepair::Tighten && ::fchmod(fd, 0700) == 0;
        if (!ok) {
            error = platformText(QT_TRANSLATE_NOOP("PlatformText", "其他用户可以进入 %1（权限 %2）"),
                                 {path, octalMode(st.st_mode)});
        }
    }
    ::close(fd);
    return ok;
}

bool prepareConnectionFolder(const std::string& temporaryFolder, std::string& folder, std::string& error) {
    // The login's runtime folder is the user's alone by design, so a fixed name inside it cannot be planted.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        std::string own = runtime;
        if (own.back() != '/') {
            own += '/';
        }
        own += "hostrune";
        if (!ensurePrivateFolder(own, error)) {
            return false;
        }
        folder = own + "/";
        return true;
    }
    if (temporaryFolder.empty()) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "没有可用的临时文件夹"));
        return false;
    }
    std::string base = temporaryFolder;
    if (base.back() != '/') {
        base += '/';
    }
    // One folder of the user's own in the shared temporary folder, the same in every run so that runs do not leave
    // folders behind. Its name can be predicted: when someone else holds it (a link, a folder of theirs, one others
    // can enter) the files go to a folder no one can guess, made once for the run and removed at its end.
    const std::string own = base + "hostrune-" + std::to_string(::geteuid());
    std::string ownReason;
    if (ensurePrivateFolder(own, ownReason)) {
        folder = own + "/";
        return true;
    }
    const std::lock_guard<std::mutex> guard(runFolderLock());
    std::string& made = runFolder();
    static std::string madeIn;
    if (!made.empty() && madeIn == temporaryFolder) {
        std::string reason;
        if (ensurePrivateFolder(made, reason)) {
            folder = made + "/";
            return true;
        }
    }
    std::string name = base + "hostrune-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法在 %1 中创建私有文件夹：%2"),
                             {temporaryFolder, systemErrorText(errno)});
        return false;
    }
    if (!made.empty()) {
        ::rmdir(made.c_str()); // the temporary folder changed during the run; an empty old one goes
    }
    made = name;
    madeIn = temporaryFolder;
    folder = made + "/";
    return true;
}

void releaseConnectionFolder() {
    const std::lock_guard<std::mutex> guard(runFolderLock());
    std::string& made = runFolder();
    // Only when empty: a file still there may be another launch's that its client has yet to read.
    if (!made.empty() && ::rmdir(made.c_str()) == 0) {
        made.clear();
    }
}

bool writeOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法写入 %1：%2"), {path, systemErrorText(errno)});
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (!ok) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "%1 不是本用户的文件"), {path});
    }
    ok = ok && ::fchmod(fd, 0600) == 0;
    if (ok && !writeFully(fd, bytes.data(), bytes.size())) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法写入 %1：%2"), {path, systemErrorText(errno)});
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法写入 %1：%2"), {path, systemErrorText(errno)});
        ok = false;
    }
    return ok;
}

} // namespace hostrune::platform
