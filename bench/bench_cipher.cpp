// Throughput of the stored file's cipher with its hex text, in both directions.
#include "core/Cipher.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

const QByteArray kKey = QByteArrayLiteral("MoxRudo47392");

QByteArray plainText(qsizetype size) {
    QByteArray text(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        text[i] = static_cast<char>('!' + (i * 7) % 90); // printable, never zero
    }
    return text;
}

// Bytes per second counts plain-text bytes in both directions.
void encipherToHex(benchmark::State& state) {
    const QByteArray plain = plainText(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(hostrune::encryptToHex(plain, kKey));
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}

void decipherFromHex(benchmark::State& state) {
    const QByteArray plain = plainText(state.range(0));
    const QByteArray hex = hostrune::encryptToHex(plain, kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(hostrune::decryptFromHex(hex, kKey));
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}

} // namespace

BENCHMARK(encipherToHex)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(decipherFromHex)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
