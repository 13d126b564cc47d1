#pragma once

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace hostrune::test {

#ifdef _WIN32
// Windows has no size limit for a process: `active()` is false, and the tests that need it are POSIX-only.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long /*bytes*/) {}
    bool active() const { return false; }
};
#else

// While it lives, writes past `bytes` fail (EFBIG). It stands in for a full disk and works even for root, which
// ignores file permissions. The signal a size limit raises is left as the program sets it (prepareProcess,
// called by every test program's main): the tests see what the shipped program sees.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_active = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_active = m_active && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    bool m_active = false;
};
#endif

} // namespace hostrune::test
