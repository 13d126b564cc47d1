#include "core/RemoteDb.h"
#include "common/FileSizeLimit.h"
#include "common/TestPrinters.h"
#include "core/Cipher.h"
#include "core/HostList.h"
#include "core/RemoteDbDocument.h"
#include "services/Gb18030.h"
#include "services/IniFile.h"
#include "services/Paths.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <future>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace hostrune;
using Status = RemoteDbLoadResult::Status;

namespace {

const QByteArray kKey = QByteArrayLiteral("MoxRudo47392");

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A whole stored file holding `xml` (given as text, stored as GB18030).
QByteArray fileWithXml(const QString& xml) {
    return buildSingleValueIni(QStringLiteral("配置信息"), QStringLiteral("主机参数"),
                               QString::fromLatin1(encryptToHex(encodeGb18030(xml), kKey)));
}

ConnectionSettings defaults() {
    ConnectionSettings s;
    applySettingsDefaults(s);
    return s;
}

QList<HostEntry> rowsOf(const HostList& model) {
    QList<HostEntry> rows;
    for (int i = 0; i < model.size(); ++i) {
        rows << model.entry(i);
    }
    return rows;
}

std::string describe(const QList<HostEntry>& rows) {
    QStringList parts;
    for (const HostEntry& e : rows) {
        parts << QStringLiteral("[%1|%2|%3|%4]").arg(e.address, e.userName, QString::number(int(e.status)), e.password);
    }
    return parts.join(QLatin1Char(' ')).toStdString();
}

QStringList savedSettings(const ConnectionSettings& s) {
    return {s.desktopWidth,     s.desktopHeight, s.screenMode,     s.colorDepth,  s.keyboardHook,
            s.drivesToRedirect, s.audioMode,     s.connectionMode, s.startupAuth, s.startupPassword};
}

QString dataFile(const char* name) {
    return QStringLiteral(HOSTRUNE_TEST_DATA "/") + QLatin1String(name);
}

// The document a stored file holds.
QByteArray documentOf(const QByteArray& file) {
    return decryptFromHex(readIniValueBytes(file, QStringLiteral("配置信息"), QStringLiteral("主机参数")), kKey);
}

// The line a save adds after the value: the SHA-256 of the document, as lower-case hex.
QByteArray checkLine(const QByteArray& fileWithoutCheck) {
    return encodeGb18030(QStringLiteral("校验=")) +
           QCryptographicHash::hash(documentOf(fileWithoutCheck), QCryptographicHash::Sha256).toHex() + "\r\n";
}

} // namespace

// Files written in the stored format load, and saving what was loaded writes them again byte for byte.
TEST(RemoteDb, ExistingFilesLoadAndSaveIdentically) {
    struct Case {
        const char* file;
        QList<HostEntry> rows;
        QStringList settings;
        int blankRowAt; // the gap in the file's numbers came from a blank row there (-1: none)
    };
    const QStringList defaultSettings = savedSettings(defaults());
    const Case cases[] = {
        {"remote-empty.db", {}, defaultSettings, -1},
        {"remote-one-host.db", {{"127.0.0.5:3390", "administrator", {}, ""}}, defaultSettings, -1},
        {"remote-escapes.db",
         {{"127.0.0.8:3389", "管理员", {}, "a<b>&\"c'"}, {"127.0.0.9", "用户二", {}, "密码"}},
         {"1280", "720", "2", "24", "1", "*", "0", "Admin", "1", "启动"},
         1},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray original = readFile(dataFile(c.file));
        ASSERT_FALSE(original.isEmpty());
        const QString path = dir.filePath(QStringLiteral("Remote.db"));
        writeFile(path, original);

        HostList model;
        ConnectionSettings settings = defaults();
        const RemoteDbLoadResult loaded = loadRemoteDb(path, model, settings);
        EXPECT_EQ(loaded.status, Status::Loaded);
        EXPECT_EQ(loaded.hostCount, c.rows.size());
        const QList<HostEntry> rows = rowsOf(model);
        EXPECT_EQ(describe(rows), describe(c.rows));
        EXPECT_EQ(savedSettings(settings), c.settings);

        if (c.blankRowAt >= 0) {
            model.clear();
            QList<HostEntry> withBlank = c.rows;
            withBlank.insert(c.blankRowAt, HostEntry{" ", "ignored", {}, "ignored"});
            model.append(withBlank);
        }
        const RemoteDbSaveResult saved = saveRemoteDb(path, model, settings);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        // The same bytes, followed by the check value line that a save adds.
        EXPECT_EQ(readFile(path), original + checkLine(original));
    }
}

