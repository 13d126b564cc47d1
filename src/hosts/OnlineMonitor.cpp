#include "hosts/OnlineMonitor.h"

#include "hosts/HostListModel.h"
#include "hosts/MonitorTimer.h"
#include "services/TextRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QTimer>
#include <mutex>

namespace hostrune {

namespace {

// Results are written in slices of this length, so a pass over thousands of hosts never holds the window up.
constexpr qint64 kApplySliceMs = 4;

} // namespace

MonitorTarget monitorTarget(const QString& address) {
    const QStringList pieces = splitText(address, u":");
    if (pieces.size() < 2) {
        return {pieces.isEmpty() ? QString() : pieces.first(), 3389};
    }
    return {pieces.at(0), portNumberFromText(pieces.at(1))};
}

QString monitorSummary(const MonitorCounts& counts) {
    QString text = QCoreApplication::translate("OnlineMonitor", "在线 %1  离线 %2  未检测 %3")
                       .arg(counts.online)
                       .arg(counts.offline)
                       .arg(counts.unchecked);
    if (counts.running) {
        text += QCoreApplication::translate("OnlineMonitor", "  正在检测…");
    }
    return text;
}

// One pass: what it probes (taken on the GUI thread when it starts) and what the worker hands back.
struct OnlineMonitor::Pass {
    struct Probe {
        quint64 rowId;
        QString address;
    };
    std::vector<Probe> probes;
    // The distinct hosts and ports, and for each the probes (rows) that name it; made by the worker before its
    // first result.
    std::vector<HostPort> targets;
    std::vector<std::vector<std::size_t>> probesOfTarget;
    Connector connector;
    ConcurrentConnectOptions options;
    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::vector<std::pair<std::size_t, bool>> results;
    bool applyPosted = false;
    bool finished = false;
};

OnlineMonitor::OnlineMonitor(HostListModel* model, QTimer* timer, QObject* parent)
    : QObject(parent), m_model(model), m_timer(timer), m_connector(&connectToHosts) {
    if (m_timer) {
        connect(m_timer, &QTimer::timeout, this, &OnlineMonitor::onMonitorTick);
    }
    if (m_model) {
        connect(this, &OnlineMonitor::statusesFound, m_model, &HostListModel::setStatusesOfRows);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &OnlineMonitor::scheduleCounts);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &OnlineMonitor::scheduleCounts);
        connect(m_model, &QAbstractItemModel::modelReset, this, &OnlineMonitor::scheduleCounts);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &OnlineMonitor::scheduleCounts);
    }
}

OnlineMonitor::~OnlineMonitor() {
    shutDown();
}

void OnlineMonitor::onMonitorTick() {
    // A tick while a pass runs starts nothing: passes never overlap. A re-arm meanwhile leaves the short
    // period in place, so the next pass follows about a second after this one ends.
    runMonitorPass();
}

bool OnlineMonitor::runMonitorPass() {
    if (m_pass || m_shutDown || m_model.isNull()) {
        return false;
    }
    setTimerPeriod(m_timer, kMonitorSteadyPeriod);

    // Only the rows are taken here (their texts are shared, not copied); the worker works out what to knock on.
    auto pass = std::make_shared<Pass>();
    const HostList& hosts = m_model->hosts();
    const int rows = hosts.size();
    pass->probes.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        pass->probes.push_back({hosts.idOf(row), hosts.at(row).address});
    }
    pass->connector = m_connector;
    pass->options = m_options;
    m_pass = pass;
    m_worker = std::thread([this, pass] { work(pass); });
    emit passStarted();
    scheduleCounts();
    return true;
}

