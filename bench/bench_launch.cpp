// Launch speed: from the double-click handler to the client side running (connection file written and the
// Remote Desktop bridge started). The client is a stand-in `xfreerdp` on PATH that exits at once, so
// FreeRDP's own start-up is not counted. Run from the build's bin folder, where the bridge lies.

#include "core/ConnectionSettings.h"
#include "launch/ConnectionText.h"
#include "launch/Launch.h"
#include "launch/PasswordBlob.h"
#include "services/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace hostrune;

namespace {

struct Host {
    HostEntry entry{
        QStringLiteral("127.0.0.1:3390"), QStringLiteral("administrator"), {}, QStringLiteral("S3cret-password")};
    ConnectionSettings settings;
    Host() { applySettingsDefaults(settings); }
};

void BM_LaunchToBridgeRunning(benchmark::State& state) {
    Host host;
    QString error;
    for (auto _ : state) {
        const LaunchResult result = launchSelectedHost(host.entry, host.settings);
        if (result.status != LaunchResult::Status::Started && error.isEmpty()) {
            error = result.error.isEmpty() ? QStringLiteral("launch refused") : result.error;
        }
    }
    if (!error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(BM_LaunchToBridgeRunning)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_BuildConnectionText(benchmark::State& state) {
    Host host;
    const LaunchTarget target{QStringLiteral("127.0.0.1"), QStringLiteral("3389"), host.entry.userName,
                              makePasswordBlob(QStringLiteral("S3cret-password"))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildConnectionText(host.settings, target));
    }
}
BENCHMARK(BM_BuildConnectionText)->Unit(benchmark::kMicrosecond);

void BM_MakePasswordBlob(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(makePasswordBlob(QStringLiteral("S3cret-password")));
    }
}
BENCHMARK(BM_MakePasswordBlob)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Keys and connection files go to a sandbox; the stand-in client comes first on PATH.
    QTemporaryDir sandbox;
    for (const char* sub : {"config", "tmp", "bin"}) {
        QDir(sandbox.path()).mkpath(QString::fromLatin1(sub));
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path() + QStringLiteral("/config")));
    qputenv("TMPDIR", QFile::encodeName(sandbox.path() + QStringLiteral("/tmp")));
    QFile client(sandbox.path() + QStringLiteral("/bin/xfreerdp"));
    if (!client.open(QIODevice::WriteOnly) || client.write("#!/bin/sh\nexit 0\n") < 0) {
        std::fprintf(stderr, "cannot write the stand-in client\n");
        return 1;
    }
    client.close();
    client.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(sandbox.path() + QStringLiteral("/bin:")) + qgetenv("PATH"));

    QCoreApplication app(argc, argv); // the program directory, where the bridge lies
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
