// The monitor's connect pass on Windows, without the window: connectMany over 1,000 and 10,000 loopback targets,
// half on a listener that accepts, half on a listener whose queue is full (its connection requests go unanswered,
// as a switched-off host's would, so each waits out the 3 s time-out). Prints each figure beside its goal.
//   wine windows_connect_bench.exe [hosts...]
#include <winsock2.h>
#include <ws2tcpip.h>

#include "services/ConnectEngine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

SOCKET loopbackListener(int backlog, int& port) {
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0 || ::listen(s, backlog) != 0) {
        std::fprintf(stderr, "no loopback listener\n");
        std::exit(1);
    }
    port = ::ntohs(address.sin_port);
    return s;
}

// Connects without waiting until one stays unanswered for 300 ms: the queue is full from then on.
std::vector<SOCKET> fillQueue(int port) {
    std::vector<SOCKET> fillers;
    for (int i = 0; i < 64; ++i) {
        const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        fillers.push_back(s);
        u_long nonBlocking = 1;
        ::ioctlsocket(s, FIONBIO, &nonBlocking);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        target.sin_port = ::htons(static_cast<u_short>(port));
        ::connect(s, reinterpret_cast<sockaddr*>(&target), sizeof target);
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(s, &writable);
        timeval wait{0, 300 * 1000};
        if (::select(0, nullptr, &writable, nullptr, &wait) != 1) {
            return fillers;
        }
    }
    std::fprintf(stderr, "the silent listener's queue never filled\n");
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return 1;
    }
    int openPort = 0;
    int silentPort = 0;
    const SOCKET open = loopbackListener(SOMAXCONN, openPort);
    const SOCKET silent = loopbackListener(0, silentPort);
    const std::vector<SOCKET> fillers = fillQueue(silentPort);
    std::atomic<bool> quit{false};
    std::thread acceptor([&] {
        while (!quit) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(open, &readable);
            timeval wait{0, 20 * 1000};
            if (::select(0, &readable, nullptr, nullptr, &wait) == 1) {
                const SOCKET client = ::accept(open, nullptr, nullptr);
                if (client != INVALID_SOCKET) {
                    ::closesocket(client);
                }
            }
        }
    });

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1000, 10000};
    }
    std::printf("connects under way at most: %d\n", hostrune::net::connectBound());
    for (const int hosts : sizes) {
        std::vector<hostrune::net::ConnectTarget> targets;
        for (int i = 0; i < hosts; ++i) {
            targets.push_back({"127.0.0.1", i % 2 == 0 ? openPort : silentPort});
        }
        int online = 0;
        int reported = 0;
        const auto start = std::chrono::steady_clock::now();
        hostrune::net::connectMany(targets, {}, [&](std::size_t, bool connected) {
            ++reported;
            online += connected ? 1 : 0;
        });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double goal = hosts >= 10000 ? 6.0 : 3.5;
        std::printf("%6d hosts: pass %.2f s (goal <= %.1f s%s), %d online, %d reported\n", hosts, seconds, goal,
                    seconds <= goal ? "" : ", MISSED", online, reported);
    }
    quit = true;
    acceptor.join();
    for (SOCKET s : fillers) {
        ::closesocket(s);
    }
    ::closesocket(open);
    ::closesocket(silent);
    ::WSACleanup();
    return 0;
}
