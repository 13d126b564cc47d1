#include "services/Gb18030.h"

#include "services/platform/CodePagePlatform.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <optional>

namespace hostrune {

namespace {

// Qt's converters where Qt has them (with ICU); otherwise the system's tables: GB18030 where the system
// has it, else GBK, the code page the stored files are written in.
bool qtHasChineseCodecs() {
    static const bool has = QStringDecoder("GB18030").isValid();
    return has;
}

unsigned systemCodePage() {
    static const unsigned page =
        platform::hasSystemCodePage(platform::kCodePageGb18030) ? platform::kCodePageGb18030 : platform::kCodePageGbk;
    return page;
}

// Stateless: a cut-off sequence at the end is an error instead of being held back for a next call.
QString decodeRun(QByteArrayView run, const char* qtName, unsigned codePage, bool& bad) {
    if (qtHasChineseCodecs()) {
        // Opening a converter costs more than converting a host's texts: each thread keeps one per name. A stateless
        // one holds nothing back between calls, but it remembers an error, so it is made anew after one. It is made
        // in place and never moved: Qt's converter keeps its own address for reporting errors.
        struct Kept {
            const char* name = nullptr;
            std::optional<QStringDecoder> decoder;
        };
        thread_local Kept kept[2];
        Kept& slot = kept[std::strcmp(qtName, "GB18030") == 0 ? 0 : 1];
        if (slot.name == nullptr || std::strcmp(slot.name, qtName) != 0 || slot.decoder->hasError()) {
            slot.name = qtName;
            slot.decoder.reset();
            slot.decoder.emplace(qtName, QStringConverter::Flag::Stateless);
        }
        QString text = slot.decoder->decode(run); // the conversion runs only when the result is taken
        bad = !slot.decoder->isValid() || slot.decoder->hasError();
        return text;
    }
    std::u16string text;
    bad = !platform::systemDecode(codePage, std::string(run.data(), static_cast<std::size_t>(run.size())), text);
    return QString::fromStdU16String(text);
}

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

bool decodesCleanly(QByteArrayView bytes) {
    bool bad = false;
    decodeRun(bytes, "GB18030", systemCodePage(), bad);
    return !bad;
}

bool inRange(unsigned char b, unsigned char low, unsigned char high) {
    return b >= low && b <= high;
}

// Length of the well-formed sequence starting at `pos`, or 0 when the bytes there cannot start one.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype pos) {
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const qsizetype left = bytes.size() - pos;
    const unsigned char lead = at(pos);
    if (lead < 0x80) {
        return 1;
    }
    if (!inRange(lead, 0x81, 0xFE) || left < 2) {
        return 0;
    }
    const unsigned char second = at(pos + 1);
    if (inRange(second, 0x40, 0x7E) || inRange(second, 0x80, 0xFE)) {
        return 2;
    }
    if (inRange(second, 0x30, 0x39) && left >= 4 && inRange(at(pos + 2), 0x81, 0xFE) &&
        inRange(at(pos + 3), 0x30, 0x39)) {
        return 4;
    }
    return 0;
}

// Offset of the first sequence in a well-formed run that the converter refuses (an unassigned four-byte
// code), or -1. The converter says only that something was wrong, not where, so search for it.
qsizetype firstRefusedOffset(QByteArrayView run) {
    if (decodesCleanly(run)) {
        return -1;
    }
    std::vector<qsizetype> starts;
    for (qsizetype pos = 0; pos < run.size(); pos += sequenceLength(run, pos)) {
        starts.push_back(pos);
    }
    const auto endOf = [&](size_t i) { return i + 1 < starts.size() ? starts[i + 1] : run.size(); };
    size_t low = 0;
    size_t high = starts.size() - 1;
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (decodesCleanly(run.first(endOf(mid)))) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return starts[low];
}

} // namespace

DecodedText decodeGb18030(QByteArrayView bytes) {
    DecodedText result;
    if (isAscii(bytes)) {
        result.text = QString::fromLatin1(bytes);
        return result;
    }
    // Well-formed runs go to the converter; each malformed byte becomes one replacement character, so a
    // cut-off sequence at the end shows in the text instead of vanishing.
    result.text.reserve(bytes.size());
    const auto report = [&](qsizetype offset) {
        if (result.ok) {
            result.ok = false;
            result.errorOffset = offset;
        }
    };
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype runEnd) {
        if (runEnd == runStart) {
            return;
        }
        const QByteArrayView run = bytes.sliced(runStart, runEnd - runStart);
        bool bad = false;
        result.text += decodeRun(run, "GB18030", systemCodePage(), bad);
        if (bad) {
            report(runStart + firstRefusedOffset(run));
        }
    };
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype len = sequenceLength(bytes, pos);
        if (len > 0) {
            pos += len;
            continue;
        }
        flushRun(pos);
        report(pos);
        result.text += QChar::ReplacementCharacter;
        runStart = ++pos;
    }
    flushRun(pos);
    return result;
}

DecodedText decodeCodePage936(QByteArrayView bytes) {
    DecodedText decoded = decodeGb18030(bytes);
    if (!decoded.ok) {
        bool bad = false;
        QString text = decodeRun(bytes, "GBK", platform::kCodePageGbk, bad);
        if (!bad && !text.contains(QChar::ReplacementCharacter)) {
            return DecodedText{std::move(text)};
        }
    }
    return decoded;
}

QByteArray encodeGb18030(QStringView text) {
    if (isAscii(text)) {
        return text.toLatin1();
    }
    if (!qtHasChineseCodecs()) {
        // Without GB18030 tables a character beyond GBK becomes "?", as Windows programs write it.
        std::string bytes;
        platform::systemEncode(systemCodePage(), std::u16string(text.utf16(), static_cast<std::size_t>(text.size())),
                               bytes);
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

} // namespace hostrune
