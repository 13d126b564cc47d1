#include "services/TextEncoding.h"

#include "services/Gb18030.h"

#include <QStringDecoder>
#include <initializer_list>
#include <vector>

namespace hostrune {

namespace {

bool hasPrefix(QByteArrayView bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < qsizetype(prefix.size())) {
        return false;
    }
    qsizetype i = 0;
    for (unsigned char b : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != b) {
            return false;
        }
    }
    return true;
}

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The UTF-16 byte order shown by the zero bytes of the first part of the text: ASCII characters, which every host
// line holds, have a zero high byte; text in a one-byte encoding has no zero byte before its end.
std::optional<TextEncoding> utf16ByZeroBytes(QByteArrayView bytes) {
    const qsizetype size = qMin<qsizetype>(bytes.size(), 64 * 1024) & ~qsizetype(1);
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i < size; i += 2) {
        zeroEven += bytes[i] == 0;
        zeroOdd += bytes[i + 1] == 0;
    }
    const qsizetype units = size / 2;
    if (units == 0) {
        return std::nullopt;
    }
    if (zeroOdd * 4 >= units && zeroEven * 4 < zeroOdd) {
        return TextEncoding::Utf16Le;
    }
    if (zeroEven * 4 >= units && zeroOdd * 4 < zeroEven) {
        return TextEncoding::Utf16Be;
    }
    return std::nullopt;
}

// UTF-8 or GBK for text without a byte-order mark and without UTF-16's zero bytes.
TextEncoding eightBitEncoding(QByteArrayView body) {
    if (isAscii(body)) {
        return TextEncoding::Gb18030;
    }
    if (isValidUtf8(body)) {
        return TextEncoding::Utf8;
    }
    // Some line is not UTF-8: let the lines with other than ASCII vote, so one damaged line in a UTF-8 file does
    // not turn the rest into nonsense.
    qsizetype utf8 = 0;
    qsizetype other = 0;
    forEachLine(body, [&](QByteArrayView line) {
        if (!isAscii(line)) {
            ++(isValidUtf8(line) ? utf8 : other);
        }
    });
    return utf8 > other ? TextEncoding::Utf8 : TextEncoding::Gb18030;
}

// Stateless: a sequence cut off at the end is an error, not held back for a next call. A byte-order mark at the
// start is dropped, as QString::fromUtf8 drops it.
constexpr QStringConverter::Flags kStrictUtf8 = QStringConverter::Flag::Stateless;

} // namespace

TextEncoding detectTextEncoding(QByteArrayView bytes) {
    if (hasPrefix(bytes, {0xEF, 0xBB, 0xBF})) {
        return TextEncoding::Utf8Bom;
    }
    if (hasPrefix(bytes, {0xFF, 0xFE})) {
        return TextEncoding::Utf16LeBom;
    }
    if (hasPrefix(bytes, {0xFE, 0xFF})) {
        return TextEncoding::Utf16BeBom;
    }
    if (const std::optional<TextEncoding> utf16 = utf16ByZeroBytes(bytes)) {
        return *utf16;
    }
    return eightBitEncoding(bytes);
}

bool isValidUtf8(QByteArrayView bytes) {
    // A piece at a time into one buffer, so a file of many megabytes is checked without its whole text in memory.
    // A piece ends just after an ASCII byte, which no longer sequence holds, so no sequence is split.
    constexpr qsizetype kPieceBytes = 64 * 1024;
    QStringDecoder decoder(QStringConverter::Utf8, kStrictUtf8);
    std::vector<QChar> buffer;
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype end = qMin(from + kPieceBytes, bytes.size());
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end - 1]) >= 0x80) {
            ++end;
        }
        const QByteArrayView piece = bytes.sliced(from, end - from);
        buffer.resize(std::size_t(decoder.requiredSpace(piece.size())));
        decoder.appendToBuffer(buffer.data(), piece);
        if (decoder.hasError()) {
            return false;
        }
        from = end;
    }
    return true;
}

std::optional<QString> decodeEightBitText(QByteArrayView bytes, bool utf8) {
    if (isAscii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    if (utf8) {
        QStringDecoder decoder(QStringConverter::Utf8, kStrictUtf8);
        QString text = decoder.decode(bytes); // the conversion runs only when the result is taken
        if (decoder.hasError()) {
            return std::nullopt;
        }
        return text;
    }
    // Files written on Windows are code page 936, which reads a few bytes GB18030 does not.
    DecodedText decoded = decodeCodePage936(bytes);
    if (!decoded.ok) {
        return std::nullopt;
    }
    return std::move(decoded.text);
}

} // namespace hostrune
