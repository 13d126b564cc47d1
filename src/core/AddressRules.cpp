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

int findHostByAddress(const HostList& hosts, const QString& address) {
    int row = 0;
    for (const HostEntry& host : hosts) {
        if (host.address == address) {
            return row;
        }
        ++row;
    }
    const HostAndPort wanted = splitAddress(address);
    row = 0;
    for (const HostEntry& host : hosts) {
        const HostAndPort stored = splitAddress(host.address);
        if (stored.port == wanted.port && stored.host.compare(wanted.host, Qt::CaseInsensitive) == 0) {
            return row;
        }
        ++row;
    }
    return -1;
}

} // namespace hostrune