TEST(RemoteDb, DocumentTextIsExact) {
    HostList model;
    model.append({{"127.0.0.5:3390", "administrator", HostStatus::Online, ""}});
    const QString expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<主机参数>"
                       "\r\n\t<IP1>127.0.0.5:3390</IP1>\r\n\t<username1>administrator</username1>\r\n\t<password1/>"
                       "\r\n\t<分辨率:宽>1024</分辨率:宽>\r\n\t<分辨率:高>768</分辨率:高>\r\n\t<是否全屏>1</是否全屏>"
                       "\r\n\t<颜色深度>16</颜色深度>\r\n\t<键盘资源>2</键盘资源>\r\n\t<硬盘资源>0</硬盘资源>"
                       "\r\n\t<音频资源>2</音频资源>\r\n\t<连接方式>console</连接方式>\r\n\t<启动认证>0</启动认证>"
                       "\r\n\t<启动密码/>\r\n</主机参数>");
    EXPECT_EQ(remoteDbXml(model, defaults()), encodeGb18030(expected));

    // No hosts, defaults: 320 bytes of document, 960 characters of value, then the check value: exactly three CR LF
    // lines.
    HostList empty;
    const QByteArray document = remoteDbXml(empty, defaults());
    EXPECT_EQ(document.size(), 320);
    const QByteArray file = remoteDbFileBytes(empty, defaults());
    const QByteArray head = encodeGb18030(QStringLiteral("[配置信息]\r\n主机参数="));
    const QByteArray checkLine = encodeGb18030(QStringLiteral("校验=")) +
                                 QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex() + "\r\n";
    ASSERT_TRUE(file.startsWith(head));
    ASSERT_TRUE(file.endsWith("\r\n"));
    ASSERT_TRUE(file.endsWith(checkLine));
    EXPECT_EQ(file.size() - head.size() - 2 - checkLine.size(), 960);
    EXPECT_EQ(file.count("\r\n"), 3);
}

TEST(RemoteDb, SaveAndLoadKeepTheRowsTheReaderSees) {
    HostList model;
    model.append({
        {"  127.0.0.1  ", " user ", HostStatus::Online, "p w"},
        {" ", "skipped", {}, "skipped"},
        {"", "skipped too", {}, ""},
        {"h<&>\"'", "用户\t名", {}, "<![CDATA[x]]>&amp;"},
        {"  ", "", {}, ""},
        {"a\r\nb", "管理员", {}, "密码\U00020000"}, // inner line break; a character beyond GBK
        {"z", QString::fromLatin1("ab\0cd", 5), {}, QString::fromLatin1("\0x", 2)}, // a text ends at a zero character
    });
    ConnectionSettings settings = defaults();
    settings.colorDepth = "8";
    settings.startupPassword = " 口令 ";
    settings.connectionMode = "";

    const QByteArray xml = remoteDbXml(model, settings);
    const QString text = decodeGb18030(xml).text;
    EXPECT_TRUE(text.contains(QStringLiteral("<IP4>h&lt;&amp;&gt;&quot;&apos;</IP4>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<IP5>  </IP5>\r\n\t<username5/>\r\n\t<password5/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<连接方式/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<username7>ab</username7>\r\n\t<password7/>")));
    EXPECT_FALSE(text.contains(QStringLiteral("IP2")));
    EXPECT_FALSE(text.contains(QStringLiteral("IP3")));

    HostList back;
    ConnectionSettings loaded = defaults();
    const RemoteDbLoadResult result = loadRemoteDbFromBytes(remoteDbFileBytes(model, settings), back, loaded);
    ASSERT_EQ(result.status, Status::Loaded);
    // Blank rows are gone, an address loses the blanks at its ends (a user name or password keeps them), the
    // status column is not stored.
    const QList<HostEntry> expected = {
        {"127.0.0.1", " user ", {}, "p w"},
        {"h<&>\"'", "用户\t名", {}, "<![CDATA[x]]>&amp;"},
        {"", "", {}, ""},
        {"a\r\nb", "管理员", {}, "密码\U00020000"},
        {"z", "ab", {}, ""},
    };
    EXPECT_EQ(describe(rowsOf(back)), describe(expected));
    EXPECT_EQ(loaded.startupPassword, QStringLiteral(" 口令 "));
    EXPECT_EQ(savedSettings(loaded), savedSettings(settings));
}

