// hostrune-rdp-bridge FILE /MODE
//
// Stands in for the Windows Remote Desktop client on systems that have FreeRDP: reads the connection file
// the program wrote, takes the password out of its protected blob with the user's key, and starts xfreerdp
// on a corrected private copy with the password on its standard input. The password never reaches a
// command line, the environment or a file. Exits with xfreerdp's exit status.

#include "launch/FreeRdpFile.h"
#include "launch/PasswordBlob.h"
#include "services/DataProtection.h"
#include "services/FileIo.h"
#include "services/Gb18030.h"
#include "services/PrivateFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace hostrune;

namespace {

// The copy's path for the termination handler, which may only make async-signal-safe calls.
char g_copyPath[4096];

// Ended from outside (logout, kill): the copy goes with the bridge; the client, already connecting, stays.
extern "C" void onTermination(int signal) {
    if (g_copyPath[0] != '\0') {
        ::unlink(g_copyPath);
    }
    ::_exit(128 + signal);
}

int fail(const QString& message, int code) {
    std::fprintf(stderr, "hostrune-rdp-bridge: %s\n", message.toLocal8Bit().constData());
    return code;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hostrune-rdp-bridge CONNECTION-FILE /MODE\n");
        return 2;
    }
    // A client that ends before reading its password must not take the bridge down with it.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QString path = QFile::decodeName(argv[1]);
    const QString clientSwitch = QString::fromLocal8Bit(argv[2]);

    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes) {
        return fail(u"cannot read "_qs + path, 3);
    }
    const FreeRdpFile file = freeRdpFileFrom(decodeGb18030(*bytes).text);

    QString error;
    const std::optional<QString> password = passwordFromBlob(file.passwordBlob, dataProtection(), error);
    if (!password) {
        return fail(u"no password for "_qs + path + u": "_qs + error, 4);
    }

    QString folder;
    if (!connectionFileFolder(folder, error)) {
        return fail(error, 5);
    }
    // FreeRDP recognises a connection file by its ".rdp" ending; QTemporaryFile makes it 0600, exclusively.
    QTemporaryFile copy(folder + QFileInfo(path).completeBaseName() + u"-XXXXXX.rdp"_qs);
    if (!copy.open() || copy.write(file.text.toUtf8()) != file.text.toUtf8().size() || !copy.flush()) {
        return fail(u"cannot write the copy for FreeRDP in "_qs + folder, 5);
    }

    const QByteArray copyPath = QFile::encodeName(copy.fileName());
    if (copyPath.size() < qsizetype(sizeof g_copyPath)) {
        std::memcpy(g_copyPath, copyPath.constData(), std::size_t(copyPath.size()) + 1);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            std::signal(signal, onTermination);
        }
    }

    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(u"xfreerdp"_qs, freeRdpArguments(copy.fileName(), clientSwitch));
    if (!client.waitForStarted(10000)) {
        return fail(u"cannot start xfreerdp: "_qs + client.errorString(), 6);
    }
    QByteArray secret = password->toUtf8();
    secret.append('\n');
    client.write(secret);
    secret.fill('\0');
    client.closeWriteChannel();
    client.waitForFinished(-1);
    copy.remove();
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : 128 + 9;
}
