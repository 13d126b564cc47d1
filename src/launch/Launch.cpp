#include "launch/Launch.h"

#include "core/AddressRules.h"
#include "launch/ConnectionFiles.h"
#include "launch/ConnectionText.h"
#include "launch/PasswordBlob.h"
#include "launch/RdpClient.h"
#include "services/Gb18030.h"
#include "services/PrivateFiles.h"

#include <QDir>
#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#ifdef _MSC_VER
#include <intrin.h>
#else
#include <x86intrin.h>
#endif
#define HOSTRUNE_HAVE_TSC 1
#endif

namespace hostrune {

namespace {

std::uint32_t cycleCounter() {
#ifdef HOSTRUNE_HAVE_TSC
    return static_cast<std::uint32_t>(__rdtsc());
#else
    return static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
#endif
}

} // namespace

int randomInRange(int low, int high) {
    if (high < low) {
        return 0;
    }
    const std::uint32_t v = cycleCounter() * 23u + 7u;
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(high) - low + 1);
    // span is 0 only for the full 32-bit range, where every value is already in range.
    const std::uint32_t offset = span == 0 ? v : v % span;
    return static_cast<int>(static_cast<std::int64_t>(low) + offset);
}

QString randomLetters(int count, int mode) {
    QString letters;
    for (int i = 0; i < count; ++i) {
        bool lower = mode == 0;
        if (mode != 0 && mode != 1) {
            lower = randomInRange(1, 2) == 1;
        }
        letters.append(QChar(lower ? randomInRange(97, 122) : randomInRange(65, 90)));
    }
    return letters;
}

QString randomDigits(int count, int mode) {
    static constexpr char odd[] = {'1', '3', '5', '7', '9'};
    static constexpr char even[] = {'0', '2', '4', '6', '8'};
    QString digits;
    for (int i = 0; i < count; ++i) {
        if (mode == 0) {
            digits.append(QChar(u'0' + randomInRange(1, 10) - 1));
        } else {
            const int pick = randomInRange(1, 5) - 1;
            digits.append(QLatin1Char(mode == 1 ? odd[pick] : even[pick]));
        }
    }
    return digits;
}

QString connectionFileName() {
    return u"SUN_"_qs + randomLetters(4, 2) + randomDigits(4, 2) + u".SUN"_qs;
}

LaunchTarget launchTargetOf(const HostEntry& host, QString* protectionError) {
    const HostAndPort split = splitAddress(host.address);
    return LaunchTarget{split.host, split.port, host.userName, makePasswordBlob(host.password, protectionError)};
}

bool writeConnectionFile(const HostEntry& host, const ConnectionSettings& settings, LaunchResult& result) {
    result.target = launchTargetOf(host, &result.protectionError);
    const QString text = buildConnectionText(settings, result.target);

    QString folder;
    if (!connectionFileFolder(folder, result.error)) {
        return false;
    }
    const QString path = QDir::toNativeSeparators(folder + connectionFileName());
    // Noted before writing: a file cut short by a failed write is removed at the end of the run too.
    noteConnectionFile(path);
    // A client started on a missing or cut file would only fail later with a less helpful message.
    if (!writeOwnerOnlyFile(path, encodeGb18030(text), result.error)) {
        return false;
    }
    result.filePath = path;
    return true;
}

LaunchResult launchSelectedHost(const std::optional<HostEntry>& host, const ConnectionSettings& settings,
                                const std::function<void(const ClientEnd&)>& onClientEnd,
                                const std::function<void(const ClientProgress&)>& onProgress) {
    LaunchResult result;
    if (!host) {
        result.status = LaunchResult::Status::NoHostChosen;
    } else if (!writeConnectionFile(*host, settings, result)) {
        result.status = LaunchResult::Status::FileNotWritten;
    } else if (!clientStarter().start(ClientLaunch{result.filePath, settings.connectionMode, onClientEnd, onProgress},
                                      result.error)) {
        result.status = LaunchResult::Status::ClientNotStarted;
    }
    return result;
}

} // namespace hostrune
