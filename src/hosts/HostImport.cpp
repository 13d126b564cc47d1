#include "hosts/HostImport.h"

#include "core/AddressRules.h"
#include "services/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace hostrune {

namespace {

// Work is done and progress told in pieces of about this many bytes.
constexpr qsizetype kChunkBytes = 1 << 20;

// The end of the piece of at most about kChunkBytes starting at `from`: just after a line break, so that no line
// (and no CR LF pair) is split between two pieces; the whole rest when no break follows.
qsizetype chunkEnd(QByteArrayView bytes, qsizetype from) {
    if (bytes.size() - from <= kChunkBytes) {
        return bytes.size();
    }
    for (qsizetype i = from + kChunkBytes; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            return i + 1;
        }
        if (bytes[i] == '\r') {
            return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? i + 2 : i + 1;
        }
    }
    return bytes.size();
}

class Importer {
public:
    Importer(const ImportProgress& progress, qsizetype total, ImportResult& result)
        : m_progress(progress), m_total(total), m_result(result) {}

    bool tell(qsizetype done) {
        if (m_progress && !m_progress(done, m_total)) {
            m_result.cancelled = true;
            m_result.entries.clear();
            m_result.skippedLines.clear();
            m_result.incompleteLines.clear();
            m_result.tooLongLines.clear();
            return false;
        }
        return true;
    }
    void addLine(QStringView line) {
        if (m_result.cancelled) {
            return;
        }
        // A zero character is no part of any host: the line is named rather than cut there, and the rest of the
        // file is still read.
        if (line.contains(QChar(0))) {
            skipLine();
            return;
        }
        ++m_line;
        if (std::optional<HostEntry> entry = parseImportLine(line)) {
            if (entry->address.size() > kHostFieldMaxLength || entry->userName.size() > kHostFieldMaxLength) {
                m_result.tooLongLines.append(m_line);
            } else {
                m_result.entries.append(std::move(*entry));
            }
        } else if (!line.isEmpty()) {
            m_result.incompleteLines.append(m_line);
        }
    }
    void skipLine() {
        if (!m_result.cancelled) {
            m_result.skippedLines.append(++m_line);
        }
    }

    // A file in UTF-8 or GBK: each piece is decoded whole, and only a piece that does not decode is read line by
    // line to find and skip the bad lines.
    void readEightBit(QByteArrayView body, qsizetype offset, bool utf8) {
        for (qsizetype from = 0; from < body.size();) {
            const qsizetype end = chunkEnd(body, from);
            const QByteArrayView piece = body.sliced(from, end - from);
            if (std::optional<QString> text = decodeEightBitText(piece, utf8)) {
                forEachLine(QStringView(*text), [&](QStringView line) { addLine(line); });
            } else {
                forEachLine(piece, [&](QByteArrayView line) {
                    if (std::optional<QString> text = decodeEightBitText(line, utf8)) {
                        addLine(*text);
                    } else {
                        skipLine();
                    }
                });
            }
            from = end;
            if (!tell(offset + from)) {
                return;
            }
        }
    }

    // A file in UTF-16: a line with a broken surrogate pair or a zero unit, or the line a cut-off last byte belongs to,
    // is skipped.
    void readUtf16(QByteArrayView body, qsizetype offset, bool littleEndian) {
        const qsizetype units = body.size() / 2;
        const bool lastLineCut = body.size() % 2 != 0;
        QString text(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i) {
            const auto first = static_cast<unsigned char>(body[2 * i]);
            const auto second = static_cast<unsigned char>(body[2 * i + 1]);
            text[i] = QChar(littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second));
        }
        const QStringView all(text);
        const qsizetype lastStart = [&] {
            qsizetype at = all.size();
            while (at > 0 && all[at - 1] != u'\r' && all[at - 1] != u'\n') {
                --at;
            }
            return at;
        }();
        qsizetype told = 0;
        forEachLine(all, [&](QStringView line) {
            const qsizetype start = line.data() - all.data();
            bool good = !(lastLineCut && start == lastStart);
            for (qsizetype i = 0; good && i < line.size(); ++i) {
                if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
                    ++i;
                } else if (line[i].isSurrogate()) {
                    good = false;
                }
            }
            good ? addLine(line) : skipLine();
            if (start - told >= kChunkBytes / 2 && !m_result.cancelled) {
                told = start;
                tell(offset + 2 * start);
            }
        });
        if (lastLineCut && lastStart == all.size()) {
            skipLine(); // the cut-off byte stands alone on its line
        }
        if (m_result.cancelled) {
            m_result.entries.clear();
            m_result.skippedLines.clear();
            m_result.tooLongLines.clear();
            m_result.incompleteLines.clear();
        }
    }

