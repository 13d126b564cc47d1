#include "common/LaunchSettings.h"
#include "common/TestPrinters.h"

#include "launch/ConnectionText.h"
#include "services/Gb18030.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace hostrune;

namespace {

struct ReplaceCase {
    const char* name;
    QString text;
    std::array<ReplacePair, 5> pairs;
    QString expected;
};

test::LaunchInput defaultsWithTarget() {
    return test::settingsWithTarget(u"127.0.0.5"_qs, u"3389"_qs, u"administrator"_qs, u"B"_qs);
}

} // namespace

TEST(ReplacePairs, Cases) {
    const std::array<ReplacePair, 5> none{};
    const ReplaceCase cases[] = {
        {"every occurrence", u"a-b-a"_qs, {{{u"a"_qs, u"x"_qs}}}, u"x-b-x"_qs},
        {"ASCII case ignored", u"Host HOST host"_qs, {{{u"host"_qs, u"h"_qs}}}, u"h h h"_qs},
        {"non-ASCII exact", u"Ä ä É"_qs, {{{u"ä"_qs, u"x"_qs}}}, u"Ä x É"_qs},
        {"full-width letters exact", u"ＡＢａｂ"_qs, {{{u"ａ"_qs, u"x"_qs}}}, u"ＡＢxｂ"_qs},
        {"replacement not rescanned", u"aa"_qs, {{{u"a"_qs, u"aa"_qs}}}, u"aaaa"_qs},
        {"no overlap, left to right", u"aaa"_qs, {{{u"aa"_qs, u"b"_qs}}}, u"ba"_qs},
        {"pairs in order on the result", u"abc"_qs, {{{u"a"_qs, u"b"_qs}, {u"b"_qs, u"c"_qs}}}, u"ccc"_qs},
        {"earlier pair not applied again", u"x"_qs, {{{u"y"_qs, u"z"_qs}, {u"x"_qs, u"y"_qs}}}, u"y"_qs},
        {"empty find does nothing", u"abc"_qs, {{{QString(), u"zz"_qs}, {u"b"_qs, QString()}}}, u"ac"_qs},
        {"all pairs empty: identical copy", u"%宽% ]"_qs, none, u"%宽% ]"_qs},
        {"empty text", QString(), {{{u"a"_qs, u"b"_qs}}}, QString()},
        {"find longer than the rest", u"ab"_qs, {{{u"abc"_qs, u"x"_qs}}}, u"ab"_qs},
        {"Chinese placeholder",
         u"w:%宽%;h:%高%"_qs,
         {{{u"%宽%"_qs, u"1024"_qs}, {u"%高%"_qs, u"768"_qs}}},
         u"w:1024;h:768"_qs},
        {"never inside a character outside the BMP", u"\U0001F600]"_qs, {{{u"\xDE00"_qs, u"x"_qs}}}, u"\U0001F600]"_qs},
    };
    for (const ReplaceCase& c : cases) {
        const QString input = c.text;
        EXPECT_EQ(replacePairs(input, c.pairs), c.expected) << c.name;
        EXPECT_EQ(input, c.text) << c.name << ": input changed";
    }
}

TEST(ConnectionTemplate, ThirtyEightLinesOf986BytesInGbk) {
    const QString& text = connectionTemplate();
    EXPECT_EQ(text.split(u"\r\n"_qs).size(), 38);
    EXPECT_FALSE(text.endsWith(u"\r\n"_qs));
    EXPECT_EQ(encodeGb18030(text).size(), 986);
    EXPECT_EQ(text.count(u'%'), 20); // ten placeholders
}

TEST(BuildConnectionText, DefaultsFillTheTenLines) {
    const QStringList template_ = connectionTemplate().split(u"\r\n"_qs);
    const QString text = defaultsWithTarget().text();
    EXPECT_EQ(text.count(u"\r\n"_qs), 37);
    EXPECT_FALSE(text.endsWith(u"\n"_qs));
    const QStringList lines = text.split(u"\r\n"_qs);
    ASSERT_EQ(lines.size(), 38);
    const std::map<int, QString> filled{
        {1, u"screen mode id:i:1"_qs},
        {2, u"desktopwidth:i:1024"_qs},
        {3, u"desktopheight:i:768"_qs},
        {4, u"session bpp:i:16"_qs},
        {7, u"keyboardhook:i:2"_qs},
        {9, u"username:s:administrator"_qs},
        {18, u"full address:s:127.0.0.5:3389"_qs},
        {19, u"password 51:b:B"_qs},
        {20, u"audiomode:i:2"_qs},
        {26, u"drivestoredirect:s:0"_qs},
    };
    for (int i = 1; i <= 38; ++i) {
        const auto it = filled.find(i);
        EXPECT_EQ(lines[i - 1], it != filled.end() ? it->second : template_[i - 1]) << "line " << i;
    }
}