// Blanks at the ends of a user name, a password or the start-up password are part of the secret: they come back
// exactly, in a form a reader that trims element text still reads whole (CDATA around the blanks only). Values
// without such blanks are written as before.
TEST(RemoteDb, SecretsKeepTheirEdgeBlanks) {
    const QString values[] = {
        "abc ", " abc", "  a b  ", " ", "   ", "\t", "\tpw\t", "pw\r\n", "\r\n ", " <&>]]>\"' ", " 口令\u3000", " ]]> ",
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        HostList model;
        model.append({{"127.0.0.1", value, {}, value}, {"127.0.0.2", "u" + value, {}, value + "p"}});
        ConnectionSettings settings = defaults();
        settings.startupAuth = "1";
        settings.startupPassword = value;

        const QString xml = decodeGb18030(remoteDbXml(model, settings)).text;
        // Only blanks ever stand inside a CDATA section; the rest is escaped as always.
        static const QRegularExpression blanksOnly(QStringLiteral("<!\\[CDATA\\[[ \\t\\r\\n]+\\]\\]>"));
        EXPECT_FALSE(QString(xml).remove(blanksOnly).contains(QStringLiteral("<![CDATA["))) << xml.toStdString();

        HostList back;
        ConnectionSettings loaded = defaults();
        ASSERT_EQ(loadRemoteDbFromBytes(remoteDbFileBytes(model, settings), back, loaded).status, Status::Loaded);
        ASSERT_EQ(back.size(), 2);
        EXPECT_EQ(back.entry(0).userName, value);
        EXPECT_EQ(back.entry(0).password, value);
        EXPECT_EQ(back.entry(1).userName, "u" + value);
        EXPECT_EQ(back.entry(1).password, value + "p");
        EXPECT_EQ(loaded.startupPassword, value);
        // A second round changes nothing: the file is stable.
        EXPECT_EQ(remoteDbXml(back, loaded), remoteDbXml(model, settings));
    }

    // What the file holds for "abc " and " a": the text as before, the blank in a section of its own.
    HostList model;
    model.append({{"127.0.0.1", "admin", {}, "abc "}});
    ConnectionSettings settings = defaults();
    settings.startupPassword = " a";
    const QString xml = decodeGb18030(remoteDbXml(model, settings)).text;
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<username1>admin</username1>\r\n\t<password1>abc<![CDATA[ ]]></password1>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<启动密码><![CDATA[ ]]>a</启动密码>"))) << xml.toStdString();
}