void OnlineMonitor::work(const std::shared_ptr<Pass>& pass) {
    // One attempt per distinct host and port: rows that name the same one share its answer, so that a pass never
    // knocks on one listener many times at once.
    pass->targets.reserve(pass->probes.size());
    QHash<QString, std::size_t> targetOf;
    for (std::size_t probe = 0; probe < pass->probes.size(); ++probe) {
        const MonitorTarget target = monitorTarget(pass->probes[probe].address);
        const QString key = target.host + QChar(u'\0') + QString::number(target.port);
        auto known = targetOf.constFind(key);
        if (known == targetOf.constEnd()) {
            known = targetOf.insert(key, pass->targets.size());
            pass->targets.push_back({target.host, target.port});
            pass->probesOfTarget.emplace_back();
        }
        pass->probesOfTarget[*known].push_back(probe);
    }
    auto post = [this, &pass](bool finished) {
        bool postNow = false;
        {
            std::lock_guard lock(pass->mutex);
            pass->finished = pass->finished || finished;
            postNow = !pass->applyPosted;
            pass->applyPosted = true;
        }
        // One queued call stands for every result that arrives before the GUI thread takes them.
        if (postNow) {
            QMetaObject::invokeMethod(this, &OnlineMonitor::applyResults, Qt::QueuedConnection);
        }
    };
    pass->connector(
        pass->targets, pass->options,
        [&](std::size_t index, bool connected) {
            {
                std::lock_guard lock(pass->mutex);
                pass->results.emplace_back(index, connected);
            }
            post(false);
        },
        &pass->stop);
    post(true);
}

void OnlineMonitor::applyResults() {
    const std::shared_ptr<Pass> pass = m_pass;
    if (!pass) {
        return;
    }
    bool finished = false;
    {
        std::lock_guard lock(pass->mutex);
        pass->applyPosted = false;
        for (const auto& [target, connected] : pass->results) {
            for (const std::size_t probe : pass->probesOfTarget[target]) {
                m_applying.emplace_back(probe, connected);
            }
        }
        pass->results.clear();
        finished = pass->finished;
    }
    QElapsedTimer slice;
    slice.start();
    QList<RowStatus> found;
    while (!m_applying.empty() && !m_model.isNull() && slice.elapsed() < kApplySliceMs) {
        const auto [index, connected] = m_applying.front();
        m_applying.pop_front();
        const Pass::Probe& probe = pass->probes[index];
        const HostList& hosts = m_model->hosts();
        const int row = hosts.rowOf(probe.rowId);
        // A deleted row gets nothing; an edited address waits for the pass its edit brings forward.
        if (row < 0 || hosts.at(row).address != probe.address) {
            continue;
        }
        found.append({probe.rowId, connected ? HostStatus::Online : HostStatus::Offline});
    }
    if (!found.isEmpty()) {
        emit statusesFound(found);
    }
    if (!m_applying.empty() && !m_model.isNull()) {
        // The rest in a later turn of the event loop, after input and painting had their turn.
        QMetaObject::invokeMethod(this, &OnlineMonitor::applyResults, Qt::QueuedConnection);
        return;
    }
    if (finished) {
        finishPass();
    }
}

void OnlineMonitor::finishPass() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_pass.reset();
    m_applying.clear();
    emit passFinished();
    scheduleCounts();
}

void OnlineMonitor::shutDown() {
    m_shutDown = true;
    if (m_pass) {
        m_pass->stop = true;
    }
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_pass.reset();
    m_applying.clear();
}

MonitorCounts OnlineMonitor::counts() const {
    MonitorCounts counts;
    counts.running = m_pass != nullptr;
    if (m_model.isNull()) {
        return counts;
    }
    // Read in place: the count runs after every slice of results, over every row.
    m_model->hosts().forEachStatus([&counts](HostStatus status) {
        switch (status) {
        case HostStatus::Online:
            ++counts.online;
            break;
        case HostStatus::Offline:
            ++counts.offline;
            break;
        case HostStatus::Unchecked:
        case HostStatus::Checking:
            ++counts.unchecked;
            break;
        }
    });
    return counts;
}

void OnlineMonitor::scheduleCounts() {
    // Many changes in one turn of the event loop (a slice of results, a load) make one count.
    if (m_countsScheduled || m_shutDown) {
        return;
    }
    m_countsScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_countsScheduled = false;
            emit countsChanged(counts());
        },
        Qt::QueuedConnection);
}

} // namespace hostrune
