#include "services/TextEncoding.h"

#include "common/TestPrinters.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace hostrune;

namespace {

// Bytes of a literal, zero bytes included.
template <std::size_t N> QByteArray raw(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

QByteArray encoded(const char* encoding, const QString& text) {
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

const QString kChinese = QStringLiteral("127.0.0.1/管理员/密码甲\r\n127.0.0.2:3390/运维/p2\r\n");

} // namespace

TEST(TextEncoding, ChoosesTheEncoding) {
    const QString damaged = QStringLiteral("127.0.0.1/管理员/甲\n127.0.0.2/运维/乙\n");
    const struct {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        {"GBK", encoded("GBK", kChinese), TextEncoding::Gb18030},
        {"ASCII reads the same anyway", "127.0.0.1/u/p", TextEncoding::Gb18030},
        {"UTF-8", kChinese.toUtf8(), TextEncoding::Utf8},
        {"UTF-8 with one damaged line", damaged.toUtf8() + "127.0.0.3/\xC3\x28/p\n", TextEncoding::Utf8},
        {"GBK with one damaged line", encoded("GBK", damaged) + "127.0.0.3/\x81\x30x/p\n", TextEncoding::Gb18030},
        {"UTF-8 BOM",
         "\xEF\xBB\xBF"
         "a",
         TextEncoding::Utf8Bom},
        {"UTF-16 LE BOM",
         raw("\xFF\xFE"
             "a\0"),
         TextEncoding::Utf16LeBom},
        {"UTF-16 BE BOM", raw("\xFE\xFF\0a"), TextEncoding::Utf16BeBom},
        {"UTF-16 LE by its zero bytes", encoded("UTF-16LE", kChinese), TextEncoding::Utf16Le},
        {"UTF-16 BE by its zero bytes", encoded("UTF-16BE", kChinese), TextEncoding::Utf16Be},
        {"a zero byte in GBK ends the text, it does not make UTF-16", raw("127.0.0.1/u/p\r\n127.0.0.2/v/w\0\r\n"),
         TextEncoding::Gb18030},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detectTextEncoding(c.bytes), c.encoding) << c.name;
    }
}

// UTF-8 is read strictly: what is not the shortest form of a character up to U+10FFFF other than a surrogate is no
// UTF-8, and neither is a sequence cut off at the end.
TEST(TextEncoding, Utf8IsReadStrictly) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "abc", true},
        {"two, three and four bytes", "\xC3\xA9\xE7\xAE\xA1\xF0\x9F\x98\x80", true},
        {"last character U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"noncharacter U+FFFF", "\xEF\xBF\xBF", true},
        {"byte-order mark", "\xEF\xBB\xBF", true},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong C1", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"lone continuation byte", "a\x80", false},
        {"continuation missing in the middle",
         "\xE7\xAE"
         "a",
         false},
        {"cut off at the end", "a\xE7\xAE", false},
        {"0xFF", "\xFF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;
        EXPECT_EQ(decodeEightBitText(c.bytes, true).has_value(), c.valid) << c.name;
    }
    // Many pieces long, with the bad sequence far in.
    QByteArray large = QStringLiteral("管理员/").toUtf8().repeated(100000);
    EXPECT_TRUE(isValidUtf8(large));
    large.insert(large.size() - 5, "\xC3\x28");
    EXPECT_FALSE(isValidUtf8(large));
}

TEST(TextEncoding, ReadsEightBitText) {
    EXPECT_EQ(decodeEightBitText("\xEF\xBB\xBF"
                                 "a",
                                 true),
              QStringLiteral("a")); // as QString::fromUtf8 reads it
    EXPECT_EQ(decodeEightBitText("a\xEF\xBB\xBF", true), QStringLiteral("a\uFEFF"));
    EXPECT_EQ(decodeEightBitText(QStringLiteral("管理员").toUtf8(), true), QStringLiteral("管理员"));
    EXPECT_EQ(decodeEightBitText(encoded("GBK", QStringLiteral("管理员")), false), QStringLiteral("管理员"));
    EXPECT_EQ(decodeEightBitText("p\x80", false), QStringLiteral("p€"));
    EXPECT_FALSE(decodeEightBitText("\x81\x30x", false).has_value());
    EXPECT_EQ(decodeEightBitText("ab\x7F", true), QStringLiteral("ab\x7F"));
}
