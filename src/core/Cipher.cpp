#include "core/Cipher.h"

#include <array>
#include <cstring>

namespace hostrune {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Digit value of every byte: 0-15 for hex digits of either case, -2 for anything else (the stored
// format's reader gives non-digits that value, and files depend on it).
constexpr std::array<qint8, 256> makeDigitTable() {
    std::array<qint8, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = -2;
    }
    for (int d = 0; d < 10; ++d) {
        table['0' + d] = static_cast<qint8>(d);
    }
    for (int d = 0; d < 6; ++d) {
        table['A' + d] = static_cast<qint8>(10 + d);
        table['a' + d] = static_cast<qint8>(10 + d);
    }
    return table;
}
constexpr std::array<qint8, 256> kDigitValue = makeDigitTable();

// Both registers hold a position plus one and feed it back into the next step; that is what makes
// this stream differ from RC4's.
class KeyStream {
public:
    explicit KeyStream(QByteArrayView key) {
        for (int x = 0; x < 256; ++x) {
            m_s[x] = static_cast<quint8>(x);
        }
        const qsizetype length = key.size();
        unsigned j = 0;
        for (int x = 0; x < 256; ++x) {
            const unsigned k = length > 0 ? static_cast<quint8>(key[x % length]) : 0u;
            j = ((j + m_s[x] + k) & 0xFF) + 1;
            std::swap(m_s[x], m_s[j - 1]);
        }
    }

    quint8 next() {
        m_i = ((m_i + 1) & 0xFF) + 1;
        m_j = ((m_j + m_s[m_i - 1]) & 0xFF) + 1;
        std::swap(m_s[m_i - 1], m_s[m_j - 1]);
        return m_s[(m_s[m_i - 1] + m_s[m_j - 1]) & 0xFF];
    }

private:
    quint8 m_s[256];
    unsigned m_i = 0;
    unsigned m_j = 0;
};

} // namespace

QByteArray encryptToHex(QByteArrayView plain, QByteArrayView key) {
    if (plain.isEmpty()) {
        return {};
    }
    KeyStream stream(key);
    QByteArray hex(plain.size() * 3, Qt::Uninitialized);
    char* out = hex.data();
    const auto* in = reinterpret_cast<const quint8*>(plain.data());
    const qsizetype n = plain.size();
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 b = in[i] ^ stream.next();
        out[0] = kHexDigits[b >> 4];
        out[1] = kHexDigits[b & 15];
        out[2] = ',';
        out += 3;
    }
    return hex;
}

QByteArray decryptFromHex(QByteArrayView hex, QByteArrayView key) {
    // Commas may stand anywhere; what remains is read in pieces of two, a lone last digit alone.
    QByteArray plain((hex.size() + 1) / 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<quint8*>(plain.data());
    qsizetype count = 0;
    KeyStream stream(key);
    const auto* in = reinterpret_cast<const quint8*>(hex.data());
    const qsizetype n = hex.size();
    int pending = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 c = in[i];
        if (c == ',') {
            continue;
        }
        if (pending < 0) {
            pending = c;
            continue;
        }
        const quint8 b = static_cast<quint8>(kDigitValue[pending] * 16 + kDigitValue[c]) ^ stream.next();
        pending = -1;
        if (b == 0) {
            // The text ends before the first zero byte.
            plain.truncate(count);
            return plain;
        }
        out[count++] = b;
    }
    if (pending >= 0) {
        const quint8 b = static_cast<quint8>(kDigitValue[pending]) ^ stream.next();
        if (b != 0) {
            out[count++] = b;
        }
    }
    plain.truncate(count);
    return plain;
}

QByteArray byteToHex(quint8 value) {
    const char digits[2] = {kHexDigits[value >> 4], kHexDigits[value & 15]};
    return QByteArray(digits, 2);
}

qint64 hexToInteger(QByteArrayView digits) {
    // Unsigned arithmetic: long texts wrap around instead of overflowing.
    quint64 value = 0;
    for (const char c : digits) {
        value = value * 16 + static_cast<quint64>(static_cast<qint64>(kDigitValue[static_cast<quint8>(c)]));
    }
    return static_cast<qint64>(value);
}

} // namespace hostrune
