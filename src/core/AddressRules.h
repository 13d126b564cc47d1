#pragma once

#include <QString>

namespace hostrune {

struct HostAndPort {
    QString host;
    QString port;
};

// Splits a row's address text at ":": fewer than two pieces give the whole text and "3389"; otherwise
// the first two pieces. Nothing is trimmed or checked.
HostAndPort splitAddress(const QString& address);

} // namespace hostrune
