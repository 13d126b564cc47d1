// Starting a program that outlives its starter: double fork into a new session, with exec failures
// carried back on a pipe.

#include "services/SystemErrorText.h"
#include "services/platform/PlatformText.h"
#include "services/platform/PosixProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

namespace hostrune::platform {

// Starts argv[0] in a new session whose parent is gone at once (so no zombie is left and no terminal
// reaches it), and reports whether exec succeeded: the error pipe closes on exec or carries errno.
bool startDetached(const std::string& program, const std::vector<std::string>& args, std::string& error, int keepOpen) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    // Read here: between fork and exec only async-signal-safe calls.
    rlimit fileLimit{};
    const bool restoreFileLimit = openFileLimitBeforeRaise(fileLimit);

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法创建管道：%1"), {systemErrorText(errno)});
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = platformText(QT_TRANSLATE_NOOP("PlatformText", "无法创建进程：%1"), {systemErrorText(errno)});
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
        if (keepOpen >= 0) {
            ::fcntl(keepOpen, F_SETFD, 0);
        }
        if (restoreFileLimit) {
            ::setrlimit(RLIMIT_NOFILE, &fileLimit);
        }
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
        error =
            platformText(QT_TRANSLATE_NOOP("PlatformText", "无法运行 %1：%2"), {program, systemErrorText(execError)});
        return false;
    }
    return true;
}

} // namespace hostrune::platform
