// The host list's rows on their own, with 1,000,000 of them: reading a row (what the model does for every painted
// cell), finding a row by its id, appending a list that arrives in pieces, and the first edit, delete and add after a
// copy was taken for a save (that copy shares the rows, so the edit pays for whatever it has to copy).
#include "core/HostList.h"

#include <QList>
#include <benchmark/benchmark.h>

namespace {

using hostrune::HostEntry;
using hostrune::HostList;

constexpr int kRows = 1000000;
constexpr int kPiece = 30000;

QList<HostEntry> makeRows(int count) {
    QList<HostEntry> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows.append({QStringLiteral("127.%1.%2.%3:3389").arg(i / 62500 % 250).arg(i / 250 % 250).arg(i % 250 + 1),
                     QStringLiteral("用户%1").arg(i), hostrune::HostStatus::Checking, QStringLiteral("pw")});
    }
    return rows;
}

const HostList& bigList() {
    static const HostList list = [] {
        HostList made;
        made.append(makeRows(kRows));
        return made;
    }();
    return list;
}

// A screenful of rows after a scroll, four cells each, as the view asks for them.
void BM_AtPage(benchmark::State& state) {
    const HostList& list = bigList();
    int top = 0;
    qsizetype length = 0;
    for (auto _ : state) {
        for (int row = top; row < top + 40; ++row) {
            for (int cell = 0; cell < 4; ++cell) {
                length += list.at(row).address.size() + list.at(row).userName.size();
            }
        }
        top = (top + 99991) % (kRows - 40);
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations() * 160);
}
BENCHMARK(BM_AtPage);

// Rows in no order, as a sorted or filtered view reads them.
void BM_AtScattered(benchmark::State& state) {
    const HostList& list = bigList();
    quint32 row = 1;
    qsizetype length = 0;
    for (auto _ : state) {
        row = row * 1664525u + 1013904223u;
        length += list.at(int(row % kRows)).address.size();
    }
    benchmark::DoNotOptimize(length);
}
BENCHMARK(BM_AtScattered);

void BM_RowOfId(benchmark::State& state) {
    const HostList& list = bigList();
    quint32 row = 1;
    qsizetype found = 0;
    for (auto _ : state) {
        row = row * 1664525u + 1013904223u;
        found += list.rowOf(list.idOf(int(row % kRows)));
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_RowOfId);

// The whole list appended in pieces, as a load or an import adds it.
void BM_AppendInPieces(benchmark::State& state) {
    const QList<HostEntry> rows = makeRows(kRows);
    for (auto _ : state) {
        HostList list;
        list.reserve(rows.size());
        for (qsizetype from = 0; from < rows.size(); from += kPiece) {
            list.append(rows.mid(from, kPiece));
        }
        benchmark::DoNotOptimize(list.size());
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendInPieces)->Unit(benchmark::kMillisecond);

// The first change to the list while a copy of it is held: what the window's thread pays during a save.
enum class Change { Edit, Delete, Add };

void BM_FirstChangeWhileCopied(benchmark::State& state) {
    const auto change = static_cast<Change>(state.range(0));
    HostList list = bigList();
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HostList copy = list;
        row = (row + 77777) % (list.size() - 1);
        state.ResumeTiming();
        switch (change) {
        case Change::Edit:
            list.find(row)->userName = QStringLiteral("改过的");
            break;
        case Change::Delete:
            list.remove(row);
            break;
        case Change::Add:
            list.append(HostEntry{QStringLiteral("127.0.0.1"), {}, {}, {}});
            break;
        }
        state.PauseTiming();
        copy = HostList();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstChangeWhileCopied)
    ->ArgName("edit_delete_add")
    ->Arg(int(Change::Edit))
    ->Arg(int(Change::Delete))
    ->Arg(int(Change::Add))
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
