#include "HostsFixture.h"

#include "hosts/HostImport.h"
#include "hosts/MonitorTimer.h"
#include "services/Paths.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace hostrune;
using namespace hostrune::test;

namespace {

using Hosts = QList<QStringList>; // address, user name, password of each imported row

// Bytes of a literal, zero bytes included.
template <std::size_t N> QByteArray raw(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

QByteArray encoded(const char* encoding, const QString& text) {
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

const QString kChinese = QStringLiteral("127.0.0.1/管理员/密码甲\r\n127.0.0.2:3390/运维/p2\r\n");
const Hosts kChineseHosts = {{"127.0.0.1", "管理员", "密码甲"}, {"127.0.0.2:3390", "运维", "p2"}};

Hosts hostsOf(const QList<HostEntry>& entries) {
    Hosts result;
    for (const HostEntry& entry : entries) {
        EXPECT_EQ(entry.status, QStringLiteral("检测中"));
        result.append({entry.address, entry.userName, entry.password});
    }
    return result;
}

TEST(ImportFile, ReadsEveryEncodingAndFollowsTheLineAndFieldRules) {
    struct Case {
        const char* name;
        QByteArray bytes;
        Hosts hosts;
    };
    const Case cases[] = {
        {"GBK", encoded("GBK", kChinese), kChineseHosts},
        {"GB18030 four-byte character",
         encoded("GB18030", QStringLiteral("127.0.0.1/u/€𠀀\r\n127.0.0.2/v/w")),
         {{"127.0.0.1", "u", QStringLiteral("€𠀀")}, {"127.0.0.2", "v", "w"}}},
        {"GBK euro byte 0x80",
         QByteArray("127.0.0.1/u/p\x80\r\n127.0.0.2/v/w"),
         {{"127.0.0.1", "u", QStringLiteral("p€")}, {"127.0.0.2", "v", "w"}}},
        {"UTF-8", kChinese.toUtf8(), kChineseHosts},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + kChinese.toUtf8(), kChineseHosts},
        {"UTF-16 LE with BOM", encoded("UTF-16LE", QChar(0xFEFF) + kChinese), kChineseHosts},
        {"UTF-16 BE with BOM", encoded("UTF-16BE", QChar(0xFEFF) + kChinese), kChineseHosts},
        {"empty file", "", {}},
        {"one line", "127.0.0.1/u/p", {{"127.0.0.1", "u", "p"}}},
        {"one line and a break", "127.0.0.1/u/p\r\n", {{"127.0.0.1", "u", "p"}}},
        {"no final break", "127.0.0.1/u/p\r\n127.0.0.2/v/w", {{"127.0.0.1", "u", "p"}, {"127.0.0.2", "v", "w"}}},
        {"empty lines and missing fields skipped",
         "\r\n127.0.0.1/u/p\r\n\r\n127.0.0.2/v\r\n127.0.0.3\r\n127.0.0.4/w/x\r\n\r\n",
         {{"127.0.0.1", "u", "p"}, {"127.0.0.4", "w", "x"}}},
        {"pieces after the third ignored",
         "127.0.0.1/u/p/extra/more\r\n127.0.0.2/v/w/",
         {{"127.0.0.1", "u", "p"}, {"127.0.0.2", "v", "w"}}},
        {"empty pieces",
         "/u/p\r\n127.0.0.2//w\r\n127.0.0.3/v/\r\n127.0.0.4//",
         {{"", "u", "p"}, {"127.0.0.2", "", "w"}}},
        {"nothing trimmed",
         " 127.0.0.1 / u /p \r\n127.0.0.2/\xA1\xA1v/w\t",
         {{" 127.0.0.1 ", " u ", "p "}, {"127.0.0.2", QStringLiteral("\u3000v"), "w\t"}}},
        {"LF line ends; a lone CR is no break",
         "127.0.0.1/u/p\n127.0.0.2/v/w\r127.0.0.3/x/y\r\n127.0.0.4/z/q\n",
         {{"127.0.0.1", "u", "p"}, {"127.0.0.2", "v", "w\r127.0.0.3"}, {"127.0.0.4", "z", "q"}}},
        {"text ends at a zero byte",
         raw("127.0.0.1/u/p\r\n127.0.0.2/v/w\0\r\n127.0.0.3/x/y"),
         {{"127.0.0.1", "u", "p"}, {"127.0.0.2", "v", "w"}}},
        {"UTF-16 ends at a zero unit",
         encoded("UTF-16LE", QChar(0xFEFF) + QStringLiteral("127.0.0.1/u/p\r\n127.0.0.2/v/w") + QChar(0) +
                                 QStringLiteral("\r\n127.0.0.3/x/y")),
         {{"127.0.0.1", "u", "p"}, {"127.0.0.2", "v", "w"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = parseImportFile(c.bytes);
        EXPECT_TRUE(result.decoded.ok);
        EXPECT_EQ(hostsOf(result.entries), c.hosts);
    }
}

TEST(ImportFile, ChoosesTheEncoding) {
    EXPECT_EQ(decodeImportBytes(encoded("GBK", kChinese)).encoding, ImportEncoding::Gb18030);
    EXPECT_EQ(decodeImportBytes("127.0.0.1/u/p").encoding, ImportEncoding::Gb18030); // ASCII reads the same anyway
    EXPECT_EQ(decodeImportBytes(kChinese.toUtf8()).encoding, ImportEncoding::Utf8);
    EXPECT_EQ(decodeImportBytes("\xEF\xBB\xBF"
                                "a")
                  .encoding,
              ImportEncoding::Utf8Bom);
    EXPECT_EQ(decodeImportBytes(raw("\xFF\xFE"
                                    "a\0"))
                  .encoding,
              ImportEncoding::Utf16LeBom);
    EXPECT_EQ(decodeImportBytes(raw("\xFE\xFF\0a")).encoding, ImportEncoding::Utf16BeBom);
}

TEST(ImportFile, BytesThatAreNoTextNameTheirLine) {
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype line;
    };
    const Case cases[] = {
        {"GBK with a broken four-byte sequence", "127.0.0.1/u/p\r\n127.0.0.2/u/\x81\x30x\r\n127.0.0.3/v/w", 2},
        {"GBK cut off at the end", "127.0.0.1/u/p\r\n127.0.0.2/u/\xC5", 2},
        {"UTF-8 BOM with a bad sequence",
         "\xEF\xBB\xBF"
         "127.0.0.1/u/p\r\n127.0.0.2/v/w\r\n\xC3\x28/x/y",
         3},
        {"UTF-16 LE odd length",
         raw("\xFF\xFE"
             "a\0/\0b\0/\0c\0\r\0\n\0d"),
         2},
        {"UTF-16 BE lone surrogate", raw("\xFE\xFF\0a\0/\xD8\x00\0/\0c"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = parseImportFile(c.bytes);
        EXPECT_FALSE(result.decoded.ok);
        EXPECT_EQ(result.decoded.errorLine, c.line);
        EXPECT_TRUE(result.entries.isEmpty());
    }
}

class ImportHosts : public HostsFixture {
protected:
    QString writeFile(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("主机.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(ImportHosts, AppendsAfterExistingRowsAndRearms) {
    addRows({{"127.0.0.9", "old", "在线", "pw"}});
    m_prompts.queueOpenFileAnswer(writeFile(encoded("GBK", kChinese)));
    importHosts(context());

    const auto asked = m_prompts.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ScriptedPrompts::Kind::OpenFile);
    EXPECT_EQ(asked[0].text, QStringLiteral("批量导入主机信息"));
    EXPECT_EQ(asked[0].title, QStringLiteral("*.txt"));
    EXPECT_EQ(asked[0].extra, desktopFolder());

    ASSERT_EQ(m_model.rowCount(), 3);
    EXPECT_EQ(readHostEntry(m_model, 0).status, QStringLiteral("在线")); // existing rows untouched
    EXPECT_EQ(readHostEntry(m_model, 1).userName, QStringLiteral("管理员"));
    EXPECT_EQ(readHostEntry(m_model, 2).status, QStringLiteral("检测中"));
    EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
    EXPECT_TRUE(m_timer->isActive());
}

TEST_F(ImportHosts, CancelChangesNothingAndNothingImportedStillRearms) {
    m_prompts.queueOpenFileAnswer(std::nullopt);
    importHosts(context());
    EXPECT_EQ(m_timer->interval(), 30000);

    m_prompts.queueOpenFileAnswer(writeFile("127.0.0.1/too-few-fields"));
    importHosts(context());
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_TRUE(m_prompts.messages().isEmpty());
    EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
}

TEST_F(ImportHosts, UnreadableFilesAreReportedAndAddNothing) {
    struct Case {
        const char* name;
        std::function<QString()> path;
        QString messageStart;
    };
    const Case cases[] = {
        {"missing file", [&] { return m_dir.filePath(QStringLiteral("没有.txt")); }, QStringLiteral("无法读取文件")},
        {"a folder", [&] { return m_dir.path(); }, QStringLiteral("无法读取文件")},
        {"not text", [&] { return writeFile("127.0.0.1/u/p\r\n127.0.0.2/u/\x81\x30x"); }, QStringLiteral("文件")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.clear();
        m_timer->start(30000);
        m_prompts.queueOpenFileAnswer(c.path());
        importHosts(context());
        EXPECT_EQ(m_model.rowCount(), 0);
        const QStringList messages = m_prompts.messages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(c.messageStart)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("没有导入任何主机"))) << messages[0].toStdString();
        EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
    }
    EXPECT_TRUE(m_prompts.messages()[0].contains(QStringLiteral("第2行")));
}

} // namespace
