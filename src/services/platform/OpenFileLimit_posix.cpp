// The soft open-file limit: raised for the connect engine, given back to the programs this one starts.

#include "services/platform/PosixProcess.h"

#include <algorithm>
#include <mutex>

namespace hostrune::platform {

namespace {

std::mutex limitMutex;
bool limitRaised = false;
rlimit limitBefore{};

} // namespace

void raiseOpenFileLimit() {
    constexpr rlim_t ceiling = 1 << 20;
    std::lock_guard guard(limitMutex);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    const rlim_t hard = limit.rlim_max == RLIM_INFINITY ? ceiling : std::min(limit.rlim_max, ceiling);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= hard) {
        return;
    }
    rlimit raised = limit;
    raised.rlim_cur = hard;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
        limitBefore = limit;
        limitRaised = true;
    }
}

bool openFileLimitBeforeRaise(rlimit& limit) {
    std::lock_guard guard(limitMutex);
    if (limitRaised) {
        limit = limitBefore;
    }
    return limitRaised;
}

} // namespace hostrune::platform