TEST(RemoteDb, ReaderRules) {
    const QString settingsTail = QStringLiteral("<颜色深度>8</颜色深度></主机参数>");
    struct Case {
        const char* what;
        QString xml;
        QList<HostEntry> rows;
        QString colorDepth;
    };
    const Case cases[] = {
        {"any order, comments, blanks, no declaration",
         "<!-- c --><主机参数>\n <password1>p</password1><!--x--><颜色深度> 24 </颜色深度>\n\n"
         "<username1>u</username1>   <IP1>h</IP1></主机参数>",
         {{"h", "u", {}, "p"}},
         "24"},
        {"first element of a name wins; later settings elements are never seen",
         "<主机参数><IP1>first</IP1><IP1>second</IP1><颜色深度>24</颜色深度><颜色深度>32</颜色深度></主机参数>",
         {{"first", "", {}, ""}},
         "24"},
        {"ascending numbers, gaps close, past 1000",
         "<主机参数><IP1001>c</IP1001><IP7>b</IP7><IP2>a</IP2><IP123456>d</IP123456>" + settingsTail,
         {{"a", "", {}, ""}, {"b", "", {}, ""}, {"c", "", {}, ""}, {"d", "", {}, ""}},
         "8"},
        {"only names the saver writes count",
         "<主机参数><IP01>x</IP01><IP0>x</IP0><IP>x</IP><ip1>x</ip1><IP1a>x</IP1a><username2>u</username2>"
         "<a><IP3>nested</IP3></a>" +
             settingsTail,
         {},
         "8"},
        {"entities, CDATA, character references",
         "<主机参数><IP1> &lt;&gt;&amp;&apos;&quot;&amp;lt; </IP1><username1><![CDATA[ <raw> &amp; ]]></username1>"
         "<password1>&#65;&nbsp;</password1></主机参数>",
         {{"<>&'\"&lt;", " <raw> &amp; ", {}, "&#65;&nbsp;"}},
         "16"},
        {"empty and self-closing elements",
         "<主机参数><IP1/><username1></username1><password1>  </password1></主机参数>",
         {{"", "", {}, ""}},
         "16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostList model;
        ConnectionSettings settings = defaults();
        const RemoteDbLoadResult result = loadRemoteDbFromBytes(fileWithXml(c.xml), model, settings);
        EXPECT_EQ(result.status, Status::Loaded);
        EXPECT_EQ(describe(rowsOf(model)), describe(c.rows));
        EXPECT_EQ(settings.colorDepth, c.colorDepth);
        EXPECT_EQ(settings.desktopWidth, "1024") << "a missing element keeps its default";
    }

    // Windows writes code page 936, where the byte 0x80 alone is the euro sign.
    const QByteArray xml = encodeGb18030(u"<主机参数><IP1>h</IP1><password1>") + "pw\x80\xD6\xF7" +
                           encodeGb18030(u"</password1></主机参数>");
    HostList model;
    ConnectionSettings settings = defaults();
    const QByteArray file = buildSingleValueIni(QStringLiteral("配置信息"), QStringLiteral("主机参数"),
                                                QString::fromLatin1(encryptToHex(xml, kKey)));
    ASSERT_EQ(loadRemoteDbFromBytes(file, model, settings).status, Status::Loaded);
    EXPECT_EQ(model.entry(0).password, QStringLiteral("pw€主"));
}

// More than 1000 hosts survive a save and a load, in order.
TEST(RemoteDb, LargeListsSurvive) {
    HostList model;
    QList<HostEntry> hosts;
    for (int i = 0; i < 2500; ++i) {
        hosts.append({QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1),
                      QStringLiteral("u%1").arg(i),
                      {},
                      QStringLiteral("p%1").arg(i)});
    }
    model.append(hosts);
    HostList back;
    ConnectionSettings settings = defaults();
    const RemoteDbLoadResult result = loadRemoteDbFromBytes(remoteDbFileBytes(model, settings), back, settings);
    EXPECT_EQ(result.hostCount, 2500);
    EXPECT_EQ(describe(rowsOf(back)), describe(hosts));
}

