#include "services/IniFile.h"

#include "services/FileIo.h"
#include "services/Gb18030.h"

#include <QFileInfo>
#include <vector>

namespace hostrune {

namespace {

// The file is worked on as bytes, line by line. In GB18030 neither LF nor '=' can occur inside a
// multi-byte character, so splitting there is safe; only names are decoded, and a value is decoded only
// when it is the one asked for. Lines that are not touched are written back byte for byte, even when
// they hold bytes that do not decode.

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(bytes[end - 1])) {
        --end;
    }
    return bytes.sliced(begin, end - begin);
}

// The lines of the file without their line ends; a final line break does not start another line.
std::vector<QByteArrayView> splitLines(QByteArrayView bytes) {
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            end = bytes.size();
        }
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r') {
            --stop;
        }
        lines.push_back(bytes.sliced(start, stop - start));
        start = end + 1;
    }
    return lines;
}

// The section name when the line is a section header, otherwise nothing.
std::optional<QString> sectionName(QByteArrayView line) {
    const QByteArrayView text = trimmed(line);
    if (text.isEmpty() || text[0] != '[') {
        return std::nullopt;
    }
    // ']' can be the second byte of a double-byte character, so look for it in the decoded text.
    const QString decoded = decodeGb18030(text).text;
    const qsizetype close = decoded.lastIndexOf(QLatin1Char(']'));
    const QString name = close > 0 ? decoded.mid(1, close - 1) : decoded.mid(1);
    return name.trimmed();
}

struct KeyLine {
    QByteArrayView key;
    QByteArrayView value;
};

std::optional<KeyLine> keyLine(QByteArrayView line) {
    const QByteArrayView text = trimmed(line);
    if (text.isEmpty() || text[0] == ';') {
        return std::nullopt;
    }
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) {
        return KeyLine{text, {}};
    }
    return KeyLine{trimmed(text.first(eq)), trimmed(text.sliced(eq + 1))};
}

bool sameName(QByteArrayView bytes, const QString& name) {
    return decodeGb18030(bytes).text.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString readIniValue(const QString& path, const QString& section, const QString& key) {
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes) {
        return {};
    }
    return readIniValueFromBytes(*bytes, section, key);
}

QString readIniValueFromBytes(QByteArrayView fileBytes, const QString& section, const QString& key) {
    return decodeGb18030(readIniValueBytes(fileBytes, section, key)).text;
}

QByteArrayView readIniValueBytes(QByteArrayView fileBytes, const QString& section, const QString& key) {
    bool inSection = false;
    for (QByteArrayView line : splitLines(fileBytes)) {
        if (const auto name = sectionName(line)) {
            inSection = name->compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) {
            continue;
        }
        const auto entry = keyLine(line);
        if (entry && sameName(entry->key, key)) {
            return entry->value;
        }
    }
    return {};
}

bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value) {
    QByteArray old;
    if (QFileInfo::exists(path)) {
        std::optional<QByteArray> bytes = readWholeFile(path);
        if (!bytes) {
            return false;
        }
        old = std::move(*bytes);
    }
    const QByteArray newLine = encodeGb18030(key) + '=' + encodeGb18030(value);
    const std::vector<QByteArrayView> lines = splitLines(old);

    // Where the new line goes: over the key's line, or after the last non-empty line of the section.
    qsizetype replaceAt = -1;
    qsizetype insertAfter = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()) && replaceAt < 0; ++i) {
        if (const auto name = sectionName(lines[i])) {
            inSection = name->compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            if (inSection && insertAfter < 0) {
                insertAfter = i;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        const auto entry = keyLine(lines[i]);
        if (entry && sameName(entry->key, key)) {
            replaceAt = i;
        } else if (!trimmed(lines[i]).isEmpty() && insertAfter >= 0) {
            insertAfter = i;
        }
    }

    QByteArray out;
    out.reserve(old.size() + newLine.size() + section.size() * 3 + 8);
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
        if (i == replaceAt) {
            out += newLine;
        } else {
            out += lines[i];
        }
        out += "\r\n";
        if (replaceAt < 0 && i == insertAfter) {
            out += newLine;
            out += "\r\n";
        }
    }
    if (replaceAt < 0 && insertAfter < 0) {
        out += '[' + encodeGb18030(section) + "]\r\n" + newLine + "\r\n";
    }
    return writeFileAtomic(path, out);
}

QByteArray buildSingleValueIni(const QString& section, const QString& key, const QString& value) {
    QByteArray out;
    const QByteArray encodedValue = encodeGb18030(value);
    out.reserve(encodedValue.size() + section.size() * 4 + key.size() * 4 + 8);
    out += '[';
    out += encodeGb18030(section);
    out += "]\r\n";
    out += encodeGb18030(key);
    out += '=';
    out += encodedValue;
    out += "\r\n";
    return out;
}

} // namespace hostrune
