#pragma once

#include "core/ConnectionSettings.h"
#include "core/HostEntry.h"
#include "launch/ConnectionText.h"
#include "launch/RdpClient.h"

#include <QString>
#include <functional>
#include <optional>

namespace hostrune {

// An integer in low..high inclusive drawn from the processor's time-stamp counter (a high-resolution
// clock where there is none); 0 when high is below low. No state, no seed.
int randomInRange(int low, int high);
// `count` ASCII letters: mode 0 lower case, 1 upper case, otherwise each letter's case at random.
QString randomLetters(int count, int mode);
// `count` digits: mode 0 any digit, 1 odd digits, otherwise even digits.
QString randomDigits(int count, int mode);
// "SUN_" + four letters of either case + four even digits + ".SUN".
QString connectionFileName();

// What a launch came to; the window decides what the user is told.
struct LaunchResult {
    enum class Status { Started, NoHostChosen, FileNotWritten, ClientNotStarted };
    Status status = Status::Started;
    QString error; // the reason, for FileNotWritten and ClientNotStarted
    // Why the password could not be protected; the file then holds none and the client has to ask for it.
    QString protectionError;
    // Where it connects (empty when no host was chosen) and the connection file written for it (empty when none was).
    LaunchTarget target;
    QString filePath;
};

// The launch target of `host`: its address split by the address rule, its user name and a fresh password blob. A
// password that cannot be protected leaves the blob "0" and its reason in `protectionError`.
LaunchTarget launchTargetOf(const HostEntry& host, QString* protectionError = nullptr);

// Fills `result.target` from `host`, builds the connection text from it and `settings` and writes its GB18030 bytes
// to a new file in the connection folder, whose path goes to `result.filePath`. False with the reason in
// `result.error` when there is no folder to write to or the file cannot be written whole.
bool writeConnectionFile(const HostEntry& host, const ConnectionSettings& settings, LaunchResult& result);

// The work of a double-click on the host list: `host` is the list's selected host, nothing when none is
// selected. Without a host it touches nothing; otherwise it writes the connection file and starts the Remote
// Desktop client on it through clientStarter() (never on a file that could not be written).
// `onClientEnd`, when given, learns later (on this thread) how the client ended, where the system can tell;
// `onProgress` whether it got a session (ClientStarter::watchesSessions).
LaunchResult launchSelectedHost(const std::optional<HostEntry>& host, const ConnectionSettings& settings,
                                const std::function<void(const ClientEnd&)>& onClientEnd = {},
                                const std::function<void(const ClientProgress&)>& onProgress = {});

} // namespace hostrune
