// hostrune-rdp-bridge FILE /MODE [--remove-file] [--report-fd=N]
//
// Stands in for the Windows Remote Desktop client on systems that have FreeRDP: reads the connection file
// the program wrote, takes the password out of its protected blob with the user's key, and starts xfreerdp
// on a corrected private copy with the password on its standard input. The password never reaches a
// command line, the environment or a file. Exits with xfreerdp's exit status; with --report-fd it also writes
// that status and a one-word reason to the given descriptor, so the program can tell the user why a
// connection failed. With --remove-file the connection file goes as soon as it has been read. FreeRDP's messages, and the bridge's own, go to a log in the user's state folder (FreeRdpLog),
// not to the terminal the program was started from.

#include "launch/FreeRdpFile.h"
#include "launch/FreeRdpLog.h"
#include "launch/PasswordBlob.h"
#include "launch/RdpClient.h"
#include "services/DataProtection.h"
#include "services/FileIo.h"
#include "services/Gb18030.h"
#include "services/platform/PosixFiles.h"
#include "services/platform/PosixProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace hostrune;

namespace {

// The copy's path for the termination handler, which may only make async-signal-safe calls.
char g_copyPath[4096];
int g_reportFd = -1;
FreeRdpLog* g_log = nullptr;

// Ended from outside (logout, kill): the copy goes with the bridge; the client, already connecting, stays.
extern "C" void onTermination(int signal) {
    if (g_copyPath[0] != '\0') {
        ::unlink(g_copyPath);
    }
    ::_exit(128 + signal);
}

int finish(int code, const char* reason) {
    if (g_reportFd >= 0) {
        const QByteArray line = clientEndReport(code, QString::fromLatin1(reason));
        (void)!::write(g_reportFd, line.constData(), std::size_t(line.size()));
        ::close(g_reportFd);
        g_reportFd = -1;
    }
    return code;
}

int fail(const QString& message, int code, const char* reason) {
    g_log->note(message);
    return finish(code, reason);
}

void report(const QByteArray& line) {
    if (g_reportFd >= 0) {
        (void)!::write(g_reportFd, line.constData(), std::size_t(line.size()));
    }
}

// What the bridge's own connect to the host's port found. It is made as FreeRDP starts, so that a reason given
// later is one seen at the time of the connection, not after it (a server that hung and was then stopped would
// otherwise read as "refused").
enum Probe : int { Pending, Open, Refused, NoAnswer, Unreachable };
std::atomic<int> g_probe{Pending};

const char* probeWord(int probe) {
    switch (probe) {
    case Open:
        return "open";
    case Refused:
        return "refused";
    case Unreachable:
        return "unreachable";
    default:
        return "no-answer"; // nothing came back within the time it was given
    }
}

int probeServer(const QString& host, const QString& port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), port.toUtf8().constData(), &hints, &found) != 0) {
        return Unreachable;
    }
    int result = Unreachable;
    for (addrinfo* ai = found; ai != nullptr && result != Open; ai = ai->ai_next) {
        const int s = ::socket(ai->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0) {
            continue;
        }
        int error = ::connect(s, ai->ai_addr, ai->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            pollfd waiting{s, POLLOUT, 0};
            socklen_t size = sizeof error;
            const int ready = ::poll(&waiting, 1, timeoutMs);
            error = ready == 1 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : ETIMEDOUT;
        }
        ::close(s);
        if (error == 0) {
            result = Open;
        } else if (error == ECONNREFUSED) {
            result = Refused;
        } else if (error == ETIMEDOUT && result != Refused) {
            result = NoAnswer;
        }
    }
    ::freeaddrinfo(found);
    return result;
}

