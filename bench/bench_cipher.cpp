// Throughput of the stored file's cipher with its hex text, in both directions, and of its check value (SHA-256:
// Qt's, and ours with the portable code and with the SHA extensions where the processor has them).
#include "core/Cipher.h"
#include "core/Sha256.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCryptographicHash>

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

// The check value over a document of the given size.
void checkValueQt(benchmark::State& state) {
    const QByteArray document = plainText(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCryptographicHash::hash(document, QCryptographicHash::Sha256));
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

void checkValue(benchmark::State& state, hostrune::Sha256Code code) {
    if (!hostrune::hasSha256Code(code)) {
        state.SkipWithError("this processor has no SHA extensions");
        return;
    }
    const QByteArray document = plainText(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(hostrune::sha256With(document, code));
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

BENCHMARK(encipherToHex)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(decipherFromHex)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

BENCHMARK(checkValueQt)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(checkValue, portable, hostrune::Sha256Code::Portable)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(checkValue, shaExtensions, hostrune::Sha256Code::ShaExtensions)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
