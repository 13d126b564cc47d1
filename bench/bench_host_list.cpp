// The main window's host list with 10,000 rows: sorting by a header and drawing a page after a scroll,
// the two things a user feels when the list is long; and a page of hosts with megabyte-long fields. Runs on the
// offscreen platform.
#include "core/ConnectionSettings.h"
#include "hosts/HostListModel.h"
#include "shell/MainWindow.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

namespace {

using hostrune::HostEntry;
using hostrune::HostListModel;

struct Fixture {
    QTemporaryDir dir;
    hostrune::ScriptedPrompts prompts;
    hostrune::ConnectionSettings settings;
    hostrune::MainWindow* window = nullptr;

    explicit Fixture(int rows) {
        hostrune::setPrompts(&prompts);
        window = new hostrune::MainWindow(settings, dir.filePath(QStringLiteral("Remote.db")));
        window->initMainWindow();
        QList<HostEntry> hosts;
        for (int i = 0; i < rows; ++i) {
            hosts.append({QStringLiteral("127.0.%1.%2:%3").arg(i / 250).arg(i % 250 + 1).arg(3389 + i % 7),
                          QStringLiteral("用户%1").arg((i * 7919) % rows), hostrune::HostStatus::Checking,
                          QStringLiteral("pw")});
        }
        window->model().appendRows(hosts);
    }
    ~Fixture() {
        delete window;
        hostrune::setPrompts(nullptr);
    }
};

void BM_SortByHeader(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    QTreeView* list = fixture.window->hostList();
    int column = 0;
    for (auto _ : state) {
        list->sortByColumn(column % 3, column % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        ++column;
    }
}
BENCHMARK(BM_SortByHeader)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ScrollAndDrawPage(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    QTreeView* list = fixture.window->hostList();
    QPixmap page(list->viewport()->size());
    QScrollBar* bar = list->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step * 997) % (bar->maximum() + 1));
        list->viewport()->render(&page);
        ++step;
    }
}
BENCHMARK(BM_ScrollAndDrawPage)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Twenty hosts with a megabyte in the address and the user name (from an older file): drawing the list once.
void BM_DrawPageWithLongFields(benchmark::State& state) {
    Fixture fixture(0);
    const QString megabyte(1 << 20, u'u');
    QList<HostEntry> hosts;
    for (int i = 0; i < 20; ++i) {
        hosts.append({QStringLiteral("127.0.0.%1:").arg(i + 1) + megabyte, megabyte, hostrune::HostStatus::Checking,
                      QStringLiteral("pw")});
    }
    fixture.window->model().appendRows(hosts);
    QTreeView* list = fixture.window->hostList();
    QPixmap page(list->viewport()->size());
    for (auto _ : state) {
        list->viewport()->render(&page);
    }
}
BENCHMARK(BM_DrawPageWithLongFields)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