// Nothing to read is "Missing"; something that cannot be read is "Unreadable", loads nothing and is set
// aside under a dated name before a save can replace it.
TEST(RemoteDb, UnreadableFilesAreSetAsideNeverOverwritten) {
    const QByteArray good = readFile(dataFile("remote-escapes.db"));
    const QByteArray otherKey = buildSingleValueIni(
        "配置信息", "主机参数",
        QString::fromLatin1(encryptToHex(encodeGb18030(u"<主机参数><IP1>h</IP1></主机参数>"), "other")));
    // One changed digit in the root's opening "<" (byte 42, after the declaration and a line break).
    QByteArray altered = good;
    const qsizetype digit = good.indexOf('=') + 1 + 42 * 3;
    altered[digit] = altered[digit] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        QByteArray bytes;
        Status status;
    };
    const Case cases[] = {
        {"empty file", {}, Status::Missing},
        {"blank file", "\r\n \r\n", Status::Missing},
        {"no key", encodeGb18030(QStringLiteral("[配置信息]\r\n其他=1\r\n")), Status::Unreadable},
        {"not an INI file", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), Status::Unreadable},
        {"other key", otherKey, Status::Unreadable},
        {"cut", good.left(good.size() / 2), Status::Unreadable},
        {"altered", altered, Status::Unreadable},
        {"not hex", encodeGb18030(QStringLiteral("[配置信息]\r\n主机参数=hello world\r\n")), Status::Unreadable},
        {"not XML", fileWithXml("just text"), Status::Unreadable},
        {"other root", fileWithXml("<root><IP1>h</IP1></root>"), Status::Unreadable},
        {"unclosed element", fileWithXml("<主机参数><IP1>h</IP1><username1>u</主机参数>"), Status::Unreadable},
    };
    ASSERT_FALSE(good.isEmpty());
    const QRegularExpression asideName(QStringLiteral("^Remote\\.db\\.unreadable-\\d{8}-\\d{6}(-\\d+)?$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Remote.db"));
        writeFile(path, c.bytes);

        HostList model;
        model.append({{"kept", "", {}, ""}});
        ConnectionSettings settings = defaults();
        settings.colorDepth = "32";
        const RemoteDbLoadResult result = loadRemoteDb(path, model, settings);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(model.size(), 1) << "nothing loaded";
        EXPECT_EQ(settings.colorDepth, "32") << "nothing loaded";

        if (c.status == Status::Unreadable) {
            ASSERT_FALSE(result.setAsidePath.isEmpty());
            EXPECT_TRUE(asideName.match(QFileInfo(result.setAsidePath).fileName()).hasMatch())
                << result.setAsidePath.toStdString();
            EXPECT_EQ(readFile(result.setAsidePath), c.bytes);
            EXPECT_FALSE(QFileInfo::exists(path));
            ASSERT_TRUE(saveRemoteDb(path, model, settings).ok);
            EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
                << "a new file holding passwords is the owner's alone";
            EXPECT_EQ(readFile(result.setAsidePath), c.bytes) << "the save left the set-aside file alone";
            // A second failure the same second gets a name of its own.
            writeFile(path, c.bytes);
            const RemoteDbLoadResult again = loadRemoteDb(path, model, settings);
            EXPECT_NE(again.setAsidePath, result.setAsidePath);
            EXPECT_EQ(readFile(again.setAsidePath), c.bytes);
        } else {
            EXPECT_TRUE(result.setAsidePath.isEmpty());
            EXPECT_EQ(readFile(path), c.bytes);
        }
    }
    QTemporaryDir dir;
    HostList model;
    ConnectionSettings settings;
    EXPECT_EQ(loadRemoteDb(dir.filePath("Remote.db"), model, settings).status, Status::Missing);
}

