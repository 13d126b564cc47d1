#include "hosts/OnlineMonitor.h"
#include "HostsFixture.h"
#include "common/LoopbackPorts.h"
#include "hosts/MonitorTimer.h"

#include <QSignalSpy>
#include <condition_variable>
#include <mutex>

namespace hostrune::test {
namespace {

using hostrune::testing::closedLoopbackPort;
using hostrune::testing::LoopbackListener;
using hostrune::testing::SilentLoopbackPort;

// What the status column must show, as values of their own (not the program's constants).
const QString kOnline = QStringLiteral("在线");
const QString kOffline = QStringLiteral("离线");
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

TEST(MonitorTarget, AddressRules) {
    struct Case {
        const char* address;
        const char* host;
        long long port;
    } cases[] = {
        {"127.0.0.5", "127.0.0.5", 3389},
        {"127.0.0.5:3390", "127.0.0.5", 3390},
        {"127.0.0.5:", "127.0.0.5", 3389}, // a trailing colon: the host before it, port 3389
        {"a:b:c", "a", 0},                 // no number: 0, which the connect turns into port 1
        {":3390", "", 3390},
        {"host:abc", "host", 0},
        {"127.0.0.5:3389abc", "127.0.0.5", 3389},
        {"", "", 3389},
        {"::", "", 0},
        {"主机:22", "主机", 22},
    };
    for (const Case& c : cases) {
        const MonitorTarget target = monitorTarget(QString::fromUtf8(c.address));
        EXPECT_EQ(target.host, QString::fromUtf8(c.host)) << c.address;
        EXPECT_EQ(target.port, c.port) << c.address;
    }
}

// Stands in for the network: holds every attempt until the test opens the gate, then answers from `online`,
// last target first, so that results never come in row order.
struct GatedConnector {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int calls = 0;
    std::function<bool(const HostPort&)> online = [](const HostPort& target) { return target.port == 1; };

    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

