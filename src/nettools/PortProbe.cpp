#include "nettools/PortProbe.h"

#include "core/AddressRules.h"
#include "nettools/ToolRun.h"
#include "services/Net.h"

#include <QCoreApplication>

namespace hostrune {

ProbeTarget probeTarget(const QString& boxText) {
    const HostAndPort split = splitAddress(boxText);
    return {split.host, split.port};
}

QString probeHeader(const ProbeTarget& target) {
    return QCoreApplication::translate("PortProbe", "IP:%1，端口:%2检测中:").arg(target.host, target.port) +
           QStringLiteral("\r\n\r\n");
}

QString probeLine(const ProbeTarget& target, bool open) {
    return (open ? QCoreApplication::translate("PortProbe", "IP:%1，端口:%2开放的")
                 : QCoreApplication::translate("PortProbe", "IP:%1，端口:%2关闭的"))
               .arg(target.host, target.port) +
           QStringLiteral("\r\n");
}

void startPortProbe(ToolRun& run, const ProbeTarget& target, ProbeConnector connector) {
    if (!connector) {
        connector = &connectToHost;
    }
    run.start(probeHeader(target), [target, connector](const std::atomic<bool>& stop, const ToolRun::Append& append) {
        const long long port = portNumberFromText(target.port);
        for (int attempt = 1; attempt <= kProbeCount; ++attempt) {
            const bool open = connector(target.host, port, kProbeTimeoutMs, &stop);
            if (stop) {
                return;
            }
            append(probeLine(target, open));
        }
    });
}

} // namespace hostrune
