// One online-monitor pass in the main window over many hosts, half of them answering on a loopback port and
// half silent (their SYNs dropped by an iptables rule on lo, so each waits out the 3 s time-out). Reports the
// pass's length, the longest time the window's event loop went without a turn, and the peak number of threads
// and resident memory of the process, each beside its goal. Needs root for the firewall rule; runs on the offscreen platform.
#include "../tests/common/LoopbackPorts.h"
#include "core/ConnectionSettings.h"
#include "hosts/HostListModel.h"
#include "hosts/OnlineMonitor.h"
#include "services/ConnectEngine.h"
#include "shell/MainWindow.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using hostrune::HostEntry;

// A field of /proc/self/status, in its own unit (kB for memory).
long statusField(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray wanted = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(wanted)) {
            return line.mid(wanted.size()).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

void BM_MonitorPass(benchmark::State& state) {
    const int hosts = static_cast<int>(state.range(0));
    hostrune::testing::LoopbackListener listener;
    hostrune::testing::SilentLoopbackPort silent;
    if (!silent.available()) {
        state.SkipWithError(silent.reason().c_str());
        return;
    }
    QTemporaryDir dir;
    hostrune::ScriptedPrompts prompts;
    hostrune::setPrompts(&prompts);
    hostrune::ConnectionSettings settings;
    auto* window = new hostrune::MainWindow(settings, dir.filePath(QStringLiteral("Remote.db")));
    window->initMainWindow();
    QList<HostEntry> rows;
    for (int i = 0; i < hosts; ++i) {
        const int port = i % 2 == 0 ? listener.port() : silent.port();
        rows.append({QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("u%1").arg(i),
                     hostrune::HostStatus::Checking, QStringLiteral("pw")});
    }
    window->model().appendRows(rows);
    hostrune::OnlineMonitor* monitor = window->monitor();
    // The window's first paint and the load's work belong to the start-up, not to the pass.
    {
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }

    long peakThreads = 0;
    qint64 longestGapMs = 0;
    int online = 0;
    double passSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer pass;
        QElapsedTimer sinceTurn;
        QTimer turn;
        turn.setTimerType(Qt::PreciseTimer);
        turn.setInterval(1);
        int ticks = 0;
        QObject::connect(&turn, &QTimer::timeout, [&] {
            const qint64 gap = sinceTurn.restart();
            if (gap > 10 && qEnvironmentVariableIsSet("GAPS")) {
                std::printf("gap %lld ms ending at %lld ms\n", static_cast<long long>(gap),
                            static_cast<long long>(pass.elapsed()));
            }
            longestGapMs = std::max(longestGapMs, gap);
            if (++ticks % 20 == 0) {
                peakThreads = std::max(peakThreads, statusField("Threads"));
            }
        });
        QEventLoop loop;
        QObject::connect(monitor, &hostrune::OnlineMonitor::passFinished, &loop, &QEventLoop::quit);
        pass.start();
        sinceTurn.start();
        turn.start();
        if (!monitor->runMonitorPass()) {
            state.SkipWithError("a pass was already running");
            break;
        }
        loop.exec();
        passSeconds = pass.elapsed() / 1000.0;
        state.SetIterationTime(passSeconds);
        turn.stop();
        online = monitor->counts().online;
    }
    state.counters["hosts"] = hosts;
    state.counters["online"] = online;
    state.counters["longest_gap_ms"] = static_cast<double>(longestGapMs);
    state.counters["peak_threads"] = static_cast<double>(peakThreads);
    state.counters["peak_rss_MB"] = statusField("VmHWM") / 1024.0;
    std::printf("%6d hosts: pass %.2f s (goal <= %.1f s), longest event-loop gap %lld ms (goal < 16 ms), "
                "peak resident %.1f MB (goal < 60 MB), %d attempts at once allowed\n",
                hosts, passSeconds, hosts >= 10000 ? 6.0 : 3.5, static_cast<long long>(longestGapMs),
                statusField("VmHWM") / 1024.0, hostrune::net::connectBound());
    delete window;
    hostrune::setPrompts(nullptr);
}
BENCHMARK(BM_MonitorPass)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window remembers its place in Hostrune.ini: a scratch folder, not the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
