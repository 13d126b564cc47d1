#include "core/AddressRules.h"

#include <QStringList>

namespace hostrune {

HostAndPort splitAddress(const QString& address) {
    // Empty pieces before a separator count; the empty piece after the last one does not.
    QStringList pieces = address.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (!pieces.isEmpty() && pieces.constLast().isEmpty()) {
        pieces.removeLast();
    }
    if (pieces.size() < 2) {
        return {address, QStringLiteral("3389")};
    }
    return {pieces.at(0), pieces.at(1)};
}

int findHostByAddress(const QList<HostEntry>& hosts, const QString& address) {
    for (qsizetype row = 0; row < hosts.size(); ++row) {
        if (hosts.at(row).address == address) {
            return static_cast<int>(row);
        }
    }
    const HostAndPort wanted = splitAddress(address);
    for (qsizetype row = 0; row < hosts.size(); ++row) {
        const HostAndPort stored = splitAddress(hosts.at(row).address);
        if (stored.port == wanted.port && stored.host.compare(wanted.host, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

} // namespace hostrune
