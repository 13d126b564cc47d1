#include "HostsFixture.h"

#include "hosts/HostImport.h"
#include "hosts/HostListProxy.h"
#include "hosts/MonitorTimer.h"
#include "services/Gb18030.h"
#include "services/Paths.h"
#include "services/TextRules.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProgressDialog>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>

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
    if (!encoder.isValid()) {
        // A Qt without ICU (the Windows build) has no Chinese converters: the program's own, over the system's tables.
        return encodeGb18030(text);
    }
    return encoder.encode(text);
}

const QString kChinese = QStringLiteral("127.0.0.1/管理员/密码甲\r\n127.0.0.2:3390/运维/p2\r\n");
const Hosts kChineseHosts = {{"127.0.0.1", "管理员", "密码甲"}, {"127.0.0.2:3390", "运维", "p2"}};

Hosts hostsOf(const QList<HostEntry>& entries) {
    Hosts result;
    for (const HostEntry& entry : entries) {
        EXPECT_EQ(entry.status, HostStatus::Checking);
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
    // A four-byte GB18030 character reads where GB18030's table is there (Qt with ICU, Windows); Wine 8 has none.
    static const char* const fourBytes = "GB18030 four-byte character";
    const bool readsGb18030 = decodeGb18030(QByteArray("\x95\x32\x82\x36")).text == QStringLiteral("𠀀");
#if !defined(Q_OS_WIN)
    EXPECT_TRUE(readsGb18030);
#endif
    const Case cases[] = {
        {"GBK", encoded("GBK", kChinese), kChineseHosts},
        {fourBytes,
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
        {"CR LF, LF and lone CR (old editors) all end a line",
         "127.0.0.1/u/p\n127.0.0.2/v/w\r127.0.0.3/x/y\r\n127.0.0.4/z/q\r\r\n\n127.0.0.5/a/b\r",
         {{"127.0.0.1", "u", "p"},
          {"127.0.0.2", "v", "w"},
          {"127.0.0.3", "x", "y"},
          {"127.0.0.4", "z", "q"},
          {"127.0.0.5", "a", "b"}}},
        {"UTF-16 LE without BOM", encoded("UTF-16LE", kChinese), kChineseHosts},
        {"UTF-16 BE without BOM, lone CR",
         encoded("UTF-16BE", QStringLiteral("127.0.0.1/管理员/密码甲\r127.0.0.2:3390/运维/p2")), kChineseHosts},
        {"a line of separators only", QByteArray(300000, '/'), {{"", "", ""}}},
    };
    for (const Case& c : cases) {
        if (c.name == fourBytes && !readsGb18030) {
            continue;
        }
        SCOPED_TRACE(c.name);
        const ImportResult result = parseImportFile(c.bytes);
        EXPECT_TRUE(result.skippedLines.isEmpty());
        EXPECT_EQ(hostsOf(result.entries), c.hosts);
    }
}

// One line whose bytes are no text no longer costs the whole file: the others are imported and it is named.
TEST(ImportFile, LinesThatAreNoTextAreSkippedAndNamed) {
    struct Case {
        const char* name;
        QByteArray bytes;
        Hosts hosts;
        QList<qsizetype> skipped;
    };
    const Case cases[] = {
        {"GBK with a broken four-byte sequence",
         "127.0.0.1/u/p\r\n127.0.0.2/u/\x81\x30x\r\n127.0.0.3/v/w",
         {{"127.0.0.1", "u", "p"}, {"127.0.0.3", "v", "w"}},
         {2}},
        {"GBK cut off at the end", "127.0.0.1/u/p\r\n127.0.0.2/u/\xC5", {{"127.0.0.1", "u", "p"}}, {2}},
        {"UTF-8 BOM with a bad sequence, CR line ends",
         "\xEF\xBB\xBF"
         "127.0.0.1/u/p\r127.0.0.2/v/w\r\xC3\x28/x/y\r127.0.0.4/\xE7\xAE\xA1/z",
         {{"127.0.0.1", "u", "p"}, {"127.0.0.2", "v", "w"}, {"127.0.0.4", QStringLiteral("管"), "z"}},
         {3}},
        {"UTF-8 file with damaged lines",
         QStringLiteral("127.0.0.1/管理员/甲\n").toUtf8() + "127.0.0.2/\xC3\x28/p\n" +
             QStringLiteral("127.0.0.3/运维/乙\n").toUtf8() + "\xFF\n" + QStringLiteral("127.0.0.5/张三/丙").toUtf8(),
         {{"127.0.0.1", "管理员", "甲"}, {"127.0.0.3", "运维", "乙"}, {"127.0.0.5", "张三", "丙"}},
         {2, 4}},
        {"UTF-16 LE odd length",
         raw("\xFF\xFE"
             "a\0/\0b\0/\0c\0\r\0\n\0d"),
         {{"a", "b", "c"}},
         {2}},
        {"UTF-16 BE lone surrogate", raw("\xFE\xFF\0a\0/\xD8\x00\0/\0c\0\n\0x\0/\0y\0/\0z"), {{"x", "y", "z"}}, {1}},
        {"a zero byte skips its line only",
         raw("127.0.0.1/u/p\r\n127.0.0.2/v/w\0\r\n127.0.0.3/x/y"),
         {{"127.0.0.1", "u", "p"}, {"127.0.0.3", "x", "y"}},
         {2}},
        {"a zero before the only UTF-8 line does not hide it from the encoding",
         raw("127.0.0.1/u/p\n\0\n") + QStringLiteral("127.0.0.3/管理员/p").toUtf8(),
         {{"127.0.0.1", "u", "p"}, {"127.0.0.3", "管理员", "p"}},
         {2}},
        {"UTF-16 zero unit",
         encoded("UTF-16LE", QChar(0xFEFF) + QStringLiteral("127.0.0.1/u/p\r\n127.0.0.2/v/w") + QChar(0) +
                                 QStringLiteral("\r\n127.0.0.3/x/y")),
         {{"127.0.0.1", "u", "p"}, {"127.0.0.3", "x", "y"}},
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = parseImportFile(c.bytes);
        EXPECT_EQ(result.skippedLines, c.skipped);
        EXPECT_EQ(hostsOf(result.entries), c.hosts);
    }
}

// A user name such as "victim" CR "drivestoredirect:s:*" must never reach the connection file as a field: in any
// field and any encoding, a line break ends the host's line and a zero ends the text.
TEST(ImportFile, NoFieldEverHoldsALineBreakOrAZero) {
    for (int field = 0; field < 3; ++field) {
        for (const QChar breaker : {QChar(u'\r'), QChar(u'\n'), QChar(u'\0')}) {
            QStringList pieces{QStringLiteral("127.0.0.1"), QStringLiteral("victim"), QStringLiteral("pw")};
            pieces[field] += breaker + QStringLiteral("drivestoredirect:s:*/x/y");
            const QString text = pieces.join(u'/') + QStringLiteral("\r\n127.0.0.2/u/p");
            for (const char* encoding : {"GB18030", "UTF-8", "UTF-16LE"}) {
                SCOPED_TRACE(QStringLiteral("field %1, U+%2, %3")
                                 .arg(field)
                                 .arg(breaker.unicode(), 4, 16, QLatin1Char('0'))
                                 .arg(QLatin1String(encoding))
                                 .toStdString());
                QByteArray bytes = encoded(encoding, text);
                if (QByteArray(encoding) == "UTF-16LE") {
                    bytes.prepend("\xFF\xFE");
                }
                for (const HostEntry& entry : parseImportFile(bytes).entries) {
                    for (const QString& value : {entry.address, entry.userName, entry.password}) {
                        EXPECT_FALSE(hasLineBreakOrZero(value)) << value.toStdString();
                    }
                }
            }
        }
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
    addRows({{"127.0.0.9", "old", HostStatus::Online, "pw"}});
    m_prompts.queueOpenFileAnswer(writeFile(encoded("GBK", kChinese)));
    importHosts(context());

    const auto asked = m_prompts.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ScriptedPrompts::Kind::OpenFile);
    EXPECT_EQ(asked[0].text, QStringLiteral("批量导入主机信息"));
    EXPECT_EQ(asked[0].title, QStringLiteral("*.txt"));
    EXPECT_EQ(asked[0].extra, desktopFolder());

    ASSERT_EQ(m_model.rowCount(), 3);
    EXPECT_EQ(readHostEntry(m_model, 0).status, HostStatus::Online); // existing rows untouched
    EXPECT_EQ(readHostEntry(m_model, 1).userName, QStringLiteral("管理员"));
    EXPECT_EQ(readHostEntry(m_model, 2).status, HostStatus::Checking);
    EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
    EXPECT_TRUE(m_timer->isActive());
}

// An import into a list sorted by a column ends in the order sorting the whole list gives, whether its rows were
// placed one by one (a few) or the list was sorted once after them (many), and the header can be chosen again.
TEST_F(ImportHosts, ASortedListEndsSortedAfterAnImportOfFewOrManyRows) {
    for (const int lines : {3, 1500}) {
        SCOPED_TRACE(lines);
        m_model.deleteAll();
        addRows({{"127.0.9.9", "m-old", HostStatus::Online, "pw"}, {"127.0.0.5", "b-old", HostStatus::Offline, "pw"}});
        HostListProxy shown;
        shown.setSourceModel(&m_model);
        m_list->setModel(&shown);
        m_list->setSortingEnabled(true);
        m_list->sortByColumn(HostListModel::UserNameColumn, Qt::DescendingOrder);
        QByteArray file;
        for (int line = 0; line < lines; ++line) {
            file += QStringLiteral("127.0.%1.%2/u%3/p\r\n").arg(line / 200).arg(line % 200 + 1).arg(line * 7919 % lines).toUtf8();
        }
        m_prompts.queueOpenFileAnswer(writeFile(file));
        importHosts(context());

        ASSERT_EQ(m_model.rowCount(), lines + 2);
        HostListProxy whole;
        whole.setSourceModel(&m_model);
        whole.sort(HostListModel::UserNameColumn, Qt::DescendingOrder);
        for (int row = 0; row < m_model.rowCount(); ++row) {
            ASSERT_EQ(shown.mapToSource(shown.index(row, 0)).row(), whole.mapToSource(whole.index(row, 0)).row()) << row;
        }
        EXPECT_TRUE(m_list->header()->isSortIndicatorShown());
        EXPECT_TRUE(m_list->header()->sectionsClickable());
        EXPECT_EQ(shown.sortColumn(), HostListModel::UserNameColumn);
        m_list->setModel(&m_model);
    }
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

// Files that are no host list, or could hang or exhaust the program, are refused with a message at once.
TEST_F(ImportHosts, HostileFilesAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        std::function<QString()> path;
        QString messagePart;
    };
    const Case cases[] = {
        {"missing file", [&] { return m_dir.filePath(QStringLiteral("没有.txt")); }, QStringLiteral("无法读取文件")},
        {"a folder", [&] { return m_dir.path(); }, QStringLiteral("不是普通文件")},
#if defined(Q_OS_UNIX)
        {"a pipe named .txt, with no writer",
         [&] {
             const QString fifo = m_dir.filePath(QStringLiteral("管道.txt"));
             EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
             return fifo;
         },
         QStringLiteral("不是普通文件")},
        {"a device that never ends", [] { return QStringLiteral("/dev/zero"); }, QStringLiteral("不是普通文件")},
#endif
        {"over 64 MiB",
         [&] {
             const QString path = writeFile("127.0.0.1/u/p\r\n");
             EXPECT_TRUE(QFile::resize(path, kImportSizeLimit + 1)); // sparse: costs no disk
             return path;
         },
         QStringLiteral("超过64 MB")},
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
        EXPECT_TRUE(messages[0].contains(c.messagePart)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("没有导入任何主机"))) << messages[0].toStdString();
        EXPECT_EQ(m_timer->interval(), kMonitorRearmPeriod);
    }
}

TEST_F(ImportHosts, SkippedLinesAreNamedInOneMessage) {
    QByteArray bytes = "127.0.0.1/u/p\r\n127.0.0.2/u/\x81\x30x\r\n127.0.0.3/v/w\r\n";
    for (int i = 0; i < 25; ++i) {
        bytes += "127.0.0.9/\x81\x30/bad\r\n";
    }
    m_prompts.queueOpenFileAnswer(writeFile(bytes));
    importHosts(context());
    EXPECT_EQ(m_model.rowCount(), 2);
    const QStringList messages = m_prompts.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("第2、4、5、"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("等共26行"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("共2个主机"))) << messages[0].toStdString();
}

TEST_F(ImportHosts, HostsLongerThanAnyRealOneAreSkippedAndNamed) {
    const QByteArray atLimit(kHostFieldMaxLength, 'a');
    const QByteArray overLimit(kHostFieldMaxLength + 1, 'a');
    const QByteArray bytes = "127.0.0.1/" + atLimit + "/p\r\n" + overLimit + "/u/p\r\n127.0.0.3/" + overLimit +
                             "/p\r\n127.0.0.4/u/" + overLimit + "\r\n";
    m_prompts.queueOpenFileAnswer(writeFile(bytes));
    importHosts(context());
    ASSERT_EQ(m_model.rowCount(), 2);
    EXPECT_EQ(m_model.readCell(0, HostListModel::UserNameColumn).size(), kHostFieldMaxLength);
    EXPECT_EQ(m_model.readCell(1, HostListModel::PasswordColumn).size(), kHostFieldMaxLength + 1); // any password
    EXPECT_EQ(m_prompts.messages(),
              QStringList{
                  QStringLiteral("文件“%1”第2、3行的服务器IP或用户名超过512个字符，已跳过；其余的行已导入，共2个主机。")
                      .arg(QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("主机.txt"))))});
}

