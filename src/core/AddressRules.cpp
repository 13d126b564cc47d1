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

} // namespace hostrune
