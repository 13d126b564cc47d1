#include "services/Net.h"
#include "common/LoopbackPorts.h"
#include "services/ConnectEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <thread>

namespace hostrune {
namespace {

using testing::closedLoopbackPort;
using testing::icmpSocketAllowed;
using testing::LoopbackListener;
using testing::SilentLoopbackPort;

// An empty label: the resolver refuses it before asking any name server.
const QString kRejectedName = QStringLiteral("a..b");

TEST(Net, PortRules) {
    struct Case {
        const char* text;
        long long number;
        std::uint16_t port;
    } cases[] = {
        {"3389", 3389, 3389},
        {"3389abc", 3389, 3389},
        {"abc", 0, 1},
        {"", 0, 1},
        {" 22", 22, 22},
        {"-5", -5, 1},
        {"65535", 65535, 65535},
        {"65536", 65536, 0},
        {"70000", 70000, 4464},
        {"80.9", 80, 80},
        {"1e30", 1000000000000000LL, 32768},
    };
    for (const Case& c : cases) {
        const long long number = portNumberFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(net::effectivePort(number), c.port) << c.text;
    }
}

// Only names /etc/hosts answers and literal addresses: no name server is asked.
TEST(Net, FirstIpv4AddressOfAHost) {
    const struct {
        const char* host;
        const char* address;
    } cases[] = {{"127.0.0.2", "127.0.0.2"}, {"localhost", "127.0.0.1"}, {"127.1", "127.0.0.1"}, {"", ""}, {"a..b", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(firstIpv4Address(QString::fromLatin1(c.host)), QString::fromLatin1(c.address)) << c.host;
    }
}

TEST(Net, ConnectOnceTellsOpenFromClosed) {
    LoopbackListener listener;
    const std::uint16_t closed = closedLoopbackPort();
    struct Case {
        QString host;
        long long port;
        bool connected;
    } cases[] = {
        {QStringLiteral("127.0.0.1"), listener.port(), true},
        {QStringLiteral("127.1"), listener.port(), true}, // the short dotted form reads as 127.0.0.1
        {QStringLiteral("localhost"), listener.port(), true},
        {QStringLiteral("127.0.0.1"), closed, false},
        {QString(), listener.port(), false},
        {kRejectedName, listener.port(), false},
        {QStringLiteral("127.0.0.1") + QChar(0) + QStringLiteral("x"), listener.port(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connectToHost(c.host, c.port, 3000), c.connected) << c.host.toStdString() << ":" << c.port;
    }
}

TEST(Net, SilentPortEndsAtTheTimeoutOrTheStopFlag) {
    SilentLoopbackPort silent;
    if (!silent.available()) {
        GTEST_SKIP() << silent.reason();
    }
    EXPECT_FALSE(connectToHost(QStringLiteral("127.0.0.1"), silent.port(), 300));

    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    // Without the stop flag this attempt would wait a minute.
    EXPECT_FALSE(connectToHost(QStringLiteral("127.0.0.1"), silent.port(), 60000, &stop));
    stopper.join();
}

TEST(Net, ConnectManyReportsEveryTargetOnceWithItsOwnResult) {
    LoopbackListener listener;
    SilentLoopbackPort silent;
    const long long closed = closedLoopbackPort();
    std::vector<HostPort> targets;
    std::map<std::size_t, bool> expected;
    auto add = [&](const QString& host, long long port, bool connected) {
        expected[targets.size()] = connected;
        targets.push_back({host, port});
    };
    for (int i = 0; i < 6; ++i) {
        add(QStringLiteral("127.0.0.1"), listener.port(), true);
        add(QStringLiteral("127.0.0.1"), closed, false);
        if (silent.available()) {
            add(QStringLiteral("127.0.0.1"), silent.port(), false);
        }
    }
    add(QStringLiteral("localhost"), listener.port(), true);
    add(kRejectedName, listener.port(), false);
    add(QString(), listener.port(), false);

    // Two attempts at a time: the bound is reached and every slot is used again.
    std::map<std::size_t, bool> results;
    int reports = 0;
    connectToHosts(targets, {300, 2, 2}, [&](std::size_t index, bool connected) {
        ++reports;
        results[index] = connected;
    });
    EXPECT_EQ(reports, static_cast<int>(targets.size()));
    EXPECT_EQ(results, expected);
    if (!silent.available()) {
        GTEST_SKIP() << "ran without silent targets; " << silent.reason();
    }
}

// Without a bound of its own the pass holds as many attempts at once as the open-file limit allows, which is
// raised to its hard value first: a fixed bound of 1,024 made thousands of silent hosts wait out their time-out in
// rounds.
TEST(Net, ConnectManyHoldsWhatTheFileLimitAllows) {
    SilentLoopbackPort silent;
    if (!silent.available()) {
        GTEST_SKIP() << silent.reason();
    }
    const int bound = net::connectBound();
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= (1 << 20)) {
        EXPECT_EQ(limit.rlim_cur, limit.rlim_max);
    }
    EXPECT_LT(static_cast<rlim_t>(bound), limit.rlim_cur) << "no room left for the rest of the program";
    const int count = std::min(bound, 3000);
    if (count <= 1024) {
        GTEST_SKIP() << "the hard open-file limit here allows only " << bound << " attempts at once";
    }
    // All silent, so the first result comes at the time-out: by then every attempt must have its socket open.
    std::vector<HostPort> targets(count, HostPort{QStringLiteral("127.0.0.1"), silent.port()});
    long long openAtFirstResult = -1;
    int reports = 0;
    connectToHosts(targets, {500, 0, 1}, [&](std::size_t, bool connected) {
        EXPECT_FALSE(connected);
        if (reports++ == 0) {
            openAtFirstResult = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                              std::filesystem::directory_iterator());
        }
    });
    EXPECT_EQ(reports, count);
    EXPECT_GE(openAtFirstResult, count);
}

TEST(Net, ConnectManyStopsWhenAsked) {
    SilentLoopbackPort silent;
    if (!silent.available()) {
        GTEST_SKIP() << silent.reason();
    }
    std::vector<HostPort> targets(50, HostPort{QStringLiteral("127.0.0.1"), silent.port()});
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    int reports = 0;
    connectToHosts(
        targets, {60000, 8, 1}, [&](std::size_t, bool) { ++reports; }, &stop);
    stopper.join();
    EXPECT_EQ(reports, 0);
}

TEST(Net, PingAnswersOnLoopbackAndFailsForBadNames) {
    EXPECT_EQ(pingHost(kRejectedName, 1500), -1);
    EXPECT_EQ(pingHost(QString(), 1500), -1);
    if (!icmpSocketAllowed()) {
        EXPECT_EQ(pingHost(QStringLiteral("127.0.0.1"), 1500), -1);
        GTEST_SKIP() << "this process may open neither an ICMP datagram socket (net.ipv4.ping_group_range) "
                        "nor a raw one (CAP_NET_RAW), so every ping reads -1";
    }
    const int loopback = pingHost(QStringLiteral("127.0.0.1"), 1500);
    EXPECT_GE(loopback, 0);
    EXPECT_LT(loopback, 1500);
}

} // namespace
} // namespace hostrune
