// The main window's host list with 10,000 rows: sorting by a header, drawing a page after a scroll and a keystroke in
// the filter box, the things a user feels when the list is long; and a page of hosts with megabyte-long fields. Runs on
// the offscreen platform.
#include "core/ConnectionSettings.h"
#include "hosts/HostListModel.h"
#include "services/Paths.h"
#include "shell/MainWindow.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using hostrune::HostEntry;
using hostrune::HostListModel;

struct Fixture {
    QTemporaryDir dir;
    hostrune::ScriptedPrompts prompts;
    hostrune::ConnectionSettings settings;
    hostrune::MainWindow* window = nullptr;

    explicit Fixture(int rows) {
        // Each benchmark starts from the stored order, whatever the one before sorted by.
        QFile::remove(hostrune::settingsFilePath());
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

// One keystroke in the filter box, until the list has drawn the rows it now shows: typing an address part by part and
// taking it back, then a user name, whose matches lie scattered over the whole list. Goal: under 16 ms, one frame.
void BM_FilterKeystroke(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    QTreeView* list = fixture.window->hostList();
    auto* filter = fixture.window->findChild<QLineEdit*>(QStringLiteral("筛选_编辑框"));
    if (filter == nullptr) {
        state.SkipWithError("no filter box");
        return;
    }
    if (state.range(1) >= 0) {
        list->sortByColumn(static_cast<int>(state.range(1)), Qt::AscendingOrder);
    }
    QPixmap page(list->viewport()->size());
    const QStringList words{QStringLiteral("127.0.12.3"), QStringLiteral("用户12"), QStringLiteral(":3390")};
    // Each word typed letter by letter and then taken back letter by letter.
    QList<QPair<int, int>> keys; // word, letters after the key
    for (int word = 0; word < words.size(); ++word) {
        const int length = static_cast<int>(words[word].size());
        for (int letters = 1; letters <= length; ++letters) {
            keys.append({word, letters});
        }
        for (int letters = length - 1; letters >= 0; --letters) {
            keys.append({word, letters});
        }
    }
    qsizetype next = 0;
    double slowest = 0;
    for (auto _ : state) {
        const auto [word, letters] = keys[next];
        next = (next + 1) % keys.size();
        const auto start = std::chrono::steady_clock::now();
        if (letters > filter->text().size()) {
            filter->insert(words[word].mid(letters - 1, 1));
        } else {
            filter->backspace();
        }
        list->viewport()->render(&page);
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["slowest_ms"] = slowest;
    state.SetLabel("goal: under 16 ms a keystroke");
}
// sorted_by: -1 the stored order, 0 the address, 1 the user name column.
BENCHMARK(BM_FilterKeystroke)
    ->ArgNames({"hosts", "sorted_by"})
    ->Args({10000, -1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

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
    // The window remembers its place in Hostrune.ini: a scratch folder, not the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
