// The main window with a huge host list: the window's longest event-loop gap while it imports 1,000,000 lines, while
// "立即保存" writes them, while the exit save writes them, and while a new window starts with them; the resident
// memory with them in the list; and how long each took in all. Each figure is printed beside its goal. Runs on the
// offscreen platform; the monitor is off (it would probe every host).
//   build/bin/bench_huge_lists [hosts]      (default 1,000,000; BENCH_PICTURE=<file.png> keeps a picture of the
//                                           window while the hosts arrive at the start)
#include "core/ConnectionSettings.h"
#include "core/HostStore.h"
#include "hosts/HostListModel.h"
#include "hosts/OnlineMonitor.h"
#include "services/Paths.h"
#include "shell/MainWindow.h"
#include "shell/WindowMemory.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

namespace {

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

double residentMb() {
    return statusKb("VmRSS") / 1024.0;
}

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest time the event loop went without turning: a timer asks to run every few milliseconds, and the longest
// wait between two of its runs (less that period) is the longest gap. What runs between start() and the first tick
// counts too.
class GapMeter {
public:
    static constexpr int kTickMs = 2;
    GapMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The longest gap in ms, and stops.
    qint64 stop() {
        tick();
        m_timer.stop();
        return m_longest;
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    void tick() {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last - kTickMs);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void waitUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

void printGap(const char* what, qint64 gapMs, qint64 totalMs) {
    std::printf("  %-34s longest event-loop gap %5lld ms (goal < 50 ms), %6lld ms in all\n", what,
                static_cast<long long>(gapMs), static_cast<long long>(totalMs));
}

void printResident(const char* when) {
    std::printf("  resident %-30s %5.0f MB (goal < 600 MB)\n", when, residentMb());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;

    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const QString dbPath = dir.filePath(QStringLiteral("Remote.db"));
    const QString importPath = dir.filePath(QStringLiteral("hosts.txt"));
    {
        QFile file(importPath);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        QByteArray lines;
        for (int i = 0; i < count; ++i) {
            lines += QStringLiteral("127.%1.%2.%3:3389/用户%4/pw%4\r\n")
                         .arg(i / 62500 % 250)
                         .arg(i / 250 % 250)
                         .arg(i % 250 + 1)
                         .arg(i)
                         .toUtf8();
            if (lines.size() > (1 << 20)) {
                file.write(lines);
                lines.clear();
            }
        }
        file.write(lines);
    }
    hostrune::ScriptedPrompts prompts;
    hostrune::setPrompts(&prompts);
    std::printf("%d hosts:\n", count);
    GapMeter meter;

    {
        hostrune::ConnectionSettings settings;
        QPointer<hostrune::MainWindow> window = new hostrune::MainWindow(settings, dbPath);
        window->monitor()->shutDown();
        window->initMainWindow();
        settle(300);

        prompts.queueOpenFileAnswer(importPath);
        meter.start();
        window->findChild<QAction*>(QStringLiteral("批量导入"))->trigger();
        printGap("批量导入 (read, parse, insert)", meter.stop(), meter.elapsed());
        if (window->model().rowCount() != count) {
            std::printf("  (the import gave %d rows)\n", window->model().rowCount());
        }
        settle(300);
        printResident("after the import");

        bool saved = false;
        QObject::connect(window, &hostrune::MainWindow::savedNow, [&](bool ok) { saved = ok; });
        meter.start();
        window->saveNow();
        waitUntil([&] { return !window->store().isSaving(); });
        printGap(saved ? "立即保存" : "立即保存 (failed)", meter.stop(), meter.elapsed());

        // An edit while the save is written: the list is copied once the window changes it.
        meter.start();
        window->saveNow();
        window->model().writeCell(0, hostrune::HostListModel::UserNameColumn, QStringLiteral("改过的"));
        waitUntil([&] { return !window->store().isSaving(); });
        printGap("立即保存 with an edit meanwhile", meter.stop(), meter.elapsed());

        window->model().writeCell(1, hostrune::HostListModel::UserNameColumn, QStringLiteral("又改过的"));
        meter.start();
        window->destroyWindow();
        printGap("exit save", meter.stop(), meter.elapsed());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    settle(300);

    // The same start with an empty list first: making and showing the window is a gap of its own, whatever the list.
    // Last, the start of a list sorted by a column remembered from the run before: it is sorted as its last row is in.
    const struct {
        const char* what;
        QString path;
        int sortColumn;
    } starts[] = {
        {"start-up, empty list", dir.filePath(QStringLiteral("empty/Remote.db")), -1},
        {"start-up (read, parse, insert)", dbPath, -1},
        {"start-up sorted by address", dbPath, hostrune::HostListModel::AddressColumn},
        {"start-up sorted by user name", dbPath, hostrune::HostListModel::UserNameColumn},
    };
    for (const auto& start : starts) {
        const QString& path = start.path;
        const bool empty = path != dbPath;
        hostrune::WindowMemory memory =
            readWindowMemory(hostrune::settingsFilePath(), hostrune::HostListModel::PasswordColumn);
        memory.sortColumn = start.sortColumn;
        memory.sortOrder = Qt::AscendingOrder;
        hostrune::writeWindowMemory(hostrune::settingsFilePath(), memory);
        hostrune::ConnectionSettings settings;
        meter.start();
        auto* window = new hostrune::MainWindow(settings, path);
        window->monitor()->shutDown();
        qint64 shownAt = -1;
        QTimer watch;
        // BENCH_PICTURE=<file.png>: a picture of the window a moment after it is shown, while the hosts arrive.
        const QString picture = qEnvironmentVariable("BENCH_PICTURE");
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (shownAt < 0 && window->isVisible()) {
                shownAt = meter.elapsed();
                if (!empty && start.sortColumn < 0 && !picture.isEmpty()) {
                    QTimer::singleShot(300, window, [window, picture] { window->grab().save(picture); });
                }
            }
        });
        watch.start(5);
        window->initMainWindow();
        // A sorted list is sorted once its last row is in, maybe a while after: the header shows the order once it is.
        // The views' turn after it counts too.
        waitUntil([&] { return start.sortColumn < 0 || window->hostList()->header()->isSortIndicatorShown(); });
        const qint64 sortedAt = meter.elapsed();
        settle(100);
        const qint64 gap = meter.stop();
        // A short load shows the window only as the start ends.
        if (shownAt < 0 && window->isVisible()) {
            shownAt = meter.elapsed();
        }
        printGap(start.what, gap, sortedAt);
        std::printf("  %-34s window shown after %lld ms, %d rows\n", "", static_cast<long long>(shownAt),
                    window->model().rowCount());
        settle(300);
        if (!empty) {
            printResident(start.sortColumn < 0 ? "after the start-up" : "after the sorted start-up");
        }
        window->store().leaveUnsaved();
        delete window;
    }
    hostrune::setPrompts(nullptr);
    return 0;
}
