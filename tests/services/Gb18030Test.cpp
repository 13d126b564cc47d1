#include "services/Gb18030.h"

#include <gtest/gtest.h>

using namespace hostrune;

namespace {

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    bool ok;
    qsizetype errorOffset;
};

TEST(Gb18030, DecodeReportsFirstBadSequence) {
    const DecodeCase cases[] = {
        {"empty", "", true, -1},
        {"ascii", "abc=1", true, -1},
        {"two-byte GBK", "\xC5\xE4\xD6\xC3", true, -1},
        {"full-width space", "\xA1\xA1", true, -1},
        {"four-byte", "a\x81\x30\x81\x30", true, -1},
        {"lone trailing lead byte", "ab\xC5", false, 2},
        {"lead byte then space", "\xC5\xE4\xC5 a", false, 2},
        {"lead byte then valid trail",
         "\xC5"
         "a",
         true, -1},
        {"0x80 alone", "x\x80y", false, 1},
        {"0xFF alone", "\xFF", false, 0},
        {"cut four-byte", "\xC5\xE4\x81\x30\x81", false, 2},
        {"four-byte past the last code", "ok\xFE\x39\xFE\x39", false, 2},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText decoded = decodeGb18030(c.bytes);
        EXPECT_EQ(decoded.ok, c.ok);
        EXPECT_EQ(decoded.errorOffset, c.errorOffset);
        if (!c.ok) {
            // Nothing is silently dropped: the bad spot shows up in the text.
            EXPECT_TRUE(decoded.text.contains(QChar::ReplacementCharacter));
        }
    }
}

TEST(Gb18030, CodePage936ReadsWhatGb18030Refuses) {
    const std::pair<QByteArray, QString> cases[] = {
        {"x\x80y", QStringLiteral("x\u20ACy")},                              // the euro sign of code page 936
        {"\xD6\xF7\x81\x30\x81\x30", QStringLiteral("主\u0080")},            // four-byte codes still read
        {"a\xC5", QStringLiteral("a") + QChar(QChar::ReplacementCharacter)}, // a cut character stays visible
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(decodeCodePage936(bytes).text, text) << bytes.toHex().toStdString();
    }
}

TEST(Gb18030, KnownCharacters) {
    EXPECT_EQ(decodeGb18030("\xC5\xE4\xD6\xC3\xD0\xC5\xCF\xA2").text, QStringLiteral("配置信息"));
    EXPECT_EQ(decodeGb18030("\xA1\xA1").text, QString(QChar(0x3000)));
    EXPECT_EQ(encodeGb18030(u"主机参数"), QByteArray("\xD6\xF7\xBB\xFA\xB2\xCE\xCA\xFD"));
}

TEST(Gb18030, EveryCharacterSurvivesARoundTrip) {
    // Characters outside GBK (an emoji, a rare CJK extension character, a euro sign) need four-byte codes.
    const QString text = QStringLiteral("Hostrune 主机 \u20AC \u00E9 \U0001F600 \U00020000 \uE000 end");
    const QByteArray bytes = encodeGb18030(text);
    EXPECT_FALSE(bytes.contains('?'));
    const DecodedText decoded = decodeGb18030(bytes);
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.text, text);
}

} // namespace
