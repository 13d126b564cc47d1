#include "launch/RdpClient.h"

#include "launch/ClientCommandLine.h"

#include <QList>
#include <atomic>

namespace hostrune {

namespace {

SystemClientStarter g_system;
std::atomic<ClientStarter*> g_installed{nullptr};

} // namespace

QString clientCommandLine(const QString& path, const QString& connectionMode) {
    return QString::fromStdString(clientCommandLine(path.toStdString(), connectionMode.toStdString()));
}

QByteArray clientEndReport(int exitCode, const QString& reason) {
    return QByteArray::number(exitCode) + ' ' + reason.toLatin1() + '\n';
}

ClientEnd parseClientEndReport(const QByteArray& report) {
    ClientEnd end;
    const QList<QByteArray> words = report.trimmed().split(' ');
    bool number = false;
    const int code = words.size() == 2 ? words[0].toInt(&number) : 0;
    if (number) {
        end.reported = true;
        end.exitCode = code;
        end.reason = QString::fromLatin1(words[1]);
    }
    return end;
}

QByteArray clientSessionReport() {
    return QByteArrayLiteral("session\n");
}

QByteArray clientNoSessionReport(const QString& seen) {
    return "no-session " + seen.toLatin1() + '\n';
}

std::optional<ClientProgress> parseClientProgress(const QByteArray& line) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() == 1 && words[0] == "session") {
        return ClientProgress{true, {}};
    }
    if (words.size() == 2 && words[0] == "no-session") {
        return ClientProgress{false, QString::fromLatin1(words[1])};
    }
    return std::nullopt;
}

ClientStarter& clientStarter() {
    ClientStarter* impl = g_installed.load();
    return impl ? *impl : g_system;
}

void setClientStarter(ClientStarter* impl) {
    g_installed.store(impl);
}

} // namespace hostrune