    static OnlineMonitor::Connector of(const std::shared_ptr<GatedConnector>& gate) {
        return [gate](const std::vector<HostPort>& targets, const ConcurrentConnectOptions&,
                      const std::function<void(std::size_t, bool)>& onResult, const std::atomic<bool>* stop) {
            std::unique_lock lock(gate->mutex);
            ++gate->calls;
            while (!gate->open && !stop->load()) {
                gate->changed.wait_for(lock, std::chrono::milliseconds(10));
            }
            lock.unlock();
            for (std::size_t i = targets.size(); i-- > 0 && !stop->load();) {
                onResult(i, gate->online(targets[i]));
            }
        };
    }
};

class OnlineMonitorTest : public HostsFixture {
protected:
    QString status(int row) { return m_model.readCell(row, HostListModel::StatusColumn); }
    QColor statusColour(int row, int role = Qt::ForegroundRole) {
        return m_model.data(m_model.index(row, HostListModel::StatusColumn), role).value<QColor>();
    }
    int callsOf(GatedConnector& gate) {
        std::lock_guard lock(gate.mutex);
        return gate.calls;
    }
};

TEST_F(OnlineMonitorTest, PassWritesStatusAndColourOfEveryHost) {
    LoopbackListener listener;
    SilentLoopbackPort silent;
    const QString open = QString::number(listener.port());
    const QString closed = QString::number(closedLoopbackPort());
    QList<HostEntry> hosts = {
        {"127.0.0.1:" + open, {}, HostStatus::Checking, {}}, {"127.0.0.1:" + closed, {}, HostStatus::Checking, {}},
        {"localhost:" + open, {}, HostStatus::Checking, {}}, {":" + open, {}, HostStatus::Checking, {}}, // no host
        {"a..b:" + open, {}, HostStatus::Checking, {}}, // a name the resolver refuses
    };
    if (silent.available()) {
        hosts.append({"127.0.0.1:" + QString::number(silent.port()), {}, HostStatus::Checking, {}});
    }
    addRows(hosts);
    m_timer->start(kMonitorRearmPeriod);
    OnlineMonitor monitor(&m_model, m_timer);
    monitor.setConnectOptions({500, 64, 2});
    MonitorCounts seen;
    QObject::connect(&monitor, &OnlineMonitor::countsChanged, [&](const MonitorCounts& counts) { seen = counts; });
    QSignalSpy finished(&monitor, &OnlineMonitor::passFinished);

    ASSERT_TRUE(monitor.runMonitorPass());
    EXPECT_EQ(m_timer->interval(), kMonitorSteadyPeriod);
    ASSERT_TRUE(finished.wait(10000));

    const QStringList expected = {kOnline, kOffline, kOnline, kOffline, kOffline, kOffline};
    for (int row = 0; row < m_model.rowCount(); ++row) {
        EXPECT_EQ(status(row), expected[row]) << row;
        EXPECT_EQ(statusColour(row), expected[row] == kOnline ? kBlue : kBlack);
    }
    EXPECT_EQ(statusColour(0, Qt::BackgroundRole), kWhite);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.online, 2);
    EXPECT_EQ(seen.offline, m_model.rowCount() - 2);
    EXPECT_EQ(seen.unchecked, 0);
    EXPECT_FALSE(seen.running);
    if (!silent.available()) {
        GTEST_SKIP() << "ran without a silent host; " << silent.reason();
    }
}

TEST_F(OnlineMonitorTest, PassesNeverOverlapAndARearmFollowsTheRunningPass) {
    addRows({{QStringLiteral("127.0.0.1:1"), {}, {}, {}}, {QStringLiteral("127.0.0.2:2"), {}, {}, {}}});
    auto gate = std::make_shared<GatedConnector>();
    OnlineMonitor monitor(&m_model, m_timer);
    monitor.setConnector(GatedConnector::of(gate));
    QSignalSpy started(&monitor, &OnlineMonitor::passStarted);
    QSignalSpy finished(&monitor, &OnlineMonitor::passFinished);

    ASSERT_TRUE(monitor.runMonitorPass());
    EXPECT_FALSE(monitor.runMonitorPass());
    monitor.onMonitorTick();
    // A host added meanwhile brings the next pass forward; its ticks come while the pass still runs.
    rearmMonitor(m_timer);
    QTest::qWait(1500);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(callsOf(*gate), 1);

    gate->release();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(status(0), kOnline);
    // About a second after the end, not 30.
    ASSERT_TRUE(started.wait(2500));
    EXPECT_EQ(m_timer->interval(), kMonitorSteadyPeriod);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(callsOf(*gate), 2);
}

TEST_F(OnlineMonitorTest, ResultsLandOnTheRowTheyWereProbedFor) {
    // Port 1 answers in the fake, port 2 does not.
    addRows({{QStringLiteral("127.0.0.1:1"), {}, HostStatus::Checking, {}},
             {QStringLiteral("127.0.0.2:2"), {}, HostStatus::Checking, {}},
             {QStringLiteral("127.0.0.3:1"), {}, HostStatus::Checking, {}},
             {QStringLiteral("127.0.0.4:1"), {}, HostStatus::Checking, {}},
             {QStringLiteral("127.0.0.5:2"), {}, HostStatus::Checking, {}}});
    auto gate = std::make_shared<GatedConnector>();
    OnlineMonitor monitor(&m_model, m_timer);
    monitor.setConnector(GatedConnector::of(gate));
    QSignalSpy finished(&monitor, &OnlineMonitor::passFinished);
    ASSERT_TRUE(monitor.runMonitorPass());

    // While the attempts run: the first row is deleted, one is edited, one is added at the end.
    m_model.deleteRow(0);
    m_model.writeCell(1, HostListModel::AddressColumn, QStringLiteral("127.0.0.33:2"));
    const int added = m_model.appendRow();
    m_model.writeCell(added, HostListModel::AddressColumn, QStringLiteral("127.0.0.6:1"));
    gate->release();
    ASSERT_TRUE(finished.wait(5000));

    EXPECT_EQ(status(0), kOffline);                 // 127.0.0.2:2
    EXPECT_EQ(status(1), QStringLiteral("检测中")); // edited: left to the next pass
    EXPECT_EQ(status(2), kOnline);                  // 127.0.0.4:1
    EXPECT_EQ(status(3), kOffline);                 // 127.0.0.5:2
    EXPECT_EQ(status(4), QString());                // added during the pass
    EXPECT_EQ(statusColour(2), kBlue);
    EXPECT_FALSE(statusColour(4).isValid());
}

// Copies of a host share one attempt: a pass over many copies never knocks on their listener many times at once.
TEST_F(OnlineMonitorTest, RowsNamingTheSameHostAndPortShareOneAttempt) {
    addRows({{QStringLiteral("127.0.0.1:1"), {}, HostStatus::Checking, {}},
             {QStringLiteral("127.0.0.2:2"), {}, HostStatus::Checking, {}},
             {QStringLiteral("127.0.0.1:1"), {}, HostStatus::Checking, {}},
             {QStringLiteral("127.0.0.1:1abc"), {}, HostStatus::Checking, {}}, // the same port once read
             {QStringLiteral("127.0.0.2:2"), {}, HostStatus::Checking, {}}});
    std::vector<HostPort> seen;
    OnlineMonitor monitor(&m_model, m_timer);
    monitor.setConnector([&](const std::vector<HostPort>& targets, const ConcurrentConnectOptions&,
                             const std::function<void(std::size_t, bool)>& onResult, const std::atomic<bool>*) {
        seen = targets;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            onResult(i, targets[i].port == 1);
        }
    });
    QSignalSpy finished(&monitor, &OnlineMonitor::passFinished);
    ASSERT_TRUE(monitor.runMonitorPass());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(seen.size(), 2u);
    const QStringList expected = {kOnline, kOffline, kOnline, kOnline, kOffline};
    for (int row = 0; row < m_model.rowCount(); ++row) {
        EXPECT_EQ(status(row), expected[row]) << row;
    }
}

TEST_F(OnlineMonitorTest, EndingDuringAPassStopsTheWorkerAndTouchesNothingAfterwards) {
    addRows({{QStringLiteral("127.0.0.1:1"), {}, HostStatus::Checking, {}}});
    auto gate = std::make_shared<GatedConnector>();
    auto monitor = std::make_unique<OnlineMonitor>(&m_model, m_timer);
    monitor->setConnector(GatedConnector::of(gate));
    ASSERT_TRUE(monitor->runMonitorPass());
    monitor.reset(); // returns only once the worker has ended
    gate->release();
    QTest::qWait(50);
    EXPECT_EQ(status(0), QStringLiteral("检测中"));
}

} // namespace
} // namespace hostrune::test