// A zero byte in the middle of a line once ended the text there: the later lines went without a word.
TEST_F(ImportHosts, AZeroByteSkipsOnlyItsLineAndNamesIt) {
    QByteArray bytes;
    for (int line = 1; line <= 10; ++line) {
        bytes += "127.0.0." + QByteArray::number(line) + "/user" + QByteArray::number(line) + "/pw";
        if (line == 3) {
            bytes += QByteArray(1, '\0') + "tail";
        }
        bytes += "\r\n";
    }
    m_prompts.queueOpenFileAnswer(writeFile(bytes));
    importHosts(context());
    ASSERT_EQ(m_model.rowCount(), 9);
    EXPECT_EQ(readHostEntry(m_model, 2).address, QStringLiteral("127.0.0.4"));
    EXPECT_EQ(readHostEntry(m_model, 8).userName, QStringLiteral("user10"));
    const QStringList messages = m_prompts.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("第3行"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("共9个主机"))) << messages[0].toStdString();
}

// What an import did is counted for its summary: lines that gave no host (empty lines aside) and hosts that were
// there already, in the list or earlier in the file; those are added all the same.
TEST_F(ImportHosts, ReportCountsSkippedLinesAndHostsAlreadyThere) {
    addRows({{"127.0.0.9", "admin", HostStatus::Online, "pw"}});
    m_prompts.queueOpenFileAnswer(writeFile(raw("127.0.0.1/u/p\r\n"              // 1
                                                "127.0.0.2/v\r\n"                // 2: two fields
                                                "\r\n"                           // 3: empty
                                                "127.0.0.9:3389/ADMIN/other\r\n" // 4: the existing host
                                                "127.0.0.4/w/\0\r\n"            // 5: a zero
                                                "127.0.0.1/U/q\r\n"              // 6: the host of line 1
                                                "127.0.0.1/other/p\r\n"          // 7: another user there
                                                "127.0.0.1:3390/u/p\r\n")));     // 8: another port
    const std::optional<ImportReport> report = importHosts(context());
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->imported, 5);
    EXPECT_EQ(report->skippedLines, (QList<qsizetype>{2, 5}));
    EXPECT_EQ(report->sameAsExisting, 2);
    EXPECT_EQ(m_model.rowCount(), 6);

    m_prompts.queueOpenFileAnswer(std::nullopt);
    EXPECT_FALSE(importHosts(context()).has_value());
    m_prompts.queueOpenFileAnswer(m_dir.path());
    EXPECT_FALSE(importHosts(context()).has_value()) << "a refused file has its message instead";
}

