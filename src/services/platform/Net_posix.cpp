// The POSIX part of the connect engine: non-blocking sockets waited on with poll(), and the ICMP echo on an ICMP
// datagram or raw socket.

#include "services/platform/NetPlatform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace hostrune::platform {

namespace {

in_addr toInAddr(Ipv4Address address) {
    in_addr result{};
    result.s_addr = address.networkOrder;
    return result;
}

sockaddr_in socketAddress(Ipv4Address address, std::uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr = toInAddr(address);
    return result;
}

// Each attempt holds a socket; a desktop session often starts programs with only 1024 files allowed.
int openFileBudget() {
    static const int budget = [] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return 256;
        }
        constexpr rlim_t wanted = 8192;
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted &&
            (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > limit.rlim_cur)) {
            rlimit raised = limit;
            raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
                limit = raised;
            }
        }
        const rlim_t current = limit.rlim_cur == RLIM_INFINITY ? wanted : limit.rlim_cur;
        // Half for the attempts, the rest for everything else the program opens.
        return static_cast<int>(std::max<rlim_t>(current / 2, 16));
    }();
    return budget;
}

std::uint16_t internetChecksum(const unsigned char* data, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    }
    if (length % 2 != 0) {
        sum += static_cast<std::uint32_t>(data[length - 1] << 8);
    }
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

// A pipe whose reading end a wait watches: readable once raised, until cleared.
class PipeWakeup : public WaitWakeup {
public:
    explicit PipeWakeup(const int fds[2]) : m_read(fds[0]), m_write(fds[1]) {}
    ~PipeWakeup() override {
        ::close(m_read);
        ::close(m_write);
    }
    void raise() override {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(m_write, &byte, 1);
    }
    void clear() override {
        char drain[64];
        while (::read(m_read, drain, sizeof drain) > 0) {
        }
    }
    int readFd() const { return m_read; }

private:
    int m_read;
    int m_write;
};

class PosixNet : public NetSystem {
public:
    bool socketsReady() override { return true; }

    // Dotted text as the system reads it (inet_aton also takes the short forms such as "127.1").
    bool dottedAddress(const std::string& host, Ipv4Address& address) override {
        in_addr parsed{};
        if (inet_aton(host.c_str(), &parsed) == 0) {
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
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
            return false;
        }
        address.networkOrder = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(found);
        return true;
    }

    int maxPendingConnects() override { return openFileBudget(); }

    ConnectStart startConnect(Ipv4Address address, std::uint16_t port, SocketHandle& socket) override {
        socket = kNoSocket;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return ConnectStart::Failed;
        }
        const sockaddr_in target = socketAddress(address, port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
            ::close(fd);
            return ConnectStart::Connected;
        }
        if (errno == EINPROGRESS || errno == EINTR) {
            socket = static_cast<SocketHandle>(fd);
            return ConnectStart::Pending;
        }
        ::close(fd);
        return ConnectStart::Failed;
    }

    std::unique_ptr<WaitWakeup> newWakeup() override {
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
            return nullptr;
        }
        return std::make_unique<PipeWakeup>(fds);
    }

    int waitForConnects(std::span<PendingConnect> connects, WaitWakeup* wakeup, int waitMs) override {
        thread_local std::vector<pollfd> waits;
        waits.clear();
        if (wakeup != nullptr) {
            waits.push_back({static_cast<PipeWakeup*>(wakeup)->readFd(), POLLIN, 0});
        }
        const std::size_t first = waits.size();
        for (const PendingConnect& connect : connects) {
            waits.push_back({static_cast<int>(connect.socket), POLLOUT, 0});
        }
        if (::poll(waits.data(), waits.size(), waitMs) < 0) {
            return errno == EINTR ? 0 : -1;
        }
        int finished = 0;
        for (std::size_t i = 0; i < connects.size(); ++i) {
            connects[i].events = static_cast<unsigned short>(waits[first + i].revents);
            finished += connects[i].events != 0;
        }
        return finished;
    }

    // Once poll reported the socket: whether the connect succeeded.
    bool connected(const PendingConnect& connect) override {
        int error = 0;
        socklen_t length = sizeof error;
        return ::getsockopt(static_cast<int>(connect.socket), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }

    void closeSocket(SocketHandle socket) override { ::close(static_cast<int>(socket)); }

    int echo(Ipv4Address address, int timeoutMs, const std::atomic<bool>* stop) override {
        // The datagram kind needs no privilege where the system's ping group range lets this user in; the kernel
        // then fills in the identifier and hands back only this socket's replies.
        bool raw = false;
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0) {
            fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            raw = true;
        }
        if (fd < 0) {
            return -1;
        }

        static std::atomic<std::uint16_t> nextSequence{1};
        const std::uint16_t sequence = nextSequence.fetch_add(1, std::memory_order_relaxed);
        const std::uint16_t identifier = static_cast<std::uint16_t>(::getpid());
        icmphdr request{};
        request.type = ICMP_ECHO;
        request.code = 0;
        request.un.echo.id = htons(identifier);
        request.un.echo.sequence = htons(sequence);
        request.checksum = 0;
        request.checksum = htons(internetChecksum(reinterpret_cast<const unsigned char*>(&request), sizeof request));

        const sockaddr_in target = socketAddress(address, 0);
        const Clock::time_point sent = Clock::now();
        if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
            ::close(fd);
            return -1;
        }
        const Clock::time_point deadline = sent + std::chrono::milliseconds(std::max(timeoutMs, 0));
        int result = -1;
        while (!stopRequested(stop)) {
            pollfd entry{fd, POLLIN, 0};
            const int ready = ::poll(&entry, 1, std::min(millisecondsUntil(deadline), kStopCheckMs));
            if (ready < 0 && errno != EINTR) {
                break;
            }
            if (ready > 0) {
                unsigned char packet[1500];
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                const ssize_t got =
                    ::recvfrom(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (got > 0) {
                    // A raw socket sees every ICMP packet of the machine, IP header first; keep only our reply.
                    std::size_t offset = raw ? static_cast<std::size_t>(packet[0] & 0x0F) * 4 : 0;
                    if (static_cast<std::size_t>(got) >= offset + sizeof(icmphdr)) {
                        icmphdr reply{};
                        std::memcpy(&reply, packet + offset, sizeof reply);
                        const bool ours = reply.type == ICMP_ECHOREPLY && ntohs(reply.un.echo.sequence) == sequence &&
                                          (!raw || (ntohs(reply.un.echo.id) == identifier &&
                                                    from.sin_addr.s_addr == address.networkOrder));
                        if (ours) {
                            result = static_cast<int>(
                                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
                            break;
                        }
                    }
                }
            }
            if (Clock::now() >= deadline) {
                break;
            }
        }
        ::close(fd);
        return result;
    }
};

} // namespace

NetSystem& netSystem() {
    static PosixNet system;
    return system;
}

} // namespace hostrune::platform