TEST(RemoteDb, FailedSaveIsReportedAndLeavesThePreviousFileWhole) {
    QTemporaryDir dir;
    HostList model;
    QList<HostEntry> hosts;
    for (int i = 0; i < 200; ++i) {
        hosts.append({QStringLiteral("127.0.0.%1").arg(i % 250 + 1), "administrator", {}, "secret"});
    }
    model.append(hosts);

    // A folder that cannot be made.
    writeFile(dir.filePath("plain-file"), "x");
    const RemoteDbSaveResult noFolder = saveRemoteDb(dir.filePath("plain-file/Remote.db"), model, defaults());
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.isEmpty());

#if defined(Q_OS_UNIX)
    // The disk fills up half-way through the new content (simulated by a file-size limit).
    const QString path = dir.filePath("Remote.db");
    const QByteArray previous = readFile(dataFile("remote-one-host.db"));
    writeFile(path, previous);
    RemoteDbSaveResult full;
    {
        const test::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        full = saveRemoteDb(path, model, defaults());
    }
    EXPECT_FALSE(full.ok);
    EXPECT_FALSE(full.error.isEmpty());
    EXPECT_EQ(readFile(path), previous);
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Remote.db", "plain-file"})) << "no half-written file left behind";
#endif
}

// Each save that changes the file keeps the one before as Remote.db.bak, for the owner only; the copy opens like
// the file itself. A save that changes nothing keeps the older copy, so two saves in a row do not lose it.
TEST(RemoteDb, SaveKeepsThePreviousFileAsBak) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Remote.db");
    const QString bak = path + ".bak";
    HostList model;
    model.append(HostEntry{"127.0.0.1", "first", {}, "pw1"});
    ASSERT_TRUE(saveRemoteDb(path, model, defaults()).ok);
    EXPECT_FALSE(QFileInfo::exists(bak)) << "nothing to keep before the first save";
    const QByteArray first = readFile(path);

    model.find(0)->userName = "a bad edit";
    ASSERT_TRUE(saveRemoteDb(path, model, defaults()).ok);
    EXPECT_EQ(readFile(bak), first);
    ASSERT_TRUE(saveRemoteDb(path, model, defaults()).ok);
    EXPECT_EQ(readFile(bak), first);
#if defined(Q_OS_UNIX)
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(bak).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A save that fails (the disk is full) leaves the file and its copy as they were.
    const QByteArray second = readFile(path);
    model.append(HostEntry{"127.0.0.2", "more", {}, QString(5000, 'p')});
    {
        const test::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(saveRemoteDb(path, model, defaults()).ok);
    }
    EXPECT_EQ(readFile(path), second);
    EXPECT_EQ(readFile(bak), first);
#endif

    HostList restored;
    ConnectionSettings settings = defaults();
    ASSERT_EQ(loadRemoteDb(bak, restored, settings).status, Status::Loaded);
    EXPECT_EQ(restored.entry(0).userName, "first");
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Remote.db", "Remote.db.bak"}));
}

#if defined(Q_OS_UNIX)
// In a folder others may write, a Remote.db link of someone else's must not steer the load or the save to a file of
// this user's. A link the user (or the administrator) made is followed as before.
TEST(RemoteDb, LinksOfOtherUsersAreSetAsideNeverFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a link another owner needs root";
    }
    const uid_t stranger = 65534;
    struct Case {
        const char* what;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"the user's own link", ::geteuid(), true},
        {"another user's link", stranger, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString victim = dir.filePath("victim.db");
        const QString path = dir.filePath("Remote.db");
        HostList stored;
        stored.append(HostEntry{"127.0.0.1", "victim", {}, "pw"});
        ASSERT_TRUE(saveRemoteDb(victim, stored, defaults()).ok);
        const QByteArray victimBytes = readFile(victim);
        ASSERT_TRUE(QFile::link(victim, path));
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), c.linkOwner, c.linkOwner), 0);

        HostList model;
        ConnectionSettings settings = defaults();
        const RemoteDbLoadResult result = loadRemoteDb(path, model, settings);
        if (c.followed) {
            EXPECT_EQ(result.status, Status::Loaded);
            EXPECT_EQ(model.size(), 1);
            EXPECT_FALSE(result.foreignLinkOwner);
            continue;
        }
        EXPECT_EQ(result.status, Status::Unreadable);
        EXPECT_EQ(model.size(), 0) << "nothing read through the link";
        EXPECT_EQ(result.foreignLinkOwner, std::optional<uint>(stranger));
        ASSERT_FALSE(result.setAsidePath.isEmpty());
        EXPECT_TRUE(QFileInfo(result.setAsidePath).isSymLink()) << "the link itself was moved";
        EXPECT_FALSE(QFileInfo(path).isSymLink());

        model.append(HostEntry{"127.0.0.2", "mine", {}, "pw2"});
        ASSERT_TRUE(saveRemoteDb(path, model, defaults()).ok);
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(readFile(victim), victimBytes) << "the save did not write through the link";

        // A link planted between the load and the save is set aside by the save as well.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(victim, path));
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), stranger, stranger), 0);
        ASSERT_TRUE(saveRemoteDb(path, model, defaults()).ok);
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(readFile(victim), victimBytes);
    }
}
#endif

