// Single-bit flips of a stored Remote.db: how many load with a changed address, user name or password without a
// word. For a 5-host and a 100-host file, 2,000 flips each (seeded, so runs repeat), over the whole file as a save
// writes it, and over the same file without its check value line, as older files are.
//   build/bin/bench_bitflips [flips] [seed]

#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/RemoteDb.h"
#include "services/Gb18030.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace hostrune;

namespace {

struct Tally {
    int notLoaded = 0; // refused as unreadable (set aside, as today)
    int caught = 0;    // of those: refused because the check value did not match
    int same = 0;      // loaded exactly what was saved (e.g. a hex digit that only changed its case)
    int silent = 0;    // loaded, with a changed address, user name, password or setting
};

QStringList rowsOf(const HostList& hosts, const ConnectionSettings& s) {
    QStringList rows;
    for (int i = 0; i < hosts.size(); ++i) {
        const HostEntry& e = hosts.entry(i);
        rows << e.address + u'|' + e.userName + u'|' + e.password;
    }
    rows << s.desktopWidth << s.desktopHeight << s.screenMode << s.colorDepth << s.keyboardHook << s.drivesToRedirect
         << s.audioMode << s.connectionMode << s.startupAuth << s.startupPassword;
    return rows;
}

Tally flip(const QByteArray& file, const QStringList& expected, int flips, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<qsizetype> bitOf(0, file.size() * 8 - 1);
    Tally tally;
    for (int i = 0; i < flips; ++i) {
        const qsizetype bit = bitOf(random);
        QByteArray flipped = file;
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        HostList hosts;
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        const RemoteDbLoadResult loaded = loadRemoteDbFromBytes(flipped, hosts, settings);
        if (loaded.status != RemoteDbLoadResult::Status::Loaded) {
            ++tally.notLoaded;
            tally.caught += loaded.damaged ? 1 : 0;
        } else if (rowsOf(hosts, settings) == expected) {
            ++tally.same;
        } else {
            ++tally.silent;
        }
    }
    return tally;
}

} // namespace

int main(int argc, char** argv) {
    const int flips = argc > 1 ? std::atoi(argv[1]) : 2000;
    const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 17u;
    const QByteArray checkKey = encodeGb18030(QStringLiteral("\r\n校验="));
    std::printf("%-9s %-16s %7s %10s %8s %8s %8s\n", "hosts", "file", "flips", "not loaded", "caught", "same",
                "silent");
    for (int count : {5, 100}) {
        HostList hosts;
        for (int i = 1; i <= count; ++i) {
            hosts.append(HostEntry{QStringLiteral("127.0.%1.%2:3389").arg(i / 250).arg(i % 250 + 1),
                                   QStringLiteral("administrator%1").arg(i),
                                   {},
                                   QStringLiteral("Pa55-word-%1").arg(i)});
        }
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        const QByteArray withCheck = remoteDbFileBytes(hosts, settings);
        const QByteArray withoutCheck = withCheck.left(withCheck.indexOf(checkKey) + 2);
        const QStringList expected = rowsOf(hosts, settings);
        for (const auto& [name, file] :
             {std::pair{"with check", withCheck}, std::pair{"without check", withoutCheck}}) {
            const Tally t = flip(file, expected, flips, seed);
            std::printf("%-9d %-16s %7d %10d %8d %8d %8d\n", count, name, flips, t.notLoaded, t.caught, t.same,
                        t.silent);
        }
    }
    return 0;
}
