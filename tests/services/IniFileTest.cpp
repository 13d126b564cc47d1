#include "services/IniFile.h"
#include "services/FileIo.h"
#include "services/Gb18030.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hostrune;

namespace {

const QString kSection = QStringLiteral("配置信息");
const QString kKey = QStringLiteral("主机参数");

class IniFile : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes) {
        const QString path = m_dir.filePath("test.ini");
        EXPECT_TRUE(writeWholeFile(path, bytes));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(IniFile, ReadFindsValuesTheWayTheProfileFunctionsDo) {
    const QString path = write(encodeGb18030(u"; comment\n"
                                             u"[other]\r\n"
                                             u"name=wrong section\r\n"
                                             u"  [ 配置信息 ]  \r\n"
                                             u"  Name \t=  spaced value \t \r\n"
                                             u"empty=\n"
                                             u"eq=a=b\n"
                                             u"主机参数=值，全角\n"
                                             u"[Other]\n"
                                             u"last=no line end"));
    struct Case {
        QString section, key, expected;
    } cases[] = {
        {"配置信息", "name", "spaced value"},
        {"配置信息", "NAME", "spaced value"},
        {" 配置信息", "name ", "spaced value"},
        {"配置信息", "eq", "a=b"},
        {"配置信息", "主机参数", "值，全角"},
        {"配置信息", "empty", ""},
        {"配置信息", "missing", ""},
        {"OTHER", "name", "wrong section"},
        {"other", "last", "no line end"},
        {"nowhere", "name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + "/" + c.key).toStdString());
        EXPECT_EQ(readIniValue(path, c.section, c.key), c.expected);
        EXPECT_EQ(readIniValueBytes(readWholeFile(path).value(), c.section, c.key), encodeGb18030(c.expected));
    }
    EXPECT_EQ(readIniValue(m_dir.filePath("missing.ini"), kSection, kKey), QString());
    // The byte reader hands over what stands in the file, also bytes that do not decode.
    EXPECT_EQ(readIniValueBytes("[s]\r\nk= \x80\xFF,41 \r\n", "s", "k"), QByteArrayView("\x80\xFF,41"));
}

TEST_F(IniFile, ReadsTheStoredConfigurationFile) {
    const QString path = QStringLiteral(HOSTRUNE_TEST_DATA "/services/remote-empty.db");
    const QString value = readIniValue(path, kSection, kKey);
    EXPECT_TRUE(value.startsWith("F6,63,7C,"));
    EXPECT_TRUE(value.endsWith(",F8,97,81,F8,"));
    // The file is exactly one section with one key: building it again gives the same bytes.
    EXPECT_EQ(buildSingleValueIni(kSection, kKey, value), readWholeFile(path));
}

TEST_F(IniFile, HugeSingleLineValueComesBackWhole) {
    QString value;
    value.reserve(3'000'000);
    for (int i = 0; value.size() < 3'000'000; ++i) {
        value += QString::number(i % 256, 16).toUpper().rightJustified(2, '0') + ',';
    }
    const QString path = m_dir.filePath("Remote.db");
    ASSERT_TRUE(writeWholeFile(path, buildSingleValueIni(kSection, kKey, value)));
    EXPECT_EQ(readIniValue(path, kSection, kKey), value);
    ASSERT_TRUE(writeIniValue(path, kSection, kKey, value + "00,"));
    EXPECT_EQ(readIniValue(path, kSection, kKey), value + "00,");
}

TEST_F(IniFile, WriteCreatesReplacesAndAdds) {
    const QString path = m_dir.filePath("new.ini");
    ASSERT_TRUE(writeIniValue(path, kSection, kKey, "1"));
    EXPECT_EQ(readWholeFile(path), buildSingleValueIni(kSection, kKey, "1"));

    ASSERT_TRUE(writeIniValue(path, kSection, kKey, "值"));
    EXPECT_EQ(readWholeFile(path), buildSingleValueIni(kSection, kKey, "值"));

    ASSERT_TRUE(writeIniValue(path, kSection, "second", "2"));
    ASSERT_TRUE(writeIniValue(path, "other", "k", "3"));
    EXPECT_EQ(decodeGb18030(*readWholeFile(path)).text,
              QStringLiteral("[配置信息]\r\n主机参数=值\r\nsecond=2\r\n[other]\r\nk=3\r\n"));
}

TEST_F(IniFile, WriteKeepsOtherLinesByteForByte) {
    // LF line ends become CR LF; a line with bytes that do not decode is kept as it was.
    const QString path = write("[a]\nx=1\n\nbad=\xC5\n[b]\ny=2\n");
    ASSERT_TRUE(writeIniValue(path, "A", "X", "new"));
    EXPECT_EQ(readWholeFile(path), QByteArray("[a]\r\nX=new\r\n\r\nbad=\xC5\r\n[b]\r\ny=2\r\n"));
    ASSERT_TRUE(writeIniValue(path, "a", "z", "added"));
    EXPECT_EQ(readWholeFile(path), QByteArray("[a]\r\nX=new\r\n\r\nbad=\xC5\r\nz=added\r\n[b]\r\ny=2\r\n"));
}

TEST_F(IniFile, WriteRefusesWhatItCannotRead) {
    EXPECT_FALSE(writeIniValue(m_dir.path(), "a", "b", "c")); // a folder
    EXPECT_FALSE(writeIniValue(m_dir.filePath("missing/x.ini"), "a", "b", "c"));
}

} // namespace
