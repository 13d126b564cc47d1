// The POSIX part of the connect engine: non-blocking sockets waited on with epoll (a wait costs what finished, not
// what is under way), and the ICMP echo on an ICMP datagram or raw socket.

#include "services/platform/NetPlatform.h"
#include "services/platform/PosixProcess.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>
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

// Each attempt holds a socket. A desktop session often starts programs with a soft limit of 1024 open files and a
// far higher hard one, so the soft limit is raised to the hard one; a tenth of it (at least 256) stays for
// everything else the program opens.
int openFileBudget() {
    static const int budget = [] {
        constexpr rlim_t ceiling = 1 << 20;
        raiseOpenFileLimit();
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return 256;
        }
        const rlim_t current = limit.rlim_cur == RLIM_INFINITY ? ceiling : std::min(limit.rlim_cur, ceiling);
        const rlim_t margin = std::max<rlim_t>(current / 10, 256);
        return static_cast<int>(current > margin + 16 ? current - margin : 16);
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

// Connects watched by one epoll instance; an eventfd in it ends a wait early.
class EpollConnectSet : public ConnectSet {
public:
    EpollConnectSet(int epoll, int wakeup) : m_epoll(epoll), m_wakeup(wakeup) {}
    ~EpollConnectSet() override {
        for (const auto& [token, fd] : m_sockets) {
            ::close(fd);
        }
        ::close(m_wakeup);
        ::close(m_epoll);
    }

    ConnectStart start(Ipv4Address address, std::uint16_t port, std::size_t token) override {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return ConnectStart::Failed;
        }
        const sockaddr_in target = socketAddress(address, port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
            ::close(fd);
            return ConnectStart::Connected;
        }
        if (errno != EINPROGRESS && errno != EINTR) {
            ::close(fd);
            return ConnectStart::Failed;
        }
        epoll_event watch{};
        watch.events = EPOLLOUT;
        watch.data.u64 = token;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &watch) != 0) {
            ::close(fd);
            return ConnectStart::Failed;
        }
        m_sockets.emplace(token, fd);
        return ConnectStart::Pending;
    }

    bool wait(int waitMs, std::vector<FinishedConnect>& finished) override {
        epoll_event events[512];
        const int ready = ::epoll_wait(m_epoll, events, 512, waitMs);
        if (ready < 0) {
            return errno == EINTR;
        }
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.u64 == kWakeupToken) {
                std::uint64_t count = 0;
                [[maybe_unused]] ssize_t got = ::read(m_wakeup, &count, sizeof count);
                continue;
            }
            const auto token = static_cast<std::size_t>(events[i].data.u64);
            const auto it = m_sockets.find(token);
            if (it == m_sockets.end()) {
                continue;
            }
            // Once epoll reported the socket: whether the connect succeeded. Closing it also takes it out of epoll.
            int error = 0;
            socklen_t length = sizeof error;
            const bool connected =
                ::getsockopt(it->second, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            ::close(it->second);
            m_sockets.erase(it);
            finished.push_back({token, connected});
        }
        return true;
    }

    void cancel(std::size_t token) override {
        const auto it = m_sockets.find(token);
        if (it != m_sockets.end()) {
            ::close(it->second);
            m_sockets.erase(it);
        }
    }

    void wake() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(m_wakeup, &one, sizeof one);
    }

    static constexpr std::uint64_t kWakeupToken = ~std::uint64_t{0};

private:
    int m_epoll;
    int m_wakeup;
    std::unordered_map<std::size_t, int> m_sockets;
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

    std::unique_ptr<ConnectSet> newConnectSet() override {
        openFileBudget(); // the raised limit is in place before the first socket of the set
        const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll < 0) {
            return nullptr;
        }
        const int wakeup = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.u64 = EpollConnectSet::kWakeupToken;
        if (wakeup < 0 || ::epoll_ctl(epoll, EPOLL_CTL_ADD, wakeup, &watch) != 0) {
            if (wakeup >= 0) {
                ::close(wakeup);
            }
            ::close(epoll);
            return nullptr;
        }
        return std::make_unique<EpollConnectSet>(epoll, wakeup);
    }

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
