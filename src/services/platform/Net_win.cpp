// The Windows part of the connect engine: Winsock sockets waited on with select(), and the ICMP echo through the
// system's ICMP service.

// Room for more than Winsock's default 64 sockets in one select(); must come before winsock2.h.
#define FD_SETSIZE 1024
// winsock2.h must come before windows.h, which would otherwise pull in the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
// iphlpapi.h before icmpapi.h: the latter uses its types.
#include <iphlpapi.h>

#include <icmpapi.h>

#include "services/platform/NetPlatform.h"

#include <vector>

namespace hostrune::platform {

namespace {

// Bits of PendingConnect::events: the socket showed in select's write set (connected) or its except set (failed).
constexpr unsigned kWritable = 1;
constexpr unsigned kFailed = 2;

in_addr toInAddr(Ipv4Address address) {
    in_addr result{};
    result.s_addr = address.networkOrder;
    return result;
}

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

    // One select set holds them all.
    int maxPendingConnects() override { return FD_SETSIZE; }

    ConnectStart startConnect(Ipv4Address address, std::uint16_t port, SocketHandle& socket) override {
        socket = kNoSocket;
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
                socket = static_cast<SocketHandle>(s);
                return ConnectStart::Pending;
            }
        }
        ::closesocket(s);
        return started;
    }

    // select() watches sockets only, so the look-ups' answers are collected at the next turn (within 50 ms).
    std::unique_ptr<WaitWakeup> newWakeup() override { return nullptr; }

    // Winsock refuses a select on no sockets, so that case only sleeps.
    int waitForConnects(std::span<PendingConnect> connects, WaitWakeup*, int waitMs) override {
        if (connects.empty()) {
            ::Sleep(static_cast<DWORD>(waitMs));
            return 0;
        }
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        for (const PendingConnect& connect : connects) {
            FD_SET(static_cast<SOCKET>(connect.socket), &writable);
            FD_SET(static_cast<SOCKET>(connect.socket), &failed);
        }
        timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
        if (::select(0, nullptr, &writable, &failed, &wait) < 0) {
            return -1;
        }
        int finished = 0;
        for (PendingConnect& connect : connects) {
            const SOCKET s = static_cast<SOCKET>(connect.socket);
            connect.events = (FD_ISSET(s, &writable) ? kWritable : 0) | (FD_ISSET(s, &failed) ? kFailed : 0);
            finished += connect.events != 0;
        }
        return finished;
    }

    // A refused or failed connect shows in the except set only.
    bool connected(const PendingConnect& connect) override { return (connect.events & kWritable) != 0; }

    void closeSocket(SocketHandle socket) override { ::closesocket(static_cast<SOCKET>(socket)); }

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
