// The main window with a huge host list: how long the window's thread is held by the model insertion of an import
// of 1,000,000 hosts and by "立即保存" of them, and the resident memory with them in the list. Each blocking call is
// an event-loop gap of its own length; each figure is printed beside its goal. Runs on the offscreen platform.
//   build/bin/bench_huge_lists [hosts]      (default 1,000,000)
#include "core/ConnectionSettings.h"
#include "hosts/HostListModel.h"
#include "hosts/OnlineMonitor.h"
#include "shell/MainWindow.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

using hostrune::HostEntry;

long statusKb(const char* name) {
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

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;

    QTemporaryDir dir;
    hostrune::ScriptedPrompts prompts;
    hostrune::setPrompts(&prompts);
    hostrune::ConnectionSettings settings;
    auto* window = new hostrune::MainWindow(settings, dir.filePath(QStringLiteral("Remote.db")));
    window->initMainWindow();
    // No monitor pass during the figures: it would probe every host.
    window->monitor()->shutDown();
    settle(300);

    QList<HostEntry> hosts;
    hosts.reserve(count);
    for (int i = 0; i < count; ++i) {
        hosts.append({QStringLiteral("127.%1.%2.%3:3389").arg(i / 62500 % 250).arg(i / 250 % 250).arg(i % 250 + 1),
                      QStringLiteral("用户%1").arg(i), hostrune::HostStatus::Checking, QStringLiteral("pw%1").arg(i)});
    }
    QElapsedTimer timer;
    timer.start();
    window->model().appendRows(hosts);
    const qint64 insertMs = timer.elapsed();
    hosts.clear();
    settle(300);
    const double residentMb = statusKb("VmRSS") / 1024.0;

    timer.restart();
    const bool saved = window->saveNow();
    const qint64 saveMs = timer.elapsed();

    std::printf("%d hosts:\n", count);
    std::printf("  import's model insertion holds the window %lld ms (goal: longest gap < 50 ms)\n",
                static_cast<long long>(insertMs));
    std::printf("  立即保存 holds the window %lld ms%s (goal: longest gap < 50 ms)\n", static_cast<long long>(saveMs),
                saved ? "" : " (the save failed)");
    std::printf("  resident with them in the list %.0f MB (goal < 600 MB)\n", residentMb);
    delete window;
    hostrune::setPrompts(nullptr);
    return 0;
}
