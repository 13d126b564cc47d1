#pragma once

#include "core/HostEntry.h"
#include "hosts/HostListModel.h"
#include "services/Net.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QTimer;

namespace hostrune {

// Where the monitor knocks for a row's address text: the host before the first ":" and the port after it (3389
// when there is none, also for a text that ends in ":"); a port text that is no number reads as 0.
struct MonitorTarget {
    QString host;
    long long port = 0;
};
MonitorTarget monitorTarget(const QString& address);

// What the status column shows now: rows online, offline, not checked yet (unchecked or checking), and whether a
// pass is running.
struct MonitorCounts {
    int online = 0;
    int offline = 0;
    int unchecked = 0;
    bool running = false;
};
// The status bar's text for the counts.
QString monitorSummary(const MonitorCounts& counts);

// The online monitor: every tick of its timer starts a pass over all rows unless one is still running. A pass
// sets the steady period first, then tries every host concurrently on a worker thread and reports each result as
// it comes in: the row's id and its status (online or offline), which the model it was given takes. Rows that name
// the same host and port share one attempt. A result goes
// to the row it was probed for, found again by its row id, so rows added, deleted or sorted meanwhile change
// nothing; a row that was deleted, or whose address was changed meanwhile, gets nothing from this pass.
class OnlineMonitor : public QObject {
    Q_OBJECT
public:
    // How the attempts of a pass are made; tests put a fake here.
    using Connector =
        std::function<void(const std::vector<HostPort>& targets, const ConcurrentConnectOptions& options,
                           const std::function<void(std::size_t, bool)>& onResult, const std::atomic<bool>* stop)>;

    OnlineMonitor(HostListModel* model, QTimer* timer, QObject* parent = nullptr);
    // Ends a running pass and waits for its worker.
    ~OnlineMonitor() override;

    void setConnectOptions(const ConcurrentConnectOptions& options) { m_options = options; }
    void setConnector(Connector connector) { m_connector = std::move(connector); }

    // The tick of the monitor timer.
    void onMonitorTick();
    // Starts a pass now; false, starting nothing, while one is running or after shutDown.
    bool runMonitorPass();
    bool isRunning() const { return m_pass != nullptr; }
    // Ends a running pass (results not yet written are dropped), waits for its worker, and starts no more passes.
    // The window calls it when it closes.
    void shutDown();

    MonitorCounts counts() const;

signals:
    // Results of a pass, on the GUI thread: rows (HostList::idOf) and what their hosts answered; those that came in
    // since the last, a slice at a time.
    void statusesFound(const QList<hostrune::RowStatus>& found);
    void passStarted();
    void passFinished();
    // The counts changed (a result came in, rows came or went, a pass started or ended).
    void countsChanged(const hostrune::MonitorCounts& counts);

private:
    struct Pass;
    void work(const std::shared_ptr<Pass>& pass);
    void applyResults();
    void finishPass();
    void scheduleCounts();

    QPointer<HostListModel> m_model;
    QPointer<QTimer> m_timer;
    ConcurrentConnectOptions m_options;
    Connector m_connector;
    std::shared_ptr<Pass> m_pass;
    std::deque<std::pair<std::size_t, bool>> m_applying; // (probe, connected) taken from the worker, not yet reported
    std::thread m_worker;
    bool m_shutDown = false;
    bool m_countsScheduled = false;
};

} // namespace hostrune