#if defined(Q_OS_UNIX)
// A pipe named Remote.db (planted, or left by a mistake) is never opened in a way that waits: the load answers at
// once that it cannot be read, leaves the pipe where it is, and the start can tell it is not a file.
TEST(RemoteDb, APipeNamedRemoteDbIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Remote.db");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(isRemoteDbNotAFile(path));

    HostList model;
    ConnectionSettings settings = defaults();
    auto load = std::async(std::launch::async, [&] { return loadRemoteDb(path, model, settings); });
    const bool answered = load.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!answered) {
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    EXPECT_TRUE(answered) << "the load waited on the pipe";
    const RemoteDbLoadResult result = load.get();
    EXPECT_EQ(result.status, Status::Unreadable);
    EXPECT_TRUE(result.setAsidePath.isEmpty());
    EXPECT_EQ(model.size(), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A folder is no file either; a file, a missing file and the user's own link to a file are.
    EXPECT_TRUE(isRemoteDbNotAFile(dir.path()));
    const QString file = dir.filePath("file.db");
    writeFile(file, "x");
    EXPECT_FALSE(isRemoteDbNotAFile(file));
    EXPECT_FALSE(isRemoteDbNotAFile(dir.filePath("missing.db")));
    ASSERT_TRUE(QFile::link(file, dir.filePath("link.db")));
    EXPECT_FALSE(isRemoteDbNotAFile(dir.filePath("link.db")));
    ASSERT_TRUE(QFile::link(path, dir.filePath("pipe-link.db")));
    EXPECT_TRUE(isRemoteDbNotAFile(dir.filePath("pipe-link.db")));
}
#endif

// The check value: a file that carries it loads only when the document still matches it; a file without it (every
// older file, and files written elsewhere) loads exactly as before.
TEST(RemoteDb, TheCheckValueIsOptionalButHonoured) {
    for (const QString& name : QDir(QStringLiteral(HOSTRUNE_TEST_DATA)).entryList({QStringLiteral("*.db")})) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = readFile(dataFile(name.toLatin1().constData()));
        ASSERT_FALSE(original.contains(encodeGb18030(QStringLiteral("校验"))));
        QByteArray wrongCheck = original + checkLine(original);
        wrongCheck[wrongCheck.size() - 3] = wrongCheck[wrongCheck.size() - 3] == '0' ? '1' : '0';
        QByteArray upperCheck = original + checkLine(original).toUpper();
        upperCheck.replace(encodeGb18030(QStringLiteral("校验=")).toUpper(), encodeGb18030(QStringLiteral("校验=")));

        HostList asStored;
        ConnectionSettings storedSettings = defaults();
        const RemoteDbLoadResult plain = loadRemoteDbFromBytes(original, asStored, storedSettings);
        ASSERT_EQ(plain.status, Status::Loaded);
        EXPECT_FALSE(plain.damaged);
        for (const QByteArray& matching : {original + checkLine(original), upperCheck}) {
            HostList hosts;
            ConnectionSettings settings = defaults();
            const RemoteDbLoadResult loaded = loadRemoteDbFromBytes(matching, hosts, settings);
            EXPECT_EQ(loaded.status, Status::Loaded);
            EXPECT_EQ(describe(rowsOf(hosts)), describe(rowsOf(asStored)));
            EXPECT_EQ(savedSettings(settings), savedSettings(storedSettings));
        }
        HostList none;
        ConnectionSettings untouched = defaults();
        const RemoteDbLoadResult damaged = loadRemoteDbFromBytes(wrongCheck, none, untouched);
        EXPECT_EQ(damaged.status, Status::Unreadable);
        EXPECT_TRUE(damaged.damaged);
        EXPECT_EQ(none.size(), 0);
        EXPECT_EQ(savedSettings(untouched), savedSettings(defaults()));
    }
}

