#pragma once

// Ports on 127.0.0.1 for tests of connect attempts: one that accepts, one that refuses and one that stays
// silent (its SYNs dropped by a firewall rule on the loopback interface that lives as long as the guard).
// POSIX sockets, or Winsock in the Windows build of the tests (run under Wine), which has no silent port.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace hostrune::testing {

#ifdef _WIN32
using SocketHandle = SOCKET;
inline void closeSocket(SocketHandle fd) {
    ::closesocket(fd);
}
inline SocketHandle newTcpSocket() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? ::socket(AF_INET, SOCK_STREAM, 0) : INVALID_SOCKET;
}
inline bool validSocket(SocketHandle fd) {
    return fd != INVALID_SOCKET;
}
inline int pollSocket(pollfd* entry, int milliseconds) {
    return ::WSAPoll(entry, 1, milliseconds);
}
using AddressLength = int;
#else
using SocketHandle = int;
inline void closeSocket(SocketHandle fd) {
    ::close(fd);
}
inline SocketHandle newTcpSocket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
inline bool validSocket(SocketHandle fd) {
    return fd >= 0;
}
inline int pollSocket(pollfd* entry, int milliseconds) {
    return ::poll(entry, 1, milliseconds);
}
using AddressLength = socklen_t;
#endif

inline SocketHandle boundLoopbackSocket(std::uint16_t& port) {
    const SocketHandle fd = newTcpSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    AddressLength length = sizeof address;
    if (!validSocket(fd) || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Accepts and at once closes every connection on a loopback port, until destroyed.
class LoopbackListener {
public:
    LoopbackListener() {
        m_fd = boundLoopbackSocket(m_port);
        if (::listen(m_fd, 4096) != 0) {
            std::abort();
        }
        m_thread = std::thread([this] {
            while (!m_quit.load()) {
                pollfd entry{m_fd, POLLIN, 0};
                if (pollSocket(&entry, 20) > 0) {
                    const SocketHandle client = ::accept(m_fd, nullptr, nullptr);
                    if (validSocket(client)) {
                        m_accepted.fetch_add(1);
                        closeSocket(client);
                    }
                }
            }
        });
    }
    ~LoopbackListener() {
        m_quit = true;
        m_thread.join();
        closeSocket(m_fd);
    }
    std::uint16_t port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }

private:
    SocketHandle m_fd{};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

// A loopback port nothing listens on: connects to it are refused at once.
inline std::uint16_t closedLoopbackPort() {
    std::uint16_t port = 0;
    closeSocket(boundLoopbackSocket(port));
    return port;
}

// A loopback port whose SYNs are dropped, so a connect to it neither succeeds nor is refused. Needs iptables
// and the right to change the firewall; `available()` is false (with `reason()`) otherwise, and always on Windows.
// The rule is taken away again when the guard ends.
class SilentLoopbackPort {
public:
    SilentLoopbackPort() {
        // Held by a bound socket nobody listens on, so no other program picks the port meanwhile.
        m_holder = boundLoopbackSocket(m_port);
#ifdef _WIN32
        m_reason = "the Windows build has no firewall rule for it";
        return;
#endif
        m_rule = "INPUT -i lo -p tcp --dport " + std::to_string(m_port) + " -j DROP";
        if (std::system("command -v iptables >/dev/null 2>&1") != 0) {
            m_reason = "iptables is not installed (scripts/setup.sh test installs it)";
        } else if (std::system(("iptables -w -I " + m_rule + " >/dev/null 2>&1").c_str()) != 0) {
            m_reason = "iptables may not change the firewall here (needs root or CAP_NET_ADMIN)";
        } else {
            m_added = true;
        }
    }
    ~SilentLoopbackPort() {
        if (m_added) {
            [[maybe_unused]] int ignored = std::system(("iptables -w -D " + m_rule + " >/dev/null 2>&1").c_str());
        }
        closeSocket(m_holder);
    }
    SilentLoopbackPort(const SilentLoopbackPort&) = delete;
    SilentLoopbackPort& operator=(const SilentLoopbackPort&) = delete;

    bool available() const { return m_added; }
    std::string reason() const { return "no silent port: " + m_reason; }
    std::uint16_t port() const { return m_port; }

private:
    SocketHandle m_holder{};
    std::uint16_t m_port = 0;
    std::string m_rule;
    std::string m_reason;
    bool m_added = false;
};

// Whether this process may open an ICMP socket of either kind; without one every ping reads -1. Windows' ICMP
// call needs none; under Wine it needs a raw socket, which run-under-wine.sh says is there (HOSTRUNE_ICMP_ALLOWED).
inline bool icmpSocketAllowed() {
#ifdef _WIN32
    return std::getenv("HOSTRUNE_ICMP_ALLOWED") != nullptr || std::getenv("WINEPREFIX") == nullptr;
#else
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
#endif
}

} // namespace hostrune::testing
