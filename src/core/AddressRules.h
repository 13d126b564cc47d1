#pragma once

#include "core/HostEntry.h"
#include "core/HostList.h"

#include <QList>
#include <QString>

namespace hostrune {

struct HostAndPort {
    QString host;
    QString port;
};

// Splits a row's address text at ":": fewer than two pieces give the whole text and "3389"; otherwise
// the first two pieces. Nothing is trimmed or checked.
HostAndPort splitAddress(const QString& address);

// The first row (in stored order) whose address is `address`: the same text, or else the same host (letters in
// either case) and port, a missing port counting as 3389. -1 when no row has it.
int findHostByAddress(const HostList& hosts, const QString& address);

} // namespace hostrune
