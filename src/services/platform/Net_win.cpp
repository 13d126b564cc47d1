// The Windows part of the connect engine: non-blocking connects waited on with WSAPoll, and the ICMP echo through
// the system's ICMP service.
//
// Why WSAPoll: select() holds only FD_SETSIZE sockets per set. ConnectEx on a completion port reports every outcome
// at once, but under Wine (where this layer is measured) it took 9.7 s for 1,000 loopback hosts and lost answers
// of the listening ones (150 s for 10,000), against 4 s with select(). WSAPoll has no set size; before Windows 10
// version 2004 (build 19041) it does not report a connect that failed (a known fault Microsoft fixed there), so
// on older systems a refused host is reported "not connected" at its time-out instead of at once: the same
// result, only later.

// winsock2.h must come before windows.h, which would otherwise pull in the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
// iphlpapi.h before icmpapi.h: the latter uses its types.
#include <iphlpapi.h>

#include <icmpapi.h>

#include "services/platform/NetPlatform.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace hostrune::platform {

namespace {

in_addr toInAddr(Ipv4Address address) {
    in_addr result{};
    result.s_addr = address.networkOrder;
    return result;
}

// Connects in one array that WSAPoll reads whole; a finished or cancelled one is swapped with the last.
class PollConnectSet : public ConnectSet {
public:
    ~PollConnectSet() override {
        for (const WSAPOLLFD& entry : m_polls) {
            ::closesocket(entry.fd);
        }
    }

    ConnectStart start(Ipv4Address address, std::uint16_t port, std::size_t token) override {
        const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (s == INVALID_SOCKET) {
            return ConnectStart::Failed;
        }
        u_long nonBlocking = 1;
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr = toInAddr(address);
        target.sin_port = ::htons(port);
        ConnectStart started = ConnectStart::Failed;
        if (::ioctlsocket(s, FIONBIO, &nonBlocking) == 0) {
            if (::connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
                started = ConnectStart::Connected;
            } else if (::WSAGetLastError() == WSAEWOULDBLOCK) {
                m_positions[token] = m_polls.size();
                m_polls.push_back({s, POLLWRNORM, 0});
                m_tokens.push_back(token);
                return ConnectStart::Pending;
            }
        }
        ::closesocket(s);
        return started;
    }

    bool wait(int waitMs, std::vector<FinishedConnect>& finished) override {
        if (m_polls.empty()) {
            ::Sleep(static_cast<DWORD>(std::max(waitMs, 0)));
            return true;
        }
        // Each call reads the whole array, so a large one is read at most every few milliseconds and many answers
        // are taken in one go.
        if (m_polls.size() > 1024) {
            const int since = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastPoll).count());
            if (since < kLargeSetPollMs) {
                const int pause = std::min(kLargeSetPollMs - since, std::max(waitMs, 0));
                ::Sleep(static_cast<DWORD>(pause));
                waitMs -= pause;
            }
        }
        const int ready = ::WSAPoll(m_polls.data(), static_cast<ULONG>(m_polls.size()), std::max(waitMs, 0));
        m_lastPoll = Clock::now();
        if (ready == SOCKET_ERROR) {
            return false;
        }
        for (std::size_t i = m_polls.size(); ready > 0 && i-- > 0;) {
            const SHORT events = m_polls[i].revents;
            if (events == 0) {
                continue;
            }
            // The socket's own error tells, not the events: a peer that accepted and closed at once shows POLLHUP.
            int error = 0;
            int length = sizeof error;
            const bool connected = ::getsockopt(m_polls[i].fd, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                                                &length) == 0 &&
                                   error == 0;
            finished.push_back({m_tokens[i], connected});
            removeAt(i);
        }
        return true;
    }

    void cancel(std::size_t token) override {
        const auto it = m_positions.find(token);
        if (it != m_positions.end()) {
            removeAt(it->second);
        }
    }

    // WSAPoll watches sockets only, so the look-ups' answers are collected at the next turn (within 50 ms).
    void wake() override {}

private:
    static constexpr int kLargeSetPollMs = 10;

    void removeAt(std::size_t i) {
        ::closesocket(m_polls[i].fd);
        m_positions.erase(m_tokens[i]);
        if (i + 1 != m_polls.size()) {
            m_polls[i] = m_polls.back();
            m_tokens[i] = m_tokens.back();
            m_positions[m_tokens[i]] = i;
        }
        m_polls.pop_back();
        m_tokens.pop_back();
    }

    std::vector<WSAPOLLFD> m_polls;
    std::vector<std::size_t> m_tokens;
    std::unordered_map<std::size_t, std::size_t> m_positions;
    Clock::time_point m_lastPoll{};
};

class WindowsNet : public NetSystem {
public:
    bool socketsReady() override {
        static const bool started = [] {
            WSADATA data{};
            return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        }();
        return started;
    }

    bool dottedAddress(const std::string& host, Ipv4Address& address) override {
        in_addr parsed{};
        if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1) {
            return false;
        }
        address.networkOrder = parsed.s_addr;
        return true;
    }

    bool lookUpName(const std::string& host, Ipv4Address& address) override {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
            return false;
        }
        address.networkOrder = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
        ::freeaddrinfo(found);
        return true;
    }

    // Every connect holds a local port of the dynamic range (49152-65535, 16,384 ports, by default); three
    // quarters of it, so that other programs still find ports while a pass runs.
    int maxPendingConnects() override { return 12288; }

    std::unique_ptr<ConnectSet> newConnectSet() override {
        if (!socketsReady()) {
            return nullptr;
        }
        return std::make_unique<PollConnectSet>();
    }

    int echo(Ipv4Address address, int timeoutMs, const std::atomic<bool>*) override {
        const HANDLE icmp = ::IcmpCreateFile();
        if (icmp == INVALID_HANDLE_VALUE) {
            return -1;
        }
        // Room for one reply with an empty payload, plus the 8 bytes of an ICMP error message the call may put
        // there. The call cannot be interrupted, so the stop flag is not looked at while it waits.
        std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + 8 + 16);
        const DWORD replies =
            ::IcmpSendEcho(icmp, toInAddr(address).S_un.S_addr, nullptr, 0, nullptr, reply.data(),
                           static_cast<DWORD>(reply.size()), static_cast<DWORD>(std::max(timeoutMs, 0)));
        int time = -1;
        if (replies > 0) {
            // Only an echo reply counts: an "unreachable" answer from a router on the way is no reply.
            const auto* first = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
            if (first->Status == IP_SUCCESS) {
                time = static_cast<int>(first->RoundTripTime);
            }
        }
        ::IcmpCloseHandle(icmp);
        return time;
    }
};

} // namespace

NetSystem& netSystem() {
    static WindowsNet system;
    return system;
}

} // namespace hostrune::platform