// Real bit flips over the enciphered value of a 5-host file, every 97th bit: each flipped file either does not
// load or loads exactly the hosts that were saved (a hex digit that only changed its case). Without the check
// value, about one flip in seven loaded a changed address, user name or password without a word.
TEST(RemoteDb, FlippedBitsNeverLoadChangedHosts) {
    HostList model;
    for (int i = 1; i <= 5; ++i) {
        model.append(HostEntry{QStringLiteral("127.0.0.%1:33%2").arg(i).arg(80 + i),
                               QStringLiteral("user%1").arg(i),
                               {},
                               QStringLiteral("密码%1").arg(i)});
    }
    const QByteArray file = remoteDbFileBytes(model, defaults());
    const qsizetype valueStart = file.indexOf('=') + 1;
    const qsizetype valueEnd = file.indexOf("\r\n", valueStart);
    int refused = 0;
    int unchanged = 0;
    for (qsizetype bit = valueStart * 8; bit < valueEnd * 8; bit += 97) {
        QByteArray flipped = file;
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        HostList hosts;
        ConnectionSettings settings = defaults();
        const RemoteDbLoadResult loaded = loadRemoteDbFromBytes(flipped, hosts, settings);
        if (loaded.status != Status::Loaded) {
            ++refused;
            EXPECT_EQ(hosts.size(), 0);
            continue;
        }
        ++unchanged;
        EXPECT_EQ(describe(rowsOf(hosts)), describe(rowsOf(model))) << "bit " << bit;
    }
    EXPECT_GT(refused, 50);
    EXPECT_GT(unchanged + refused, 60);
}

// Each save that changes the file moves the copies down: Remote.db.bak is the file before the last change, .bak2
// and .bak3 the ones before that; the fourth-oldest is dropped. All of them for the owner only.
TEST(RemoteDb, SavesKeepThreeGenerationsOfBackups) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Remote.db");
    HostList model;
    model.append(HostEntry{"127.0.0.1", "v0", {}, "pw"});
    QList<QByteArray> versions;
    for (int version = 0; version < 5; ++version) {
        model.find(0)->userName = QStringLiteral("v%1").arg(version);
        ASSERT_TRUE(saveRemoteDb(path, model, defaults()).ok);
        versions << readFile(path);
        // Saving the same list again moves nothing.
        ASSERT_TRUE(saveRemoteDb(path, model, defaults()).ok);
    }
    const QStringList backups = remoteDbBackupPaths(path);
    ASSERT_EQ(backups, (QStringList{path + ".bak", path + ".bak2", path + ".bak3"}));
    EXPECT_EQ(readFile(backups[0]), versions[3]);
    EXPECT_EQ(readFile(backups[1]), versions[2]);
    EXPECT_EQ(readFile(backups[2]), versions[1]);
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Remote.db", "Remote.db.bak", "Remote.db.bak2", "Remote.db.bak3"}));
#if defined(Q_OS_UNIX)
    for (const QString& backup : backups) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << backup.toStdString();
    }
#endif
}
