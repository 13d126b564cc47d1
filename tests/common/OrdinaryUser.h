#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

namespace hostrune::test {

#ifdef _WIN32
// Windows has no such switch: `active()` is false, and the tests that need it are POSIX-only.
class OrdinaryUser {
public:
    bool active() const { return false; }
};
#else

// While it lives, a process started as root runs as an ordinary user ("nobody"), so that read-only files and
// folders refuse writes as they do for the program's users; root writes through them. The real user changes too:
// the check for a writable file asks as the real user. Folders the test needs must be open to that user.
class OrdinaryUser {
public:
    OrdinaryUser() {
        if (::geteuid() == 0) {
            m_dropped = ::setresuid(65534, 65534, 0) == 0;
        }
    }
    ~OrdinaryUser() {
        if (m_dropped) {
            (void)::setresuid(0, 0, 0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // True when the permission bits now bind this process (dropped from root, or never root).
    bool active() const { return m_dropped || ::geteuid() != 0; }

private:
    bool m_dropped = false;
};
#endif

} // namespace hostrune::test
