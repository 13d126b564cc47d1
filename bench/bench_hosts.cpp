// Batch import of 1,000 and 10,000 loopback hosts (GBK, UTF-8 and UTF-16 files, bytes to rows), of the largest
// files it takes, and a full colouring pass of the status column over a list of that size, as the monitor does once
// per pass.
#include "hosts/HostImport.h"
#include "hosts/HostListModel.h"

#include <benchmark/benchmark.h>

#include <QStringEncoder>

namespace {

QString importText(int hosts) {
    QString text;
    for (int i = 0; i < hosts; ++i) {
        text += QStringLiteral("127.0.%1.%2:%3/管理员%4/密码-%4\r\n")
                    .arg(i / 250)
                    .arg(i % 250 + 1)
                    .arg(3389 + i % 7)
                    .arg(i);
    }
    return text;
}

QByteArray fileBytes(int hosts, int encoding) {
    const QString text = importText(hosts);
    switch (encoding) {
    case 0: {
        QStringEncoder gbk("GBK");
        return gbk.encode(text);
    }
    case 1:
        return text.toUtf8();
    default: {
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return utf16.encode(text);
    }
    }
}

void BM_ImportFile(benchmark::State& state) {
    const QByteArray bytes = fileBytes(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const hostrune::ImportResult result = hostrune::parseImportFile(bytes);
        benchmark::DoNotOptimize(result.entries.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetLabel(state.range(1) == 0 ? "GBK" : state.range(1) == 1 ? "UTF-8" : "UTF-16 LE");
}
BENCHMARK(BM_ImportFile)->ArgsProduct({{1000, 10000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// The largest files an import takes: a million host lines (GBK), and 50 MB of "/" on one line, whose fields must not
// be split into millions of pieces. Peak memory: run under /usr/bin/time -v with --benchmark_filter.
void BM_ImportLargeFile(benchmark::State& state) {
    const QByteArray bytes = state.range(0) == 0 ? fileBytes(1000000, 0) : QByteArray(50 * 1000 * 1000, '/');
    for (auto _ : state) {
        const hostrune::ImportResult result = hostrune::parseImportFile(bytes);
        benchmark::DoNotOptimize(result.entries.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetLabel(state.range(0) == 0 ? "1,000,000 GBK lines" : "50 MB of '/'");
}
BENCHMARK(BM_ImportLargeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every row's status changes once per pass, as the monitor's results set them.
void BM_StatusPass(benchmark::State& state) {
    hostrune::HostListModel model;
    model.appendRows(hostrune::parseImportText(importText(int(state.range(0)))));
    int pass = 0;
    for (auto _ : state) {
        for (int row = 0; row < model.rowCount(); ++row) {
            const bool online = (row + pass) % 3 != 0;
            model.setStatus(row, online ? hostrune::HostStatus::Online : hostrune::HostStatus::Offline);
        }
        ++pass;
    }
    state.SetItemsProcessed(state.iterations() * model.rowCount());
}
BENCHMARK(BM_StatusPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