TEST(ImportReportText, NamesTheSkippedLines) {
    QList<qsizetype> many;
    for (int line = 1; line <= 25; ++line) {
        many.append(line);
    }
    const struct {
        ImportReport report;
        QString text;
    } cases[] = {
        {{4, {}, 0}, QStringLiteral("导入 4 个主机，跳过 0 行，其中 0 个与已有主机相同")},
        {{4, {2, 5}, 1}, QStringLiteral("导入 4 个主机，跳过 2 行（第 2、5 行），其中 1 个与已有主机相同")},
        {{0, many, 0},
         QStringLiteral("导入 0 个主机，跳过 25 行（第 1、2、3、4、5、6、7、8、9、10、11、12、13、14、15、16、17、18、19、"
                        "20… 行），其中 0 个与已有主机相同")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(importReportText(c.report), c.text);
    }
}

// A large file is read behind a progress window while the program keeps handling events; closing the window
// cancels the import and adds nothing.
TEST_F(ImportHosts, LargeImportShowsProgressAndCanBeCancelled) {
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) {
        bytes += "127.0." + QByteArray::number(i / 250 % 250) + "." + QByteArray::number(i % 250 + 1) +
                 "/administrator/secret\r\n";
    }
    ASSERT_GT(bytes.size(), 1024 * 1024);
    const QString path = writeFile(bytes);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "completed");
        m_model.deleteAll();
        int ticks = 0;
        bool sawProgress = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (progress != nullptr && !sawProgress) {
                sawProgress = true;
                if (cancel) {
                    progress->reject();
                }
            }
        });
        ticker.start(0);
        m_prompts.queueOpenFileAnswer(path);
        importHosts(context());
        ticker.stop();
        EXPECT_TRUE(sawProgress);
        EXPECT_GT(ticks, 0);
        EXPECT_EQ(m_model.rowCount(), cancel ? 0 : 100000);
        EXPECT_TRUE(m_prompts.messages().isEmpty());
    }
}

} // namespace
