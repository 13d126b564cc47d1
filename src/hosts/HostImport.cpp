#include "hosts/HostImport.h"

#include "services/Gb18030.h"
#include "services/TextRules.h"

#include <QStringDecoder>

namespace hostrune {

namespace {

bool hasPrefix(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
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

bool hasNonAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

QByteArrayView truncateAtZero(QByteArrayView bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    return zero >= 0 ? bytes.first(zero) : bytes;
}

// UTF-16 text ends at the first zero code unit.
QByteArrayView truncateAtZeroUnit(QByteArrayView bytes) {
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0) {
            return bytes.first(i);
        }
    }
    return bytes;
}

qsizetype lineOfOffset(QByteArrayView bytes, qsizetype offset) {
    return bytes.first(qMin(offset, bytes.size())).count('\n') + 1;
}

bool decodesCleanly(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

// The 1-based line holding the first bad UTF-8 bytes. No sequence spans a line feed, so each line is checked alone.
qsizetype firstBadUtf8Line(QByteArrayView body) {
    qsizetype line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == '\n') {
            if (!decodesCleanly(body.sliced(lineStart, i + 1 - lineStart))) {
                return line;
            }
            ++line;
            lineStart = i + 1;
        }
    }
    return line;
}

ImportText decodeUtf8(QByteArrayView body, ImportEncoding kind) {
    ImportText result;
    result.encoding = kind;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    result.text = decoder.decode(body);
    if (decoder.hasError()) {
        result.ok = false;
        result.errorLine = firstBadUtf8Line(body);
    }
    return result;
}

// The converter copies UTF-16 units as they are, so broken surrogate pairs and a cut-off last unit are found here.
ImportText decodeUtf16(QByteArrayView body, bool littleEndian, ImportEncoding kind) {
    ImportText result;
    result.encoding = kind;
    const qsizetype units = body.size() / 2;
    result.text.resize(units);
    for (qsizetype i = 0; i < units; ++i) {
        const auto first = static_cast<unsigned char>(body[2 * i]);
        const auto second = static_cast<unsigned char>(body[2 * i + 1]);
        result.text[i] = QChar(littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second));
    }
    qsizetype line = 1;
    for (qsizetype i = 0; i < units; ++i) {
        const QChar c = result.text[i];
        if (c == QLatin1Char('\n')) {
            ++line;
        } else if (c.isHighSurrogate() && i + 1 < units && result.text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            result.ok = false;
            result.errorLine = line;
            return result;
        }
    }
    if (body.size() % 2 != 0) {
        result.ok = false;
        result.errorLine = line;
    }
    return result;
}

} // namespace

ImportText decodeImportBytes(const QByteArray& bytes) {
    if (hasPrefix(bytes, {0xEF, 0xBB, 0xBF})) {
        const QByteArrayView body = truncateAtZero(QByteArrayView(bytes).sliced(3));
        return decodeUtf8(body, ImportEncoding::Utf8Bom);
    }
    if (hasPrefix(bytes, {0xFF, 0xFE})) {
        return decodeUtf16(truncateAtZeroUnit(QByteArrayView(bytes).sliced(2)), true, ImportEncoding::Utf16LeBom);
    }
    if (hasPrefix(bytes, {0xFE, 0xFF})) {
        return decodeUtf16(truncateAtZeroUnit(QByteArrayView(bytes).sliced(2)), false, ImportEncoding::Utf16BeBom);
    }

    const QByteArrayView body = truncateAtZero(QByteArrayView(bytes));
    if (hasNonAscii(body)) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(body);
        if (!utf8.hasError()) {
            ImportText result;
            result.text = std::move(text);
            result.encoding = ImportEncoding::Utf8;
            return result;
        }
    }

    DecodedText decoded = decodeCodePage936(body);
    ImportText result;
    result.text = std::move(decoded.text);
    result.encoding = ImportEncoding::Gb18030;
    if (!decoded.ok) {
        result.ok = false;
        result.errorLine = lineOfOffset(body, decoded.errorOffset);
    }
    return result;
}

QList<HostEntry> parseImportText(const QString& text) {
    QList<HostEntry> entries;
    // Lines end in CR LF or, as editors on other systems write them, in LF alone; one line is a file too.
    for (QString line : splitText(text, u"\n")) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QStringList pieces = splitText(line, u"/");
        if (pieces.size() < 3) {
            continue;
        }
        HostEntry entry;
        entry.address = pieces[0];
        entry.userName = pieces[1];
        entry.password = pieces[2];
        entry.status = QStringLiteral("检测中");
        entries.append(entry);
    }
    return entries;
}

ImportResult parseImportFile(const QByteArray& bytes) {
    ImportResult result;
    result.decoded = decodeImportBytes(bytes);
    if (result.decoded.ok) {
        result.entries = parseImportText(result.decoded.text);
    }
    return result;
}

} // namespace hostrune
