// Many monitor passes over 200 copies of an open loopback port, 200 of a silent one and rows for the address rule,
// shown in a sorted list view as a person sees them. Every pass must leave every row with what its host answered;
// one wrong row in any pass fails. HOSTRUNE_STRESS_PASSES sets the number of passes (30 by default).
#include "HostsFixture.h"
#include "common/LoopbackPorts.h"
#include "hosts/OnlineMonitor.h"

#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <cstdio>

namespace hostrune::test {
namespace {

TEST_F(HostsFixture, RepeatedMonitorPassesLeaveNoWrongRow) {
    hostrune::testing::LoopbackListener listener;
    hostrune::testing::SilentLoopbackPort silent;
    if (!silent.available()) {
        GTEST_SKIP() << silent.reason();
    }
    const QString open = QString::number(listener.port());
    const QString closed = QString::number(hostrune::testing::closedLoopbackPort());
    QList<HostEntry> rows;
    QList<HostStatus> expected;
    const auto add = [&](const QString& address, bool online) {
        rows.append({address, QStringLiteral("u"), HostStatus::Checking, QStringLiteral("p")});
        expected.append(online ? HostStatus::Online : HostStatus::Offline);
    };
    for (int i = 0; i < 200; ++i) {
        add(QStringLiteral("127.0.0.1:") + open, true);
        add(QStringLiteral("127.0.0.1:") + QString::number(silent.port()), false);
    }
    add(QStringLiteral("127.1:") + open, true);                                // the short dotted form
    add(QStringLiteral("127.0.0.1:") + open + QStringLiteral(":x"), true);     // pieces after the port are ignored
    add(QStringLiteral(":") + open, false);                                    // no host
    add(QStringLiteral("localhost:") + open, true);                            // a name, looked up beside the connects
    add(QStringLiteral("127.0.0.1:") + closed, false);                         // refused at once
    add(QStringLiteral("127.0.0.1:") + closed + QStringLiteral("abc"), false); // the port's leading number counts
    addRows(rows);

    // The view sorted by status moves rows at every result, as for a person who sorted the list.
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&m_model);
    m_list->setModel(&sorted);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(HostListModel::StatusColumn, Qt::AscendingOrder);

    OnlineMonitor monitor(&m_model, m_timer);
    // A short wait for the silent hosts keeps the passes quick; the open and refused ones answer at once anyway.
    monitor.setConnectOptions({1000, 1024, 4});
    QSignalSpy finished(&monitor, &OnlineMonitor::passFinished);
    const int passes = qEnvironmentVariableIntValue("HOSTRUNE_STRESS_PASSES") > 0
                           ? qEnvironmentVariableIntValue("HOSTRUNE_STRESS_PASSES")
                           : 30;
    int wrongRows = 0;
    for (int pass = 0; pass < passes; ++pass) {
        ASSERT_TRUE(monitor.runMonitorPass());
        ASSERT_TRUE(finished.wait(30000)) << "pass " << pass;
        for (int row = 0; row < expected.size(); ++row) {
            if (m_model.status(row) != expected[row]) {
                ++wrongRows;
                ADD_FAILURE() << "pass " << pass << ", row " << row << " ("
                              << m_model.readCell(row, HostListModel::AddressColumn).toStdString() << ") shows "
                              << m_model.readCell(row, HostListModel::StatusColumn).toStdString();
            }
        }
        const MonitorCounts counts = monitor.counts();
        EXPECT_EQ(counts.online + counts.offline, expected.size()) << "pass " << pass;
    }
    std::printf("monitor stress: %d passes of %lld rows, %d wrong rows\n", passes,
                static_cast<long long>(expected.size()), wrongRows);
    EXPECT_EQ(wrongRows, 0);
    m_list->setModel(&m_model);
}

} // namespace
} // namespace hostrune::test