private:
    const ImportProgress& m_progress;
    qsizetype m_total = 0;
    ImportResult& m_result;
    qsizetype m_line = 0;
};

} // namespace

std::optional<HostEntry> parseImportLine(QStringView line) {
    const qsizetype first = line.indexOf(u'/');
    if (first < 0) {
        return std::nullopt;
    }
    const qsizetype second = line.indexOf(u'/', first + 1);
    // The third piece exists when text or a further separator follows the second separator.
    if (second < 0 || second + 1 == line.size()) {
        return std::nullopt;
    }
    const qsizetype third = line.indexOf(u'/', second + 1);
    HostEntry entry;
    entry.address = line.first(first).toString();
    entry.userName = line.sliced(first + 1, second - first - 1).toString();
    entry.password = (third < 0 ? line.sliced(second + 1) : line.sliced(second + 1, third - second - 1)).toString();
    entry.status = HostStatus::Checking;
    return entry;
}

QList<HostEntry> parseImportText(QStringView text) {
    QList<HostEntry> entries;
    forEachLine(text, [&](QStringView line) {
        if (std::optional<HostEntry> entry = parseImportLine(line)) {
            entries.append(std::move(*entry));
        }
    });
    return entries;
}

ImportResult parseImportFile(QByteArrayView bytes, const ImportProgress& progress) {
    ImportResult result;
    result.encoding = detectTextEncoding(bytes);
    Importer importer(progress, bytes.size(), result);
    switch (result.encoding) {
    case TextEncoding::Utf16LeBom:
    case TextEncoding::Utf16BeBom:
        importer.readUtf16(bytes.sliced(2), 2, result.encoding == TextEncoding::Utf16LeBom);
        break;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        importer.readUtf16(bytes, 0, result.encoding == TextEncoding::Utf16Le);
        break;
    case TextEncoding::Utf8Bom:
        importer.readEightBit(bytes.sliced(3), 3, true);
        break;
    default:
        importer.readEightBit(bytes, 0, result.encoding == TextEncoding::Utf8);
        break;
    }
    return result;
}

int countSameHosts(const HostList& existing, const QList<HostEntry>& imported) {
    const auto key = [](const HostEntry& entry) {
        const HostAndPort target = splitAddress(entry.address);
        return target.host.toCaseFolded() + u'\n' + target.port + u'\n' + entry.userName.toCaseFolded();
    };
    QSet<QString> known;
    known.reserve(existing.size() + imported.size());
    for (const HostEntry& entry : existing) {
        known.insert(key(entry));
    }
    int same = 0;
    for (const HostEntry& entry : imported) {
        const QString entryKey = key(entry);
        if (known.contains(entryKey)) {
            ++same;
        } else {
            known.insert(entryKey);
        }
    }
    return same;
}

ImportFile readImportFile(const QString& path) {
    ImportFile result;
    const QFileInfo info(path);
    if (!info.exists()) {
        return result;
    }
    if (!info.isFile()) {
        result.status = ImportFile::Status::NotAFile;
        return result;
    }
    if (info.size() > kImportSizeLimit) {
        result.status = ImportFile::Status::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    // The file may grow after it was looked at: never read past the limit.
    result.bytes = file.read(kImportSizeLimit + 1);
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        return result;
    }
    if (result.bytes.size() > kImportSizeLimit) {
        result.bytes.clear();
        result.status = ImportFile::Status::TooLarge;
        return result;
    }
    result.status = ImportFile::Status::Read;
    return result;
}

} // namespace hostrune
