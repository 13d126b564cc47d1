#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace hostrune {

// The stored file's stream cipher. RC4-shaped, but its index registers carry a position plus one, so its
// key stream is not RC4's. Hex text is two upper-case digits and a comma per byte.
QByteArray encryptToHex(QByteArrayView plain, QByteArrayView key);
QByteArray decryptFromHex(QByteArrayView hex, QByteArrayView key);
QByteArray byteToHex(quint8 value);
qint64 hexToInteger(QByteArrayView digits);

} // namespace hostrune