// Starts the probe of the host in `connectionText` on a thread of its own; g_probe holds its result.
void startProbe(const QString& connectionText, int timeoutMs) {
    const qsizetype at = connectionText.indexOf(u"full address:s:"_qs);
    if (at < 0) {
        g_probe = Unreachable;
        return;
    }
    QString address = connectionText.mid(at + 15);
    address.truncate(address.indexOf(u'\r') < 0 ? address.size() : address.indexOf(u'\r'));
    const qsizetype colon = address.lastIndexOf(u':');
    QString host = colon < 0 ? address : address.left(colon);
    const QString port = colon < 0 ? u"3389"_qs : address.mid(colon + 1);
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        host = host.mid(1, host.size() - 2);
    }
    std::thread([host, port, timeoutMs] { g_probe = probeServer(host, port, timeoutMs); }).detach();
}

const char* reasonFor(int exitCode, const QByteArray& errorOutput, bool hadSession) {
    switch (classifyFreeRdpEnd(exitCode, errorOutput)) {
    case FreeRdpEnd::Normal:
        return "ok";
    case FreeRdpEnd::Credentials:
        return "credentials";
    case FreeRdpEnd::Certificate:
        return "certificate";
    case FreeRdpEnd::Unexplained:
        break;
    }
    // A session that was there ended for a reason FreeRDP did not give; so did a connection the port answered.
    if (hadSession) {
        return "failed";
    }
    // FreeRDP gives up at once on a refused port, maybe before the probe has its answer: a moment more for it.
    for (int i = 0; i < 30 && g_probe == Pending; ++i) {
        ::usleep(100 * 1000);
    }
    const int probe = g_probe;
    return probe == Open ? "failed" : probeWord(probe);
}

} // namespace

