// Load and save of Remote.db with 1,000, 10,000 and 100,000 loopback hosts: time per operation and the
// peak heap it needs beyond what was live before (counted by wrapping the allocator), plus the process's
// peak resident size so far.
#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/RemoteDb.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>

// ---- heap accounting: every malloc of the process (Qt's included) passes through here ----
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void noteAllocated(void* p) {
    if (p) {
        const long long now = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                              static_cast<long long>(malloc_usable_size(p));
        long long peak = g_peak.load();
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
}
void noteFreed(void* p) {
    if (p) {
        g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    }
}
} // namespace

extern "C" {
void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    noteAllocated(p);
    return p;
}
void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    noteAllocated(p);
    return p;
}
void* realloc(void* old, size_t size) {
    noteFreed(old);
    void* p = __libc_realloc(old, size);
    noteAllocated(p ? p : (size ? old : nullptr));
    return p;
}
void free(void* p) {
    noteFreed(p);
    __libc_free(p);
}
}

namespace {

using namespace hostrune;

void fillHosts(HostList& model, int count) {
    QList<HostEntry> hosts;
    hosts.reserve(count);
    for (int i = 0; i < count; ++i) {
        hosts.append({QStringLiteral("127.%1.%2.%3:3389").arg(i >> 16 & 255).arg(i >> 8 & 255).arg(i & 255),
                      QStringLiteral("administrator"), hostrune::HostStatus::Checking,
                      QStringLiteral("P@ssw0rd-%1").arg(i)});
    }
    model.append(hosts);
}

void reportMemory(benchmark::State& state, long long baseline) {
    state.counters["peak_heap_MB"] = static_cast<double>(g_peak.load() - baseline) / (1024.0 * 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void saveHosts(benchmark::State& state) {
    HostList model;
    fillHosts(model, static_cast<int>(state.range(0)));
    ConnectionSettings settings;
    applySettingsDefaults(settings);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Remote.db"));
    g_peak = g_live.load();
    const long long baseline = g_live.load();
    for (auto _ : state) {
        const RemoteDbSaveResult result = saveRemoteDb(path, model, settings);
        if (!result.ok) {
            state.SkipWithError("save failed");
        }
    }
    reportMemory(state, baseline);
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["hosts"] = static_cast<double>(state.range(0));
}

void loadHosts(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Remote.db"));
    {
        HostList model;
        fillHosts(model, static_cast<int>(state.range(0)));
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        saveRemoteDb(path, model, settings);
    }
    g_peak = g_live.load();
    const long long baseline = g_live.load();
    for (auto _ : state) {
        auto model = std::make_unique<HostList>();
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        const RemoteDbLoadResult result = loadRemoteDb(path, *model, settings);
        if (result.hostCount != state.range(0)) {
            state.SkipWithError("wrong number of hosts loaded");
        }
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    reportMemory(state, baseline);
    state.counters["hosts"] = static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(saveHosts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(loadHosts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
