#include <winsock2.h>
#include <ws2tcpip.h>

#include "services/ConnectEngine.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace hostrune::net;

namespace {

// A name the resolver refuses by its form alone (an empty label), so no name server is ever asked.
constexpr const char* kUnresolvable = "bad..name";

class Winsock : public ::testing::Environment {
public:
    void SetUp() override {
        WSADATA data{};
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { ::WSACleanup(); }
};
const auto* const g_winsock = ::testing::AddGlobalTestEnvironment(new Winsock);

// A TCP socket on 127.0.0.1 with a port of the system's choice; listening with `backlog` unless it is -1.
struct LoopbackSocket {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    int port = 0;

    explicit LoopbackSocket(int backlog) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port = ::ntohs(address.sin_port);
        }
        if (backlog >= 0) {
            ::listen(s, backlog);
        }
    }
    ~LoopbackSocket() { ::closesocket(s); }
};

// Connects without waiting; true when the connection completed within `waitMs`.
bool fillerConnects(int port, int waitMs, std::vector<SOCKET>& fillers) {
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
    timeval wait{0, waitMs * 1000};
    return ::select(0, nullptr, &writable, nullptr, &wait) == 1;
}

long long elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

TEST(WindowsConnect, PortRule) {
    struct Case {
        long long port;
        std::uint16_t effective;
    };
    for (const Case& c :
         {Case{3389, 3389}, Case{0, 1}, Case{-5, 1}, Case{65535, 65535}, Case{65536, 0}, Case{65536 + 3389, 3389}}) {
        EXPECT_EQ(effectivePort(c.port), c.effective) << c.port;
    }
}

TEST(WindowsConnect, OpenClosedAndUnresolvable) {
    LoopbackSocket listener(SOMAXCONN);
    LoopbackSocket closed(-1); // bound, never listening: the port is taken but refuses
    ASSERT_NE(listener.port, 0);
    ASSERT_NE(closed.port, 0);

    EXPECT_TRUE(connectOnce("127.0.0.1", listener.port, 3000));
    EXPECT_TRUE(connectOnce("localhost", listener.port, 3000));
    EXPECT_TRUE(connectOnce("127.0.0.1", listener.port + 65536, 3000)); // carried in 16 bits
    EXPECT_FALSE(connectOnce("127.0.0.1", closed.port, 3000));
    EXPECT_FALSE(connectOnce("", listener.port, 3000));
    EXPECT_FALSE(connectOnce(kUnresolvable, listener.port, 3000));
}

// A listener whose queue is full drops further connection requests without an answer, as a switched-off host
// would.
class WindowsSilentPort : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_listener.port, 0);
        bool silent = false;
        for (int i = 0; i < 16 && !silent; ++i) {
            silent = !fillerConnects(m_listener.port, 300, m_fillers);
        }
        ASSERT_TRUE(silent) << "the listener's queue never filled";
    }
    void TearDown() override {
        for (SOCKET s : m_fillers) {
            ::closesocket(s);
        }
    }

    LoopbackSocket m_listener{0};
    std::vector<SOCKET> m_fillers;
};

TEST_F(WindowsSilentPort, ConnectEndsAtTheTimeOutOrWhenStopped) {
    constexpr int timeoutMs = 700;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(connectOnce("127.0.0.1", m_listener.port, timeoutMs));
    const long long waited = elapsedMs(start);
    // Bounds far apart on purpose: this checks whose wait it was (ours, not the system's 20 s and more).
    EXPECT_GE(waited, timeoutMs - 50);
    EXPECT_LT(waited, timeoutMs + 5000);

    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        ::Sleep(200);
        stop = true;
    });
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(connectOnce("127.0.0.1", m_listener.port, 60000, &stop));
    EXPECT_LT(elapsedMs(start), 30000) << "the stop flag was not heeded";
    stopper.join();
}

TEST_F(WindowsSilentPort, ManyTargetsEachReportedOnceWithTheirOwnResult) {
    LoopbackSocket listener(SOMAXCONN);
    LoopbackSocket closed(-1);
    const std::vector<ConnectTarget> targets = {
        {"127.0.0.1", listener.port},         {"127.0.0.1", closed.port},     {"127.0.0.1", m_listener.port},
        {"localhost", listener.port},         {kUnresolvable, listener.port}, {"", listener.port},
        {"127.0.0.1", listener.port + 65536}, {"localhost", closed.port},
    };
    const std::vector<int> expected = {1, 0, 0, 1, 0, 0, 1, 0};
    ConnectManyOptions options;
    options.timeoutMs = 700;
    options.maxInFlight = 2; // fewer slots than targets: the rest wait their turn
    std::vector<int> results(targets.size(), -1);
    std::vector<int> reports(targets.size(), 0);
    connectMany(targets, options, [&](std::size_t index, bool connected) {
        ASSERT_LT(index, targets.size());
        results[index] = connected ? 1 : 0;
        ++reports[index];
    });
    EXPECT_EQ(results, expected);
    EXPECT_EQ(reports, std::vector<int>(targets.size(), 1));
}

// More attempts at once than one select() set holds (FD_SETSIZE), each with its own answer.
TEST_F(WindowsSilentPort, ManyMoreTargetsThanOneSelectSetHolds) {
    LoopbackSocket listener(SOMAXCONN);
    std::vector<ConnectTarget> targets;
    for (int i = 0; i < 1500; ++i) {
        targets.push_back({"127.0.0.1", i % 3 == 0 ? listener.port : m_listener.port});
    }
    ConnectManyOptions options;
    options.timeoutMs = 1500;
    ASSERT_GT(connectBound(), 1024);
    std::vector<int> results(targets.size(), -1);
    connectMany(targets, options, [&](std::size_t index, bool connected) {
        ASSERT_EQ(results[index], -1) << "reported twice: " << index;
        results[index] = connected ? 1 : 0;
    });
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(results[i], i % 3 == 0 ? 1 : 0) << i;
    }
}

TEST(WindowsPing, LoopbackAnswersAndUnresolvableFails) {
    EXPECT_EQ(pingOnce(kUnresolvable, 1500), -1);
    EXPECT_EQ(pingOnce("", 1500), -1);
    // ICMP needs a raw socket here, which only root may open; the runner says whether it may.
    if (!std::getenv("HOSTRUNE_ICMP_ALLOWED")) {
        GTEST_SKIP() << "ICMP echo is not permitted for this user";
    }
    const int time = pingOnce("127.0.0.1", 1500);
    EXPECT_GE(time, 0);
    EXPECT_LT(time, 1500);
}
