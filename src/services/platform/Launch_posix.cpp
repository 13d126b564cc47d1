// Connection files and the client start on POSIX systems. The Windows client is not there, so the
// command line is carried out by the Remote Desktop bridge shipped beside the program, which hands the
// file and the password (on a pipe) to FreeRDP.

#include "services/platform/LaunchPlatform.h"
#include "services/platform/PosixFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

namespace hostrune::platform {

namespace {

constexpr const char* kClientPrefix = "mstsc.exe ";
constexpr const char* kBridgeName = "hostrune-rdp-bridge";
constexpr const char* kFreeRdpName = "xfreerdp";

bool findOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) {
            dir = ".";
        }
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Starts argv[0] in a new session whose parent is gone at once (so no zombie is left and no terminal
// reaches it), and reports whether exec succeeded: the error pipe closes on exec or carries errno.
bool startDetached(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent may have other threads.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int e = errno;
                (void)!::write(errorPipe[1], &e, sizeof e);
            }
            ::_exit(grandchild < 0 ? 1 : 0);
        }
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        const int nullFd = ::open("/dev/null", O_RDONLY);
        if (nullFd >= 0) {
            ::dup2(nullFd, STDIN_FILENO);
            if (nullFd > STDERR_FILENO) {
                ::close(nullFd);
            }
        }
#ifdef CLOSE_RANGE_CLOEXEC
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
        ::execv(argv[0], argv.data());
        const int e = errno;
        (void)!::write(errorPipe[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(errorPipe[1]);
    int execError = 0;
    ssize_t got;
    while ((got = ::read(errorPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(errorPipe[0]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof execError)) {
        error = program + ": " + std::strerror(execError);
        return false;
    }
    return true;
}

} // namespace

namespace {

// Runs `step` (a read or a write) until `size` bytes are through, retrying after signals; false on an
// error or an early end.
template <typename Byte, typename Step> bool transferFully(Byte* p, std::size_t size, Step step) {
    while (size > 0) {
        const ssize_t n = step(p, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool writeFully(int fd, const void* data, std::size_t size) {
    return transferFully(static_cast<const char*>(data), size,
                         [fd](const char* p, std::size_t n) { return ::write(fd, p, n); });
}

bool readFully(int fd, void* data, std::size_t size) {
    return transferFully(static_cast<char*>(data), size, [fd](char* p, std::size_t n) { return ::read(fd, p, n); });
}

bool ensurePrivateFolder(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "无法创建文件夹 " + path + "：" + std::strerror(errno);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = path + " 不是真正的文件夹（可能是链接或文件）：" + std::strerror(errno);
        return false;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!statted) {
        error = "无法检查文件夹 " + path;
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = path + " 属于其他用户";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        error = "其他用户可以进入 " + path;
        return false;
    }
    return true;
}

bool prepareConnectionFolder(const std::string& temporaryFolder, std::string& folder, std::string& error) {
    if (temporaryFolder.empty()) {
        error = "没有可用的临时文件夹";
        return false;
    }
    std::string base = temporaryFolder;
    if (base.back() != '/') {
        base += '/';
    }
    const std::string own = base + "hostrune-" + std::to_string(::geteuid());
    if (!ensurePrivateFolder(own, error)) {
        return false;
    }
    folder = own + "/";
    return true;
}

bool writeOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (!ok) {
        error = path + " is not a file of this user";
    }
    ok = ok && ::fchmod(fd, 0600) == 0;
    if (ok && !writeFully(fd, bytes.data(), bytes.size())) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

bool startClientCommandLine(const std::string& commandLine, const std::string& programDirectory, std::string& error) {
    // "mstsc.exe " + path + " /" + mode: the path is never quoted, so the mode begins after the last " /".
    const std::string prefix = kClientPrefix;
    const std::size_t slash = commandLine.rfind(" /");
    if (commandLine.compare(0, prefix.size(), prefix) != 0 || slash == std::string::npos || slash < prefix.size()) {
        error = "unexpected command line";
        return false;
    }
    const std::string file = commandLine.substr(prefix.size(), slash - prefix.size());
    const std::string mode = commandLine.substr(slash + 1);
    if (!findOnPath(kFreeRdpName)) {
        error = "找不到 xfreerdp（FreeRDP 客户端，Debian 软件包 freerdp2-x11）";
        return false;
    }
    const std::string bridge = programDirectory + "/" + kBridgeName;
    if (::access(bridge.c_str(), X_OK) != 0) {
        error = "找不到 " + bridge;
        return false;
    }
    return startDetached(bridge, {file, mode}, error);
}

} // namespace hostrune::platform
