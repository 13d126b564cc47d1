#pragma once

#include "launch/ClientCommandLine.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace hostrune {

// What a launch asks of the Remote Desktop client: open this connection file in this connection mode (the
// stored text: "console", "Admin", ...).
// How a started client ended, as the bridge reports it: its exit status and one word for the reason ("ok",
// "credentials", "certificate", "refused", "unreachable", "failed", "no-file", "no-password", "no-copy",
// "no-client"). `reported` is false when the bridge ended without a word (it was killed).
struct ClientEnd {
    bool reported = false;
    int exitCode = 0;
    QString reason;
};

// The bridge's option naming the pipe it reports on, followed by the descriptor number.
inline constexpr char kBridgeReportOption[] = "--report-fd=";
// The bridge's option to remove the connection file once it has read it (the program's own files: they hold a
// protected password and nothing needs them afterwards).
inline constexpr char kBridgeRemoveOption[] = "--remove-file";
// The report line the bridge writes, and the reading of it.
QByteArray clientEndReport(int exitCode, const QString& reason);
ClientEnd parseClientEndReport(const QByteArray& report);

// What the bridge tells while the client runs, before its end: the client has a session, or it has none after the
// waiting time (kBridgeSessionWaitOption). `seen` is what the bridge's own connect to the host's port, made as the
// client started, found by then: "open" (it answered), "refused", "no-answer" or "unreachable".
struct ClientProgress {
    bool session = false;
    QString seen; // for no session
};
// The bridge's option for the waiting time in seconds, followed by the number.
inline constexpr char kBridgeSessionWaitOption[] = "--session-wait=";
// The program's waiting time for a session.
inline constexpr int kSessionWaitSeconds = 30;
// The progress lines the bridge writes, and the reading of one (nothing when the line is none).
QByteArray clientSessionReport();
QByteArray clientNoSessionReport(const QString& seen);
std::optional<ClientProgress> parseClientProgress(const QByteArray& line);

struct ClientLaunch {
    QString file;
    QString mode;
    // Called on the starting thread once the client has ended, where the system can tell (the bridge reports it;
    // the Windows client shows its own errors).
    std::function<void(const ClientEnd&)> onEnd;
    // Called on the starting thread with what the client tells before its end, where the system can tell
    // (ClientStarter::watchesSessions).
    std::function<void(const ClientProgress&)> onProgress;
};

// The client's program names: the system's own client (Windows, in ClientCommandLine.h), FreeRDP, and the bridge beside
// this program that hands a connection file to FreeRDP.
inline constexpr char kFreeRdpName[] = "xfreerdp";
inline constexpr char kBridgeName[] = "hostrune-rdp-bridge";

// The system client's command line: "mstsc.exe " + path + " /" + connectionMode, the path in double
// quotes when it holds a blank (see ClientCommandLine.h). Only the Windows start uses it.
QString clientCommandLine(const QString& path, const QString& connectionMode);

// Starts the client without waiting for it to end. A seam: tests install a fake that records the request.
class ClientStarter {
public:
    virtual ~ClientStarter() = default;
    // True once the client (or the bridge) runs; false with a reason.
    virtual bool start(const ClientLaunch& launch, QString& error) = 0;
    // Whether a started client tells when it has a session or has none after the waiting time (onProgress), and
    // then its end (onEnd).
    virtual bool watchesSessions() const { return false; }
};

// The system's way: on Windows the command line clientCommandLine() as it stands, waiting at most 1000 ms
// for the client to become ready for input; elsewhere the bridge beside the program, started detached on
// the file and "/" + mode once FreeRDP is found on PATH.
class SystemClientStarter : public ClientStarter {
public:
    bool start(const ClientLaunch& launch, QString& error) override;
    bool watchesSessions() const override;
};

// The installed implementation; the system one until something else is installed.
ClientStarter& clientStarter();
// Installs `impl` (not owned; nullptr goes back to the system one).
void setClientStarter(ClientStarter* impl);

} // namespace hostrune