TEST(BuildConnectionText, PlaceholdersInsideValues) {
    test::LaunchInput s = defaultsWithTarget();
    s.target.userName = u"me%密码%"_qs;                // a later pair of the same pass fills it
    s.settings.desktopWidth = u"%高%"_qs;              // likewise, in the second pass
    s.settings.drivesToRedirect = u"%15/16/24/32%"_qs; // an earlier pair of the first pass: left alone
    s.settings.colorDepth = u"%宽%"_qs;                // filled in the second pass
    s.target.userName.append(u"%地址%"_qs);            // an earlier pair of the second pass: left alone
    const QStringList lines = s.text().split(u"\r\n"_qs);
    EXPECT_EQ(lines[8], u"username:s:meB%地址%"_qs);
    EXPECT_EQ(lines[1], u"desktopwidth:i:768"_qs);
    EXPECT_EQ(lines[25], u"drivestoredirect:s:%15/16/24/32%"_qs);
    EXPECT_EQ(lines[3], u"session bpp:i:768"_qs);
}

TEST(BuildConnectionText, ValuesPassUnchecked) {
    test::LaunchInput s = defaultsWithTarget();
    s.settings.colorDepth = u"8"_qs;
    s.target.userName.clear();
    s.target.address = u" 127.0.0.5 "_qs;
    const QStringList lines = s.text().split(u"\r\n"_qs);
    EXPECT_EQ(lines[3], u"session bpp:i:8"_qs);
    EXPECT_EQ(lines[8], u"username:s:"_qs);
    EXPECT_EQ(lines[17], u"full address:s: 127.0.0.5 :3389"_qs);
}

// A value that ends its line would add a line of its own to the file, such as one that turns drive sharing on.
TEST(BuildConnectionText, LineBreaksAndZerosInAnyFieldNeverAddLines) {
    using Field = QString& (*)(test::LaunchInput&);
    const std::pair<const char*, Field> fields[] = {
        {"address", [](test::LaunchInput& s) -> QString& { return s.target.address; }},
        {"port", [](test::LaunchInput& s) -> QString& { return s.target.port; }},
        {"userName", [](test::LaunchInput& s) -> QString& { return s.target.userName; }},
        {"passwordBlob", [](test::LaunchInput& s) -> QString& { return s.target.passwordBlob; }},
        {"screenMode", [](test::LaunchInput& s) -> QString& { return s.settings.screenMode; }},
        {"desktopWidth", [](test::LaunchInput& s) -> QString& { return s.settings.desktopWidth; }},
        {"desktopHeight", [](test::LaunchInput& s) -> QString& { return s.settings.desktopHeight; }},
        {"colorDepth", [](test::LaunchInput& s) -> QString& { return s.settings.colorDepth; }},
        {"keyboardHook", [](test::LaunchInput& s) -> QString& { return s.settings.keyboardHook; }},
        {"drivesToRedirect", [](test::LaunchInput& s) -> QString& { return s.settings.drivesToRedirect; }},
        {"audioMode", [](test::LaunchInput& s) -> QString& { return s.settings.audioMode; }},
    };
    for (const auto& [name, field] : fields) {
        for (const QChar breaker : {QChar(u'\r'), QChar(u'\n'), QChar(u'\0')}) {
            test::LaunchInput s = defaultsWithTarget();
            s.settings.drivesToRedirect = u"0"_qs;
            const QString clean = field(s);
            field(s) = clean + breaker + u"drivestoredirect:s:*"_qs + breaker;
            const QString text = s.text();
            const QString what = QString::fromLatin1(name) + u" with U+%1"_qs.arg(breaker.unicode(), 4, 16, u'0');
            EXPECT_EQ(text.count(u'\r'), 37) << what.toStdString();
            EXPECT_EQ(text.count(u'\n'), 37) << what.toStdString();
            EXPECT_FALSE(text.contains(QChar(u'\0'))) << what.toStdString();
            const QStringList lines = text.split(u"\r\n"_qs);
            ASSERT_EQ(lines.size(), 38) << what.toStdString();
            for (const QString& line : lines) {
                EXPECT_NE(line, u"drivestoredirect:s:*"_qs) << what.toStdString();
            }
        }
    }
}