int main(int argc, char** argv) {
    bool removeFile = false;
    int sessionWaitMs = 0;
    bool usage = argc < 3;
    for (int i = 3; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], kBridgeRemoveOption) == 0) {
            removeFile = true;
        } else if (std::strncmp(argv[i], kBridgeSessionWaitOption, std::strlen(kBridgeSessionWaitOption)) == 0) {
            sessionWaitMs = std::atoi(argv[i] + std::strlen(kBridgeSessionWaitOption)) * 1000;
        } else if (std::strncmp(argv[i], kBridgeReportOption, std::strlen(kBridgeReportOption)) == 0) {
            g_reportFd = std::atoi(argv[i] + std::strlen(kBridgeReportOption));
            // The report is the program's: neither xfreerdp nor anything else started here may hold it open.
            if (g_reportFd < 3 || ::fcntl(g_reportFd, F_SETFD, FD_CLOEXEC) != 0) {
                g_reportFd = -1;
            }
        } else {
            usage = true;
        }
    }
    if (usage) {
        std::fprintf(stderr, "usage: hostrune-rdp-bridge CONNECTION-FILE /MODE [%s] [%sSECONDS] [%sN]\n",
                     kBridgeRemoveOption, kBridgeSessionWaitOption, kBridgeReportOption);
        return 2;
    }
    // A client that ends before reading its password must not take the bridge down with it.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QString path = QFile::decodeName(argv[1]);
    const QString clientSwitch = QString::fromLocal8Bit(argv[2]);

    FreeRdpLog log;
    g_log = &log;
    QString logError;
    if (!log.open(logError)) {
        // The one line that may reach a terminal: where the messages would have been, and why they are not.
        std::fprintf(stderr, "hostrune-rdp-bridge: FreeRDP's messages are not kept: %s\n",
                     logError.toLocal8Bit().constData());
    }
    log.note(u"connection file "_qs + path + u", switch "_qs + clientSwitch);

    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes) {
        return fail(u"cannot read "_qs + path, 3, "no-file");
    }
    // Read once: from here on only the private copy below is needed, and it goes when the client ends.
    if (removeFile && !QFile::remove(path)) {
        log.note(u"cannot remove "_qs + path);
    }
    const FreeRdpFile file = freeRdpFileFrom(decodeGb18030(*bytes).text);

    QString error;
    const std::optional<QString> password = passwordFromBlob(file.passwordBlob, dataProtection(), error);
    if (!password) {
        return fail(u"no password for "_qs + path + u": "_qs + error, 4, "no-password");
    }

    // The copy goes beside the connection file, once that folder is checked to be this user's alone.
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    std::string reason;
    if (!platform::ensurePrivateFolder(QFile::encodeName(folder.chopped(1)).toStdString(), reason)) {
        return fail(QString::fromStdString(reason), 5, "no-copy");
    }
    // FreeRDP recognises a connection file by its ".rdp" ending; QTemporaryFile makes it 0600, exclusively.
    QTemporaryFile copy(folder + QFileInfo(path).completeBaseName() + u"-XXXXXX.rdp"_qs);
    if (!copy.open() || copy.write(file.text.toUtf8()) != file.text.toUtf8().size() || !copy.flush()) {
        return fail(u"cannot write the copy for FreeRDP in "_qs + folder, 5, "no-copy");
    }

    const QByteArray copyPath = QFile::encodeName(copy.fileName());
    if (copyPath.size() < qsizetype(sizeof g_copyPath)) {
        std::memcpy(g_copyPath, copyPath.constData(), std::size_t(copyPath.size()) + 1);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            std::signal(signal, onTermination);
        }
    }

    QProcess client;
    // Its messages (its log goes to both outputs) go to the log as they come, and the latest are kept here to find
    // out why a connection failed.
    client.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments = freeRdpArguments(copy.fileName(), clientSwitch) << freeRdpStateLogArgument();
    startProbe(file.text, sessionWaitMs > 0 ? sessionWaitMs : kSessionWaitSeconds * 1000);
    // FreeRDP writes its connection states to standard output, which a pipe would hold back until it is full or the
    // client ends: line by line, they tell the moment the session is there.
    if (platform::findOnPath("stdbuf")) {
        client.start(u"stdbuf"_qs, QStringList{u"-oL"_qs, u"xfreerdp"_qs} + arguments);
    } else {
        client.start(u"xfreerdp"_qs, arguments);
    }
    if (!client.waitForStarted(10000)) {
        return fail(u"cannot start xfreerdp: "_qs + client.errorString(), 6, "no-client");
    }
    log.note(u"xfreerdp started for "_qs + file.text.section(u"full address:s:"_qs, 1).section(u'\r', 0, 0));
    QByteArray secret = password->toUtf8();
    secret.append('\n');
    client.write(secret);
    secret.fill('\0');
    client.closeWriteChannel();

    // The reasons show in the last messages before the end; a long session's earlier ones do not matter for that.
    constexpr qsizetype kMessagesKept = 1024 * 1024;
    static constexpr char kActive[] = "--> CONNECTION_STATE_ACTIVE";
    QByteArray messages;
    bool session = false;
    bool toldNoSession = false;
    QElapsedTimer waiting;
    waiting.start();
    const auto take = [&] {
        const QByteArray more = client.readAll();
        log.write(more);
        messages.append(more);
        if (!session && messages.right(more.size() + qsizetype(sizeof kActive)).contains(kActive)) {
            session = true;
            log.note(u"session established"_qs);
            report(clientSessionReport());
        }
        if (messages.size() > kMessagesKept) {
            messages.remove(0, messages.size() - kMessagesKept);
        }
    };
    while (client.state() != QProcess::NotRunning) {
        if (!client.waitForReadyRead(250) && client.state() != QProcess::NotRunning) {
            client.waitForFinished(50);
        }
        take();
        if (sessionWaitMs > 0 && !session && !toldNoSession && waiting.elapsed() >= sessionWaitMs) {
            toldNoSession = true;
            const char* seen = probeWord(g_probe);
            log.note(u"no session after "_qs + QString::number(sessionWaitMs / 1000) + u" s; the port: "_qs +
                     QLatin1String(seen));
            report(clientNoSessionReport(QLatin1String(seen)));
        }
    }
    take();
    copy.remove();
    const int code = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : 128 + 9;
    const char* endReason = code == 128 + 9 ? "failed" : reasonFor(code, messages, session);
    log.note(u"xfreerdp ended with status "_qs + QString::number(code) + u": "_qs + QLatin1String(endReason));
    return finish(code, endReason);
}
