#include "common/FileSizeLimit.h"
#include "common/LaunchSettings.h"
#include "common/TestPrinters.h"

#include "launch/ConnectionFiles.h"
#include "launch/ConnectionText.h"
#include "launch/FreeRdpFile.h"
#include "launch/Launch.h"
#include "launch/RdpClient.h"
#include "services/DataProtection.h"
#include "services/FileIo.h"
#include "services/Gb18030.h"
#include "services/Paths.h"
#include "services/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hostrune;

namespace {

// Records the Windows command line each request stands for.
class RecordingStarter : public ClientStarter {
public:
    bool start(const ClientLaunch& launch, QString& error) override {
        m_launches.append(launch);
        m_lines.append(clientCommandLine(launch.file, launch.mode));
        if (!m_failWith.isEmpty()) {
            error = m_failWith;
            return false;
        }
        return true;
    }
    QList<ClientLaunch> m_launches;
    QStringList m_lines;
    QString m_failWith;
};

class FixedProtection : public DataProtection {
public:
    bool protect(const QByteArray&, QByteArray& blob, QString&) override {
        blob = QByteArray::fromHex("ABCD");
        return true;
    }
    bool unprotect(const QByteArray&, QByteArray&, QString&) override { return false; }
};

// The launch tests stand in a runtime folder of their own, as a desktop login gives every user.
QTemporaryDir& runtimeFolder() {
    static QTemporaryDir folder;
    return folder;
}

QString privateFolder() {
    return runtimeFolder().path() + u"/hostrune"_qs;
}

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder().path()));
        setClientStarter(&m_starter);
        setDataProtection(&m_protection);
        applySettingsDefaults(m_settings);
    }
    void TearDown() override {
        setClientStarter(nullptr);
        setDataProtection(nullptr);
        QDir(privateFolder()).removeRecursively();
        qunsetenv("XDG_RUNTIME_DIR");
    }

    RecordingStarter m_starter;
    FixedProtection m_protection;
    const QList<HostEntry> m_hosts{{u"127.0.0.5"_qs, u"管理员"_qs, {}, u"pw"_qs}, {u"127.0.0.6:3390"_qs, {}, {}, {}}};
    ConnectionSettings m_settings;
};

} // namespace

TEST(Random, RangesAndForms) {
    EXPECT_EQ(randomInRange(5, 4), 0);
    EXPECT_EQ(randomInRange(7, 7), 7);
    EXPECT_EQ(randomInRange(-3, -3), -3);
    for (int i = 0; i < 2000; ++i) {
        const int v = randomInRange(-2, 3);
        ASSERT_TRUE(v >= -2 && v <= 3) << v;
        const int full = randomInRange(INT_MIN, INT_MAX); // the whole range must not divide by zero
        (void)full;
    }
    const struct {
        QString text;
        const char* pattern;
    } forms[] = {
        {randomLetters(50, 0), "^[a-z]{50}$"},
        {randomLetters(50, 1), "^[A-Z]{50}$"},
        {randomLetters(50, 2), "^[A-Za-z]{50}$"},
        {randomDigits(50, 0), "^[0-9]{50}$"},
        {randomDigits(50, 1), "^[13579]{50}$"},
        {randomDigits(50, 7), "^[02468]{50}$"},
        {randomLetters(0, 2), "^$"},
    };
    for (const auto& f : forms) {
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(f.pattern)).match(f.text).hasMatch())
            << f.pattern << " " << f.text.toStdString();
    }
}

TEST(Random, FileNamePattern) {
    const QRegularExpression pattern(u"^SUN_[A-Za-z]{4}[02468]{4}\\.SUN$"_qs);
    for (int i = 0; i < 200; ++i) {
        const QString name = connectionFileName();
        ASSERT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
    }
}

TEST_F(LaunchTest, NoSelectedRowSaysSoAndTouchesNothing) {
    const QStringList filesBefore = QDir(privateFolder()).entryList(QDir::Files);
    const LaunchResult result = launchSelectedHost(std::nullopt, m_settings);
    EXPECT_EQ(result.status, LaunchResult::Status::NoHostChosen);
    EXPECT_TRUE(m_starter.m_lines.isEmpty());
    EXPECT_TRUE(result.target.address.isEmpty());
    EXPECT_TRUE(result.target.passwordBlob.isEmpty());
    EXPECT_TRUE(result.filePath.isEmpty());
    EXPECT_EQ(QDir(privateFolder()).entryList(QDir::Files), filesBefore);
}

TEST_F(LaunchTest, FileBytesForAHostWithoutPort) {
    const LaunchResult result = launchSelectedHost(m_hosts[0], m_settings);
    EXPECT_EQ(result.status, LaunchResult::Status::Started);
    const QString path = result.filePath;
    EXPECT_EQ(QFileInfo(path).absolutePath(), privateFolder());
    EXPECT_TRUE(
        QRegularExpression(u"^SUN_[A-Za-z]{4}[02468]{4}\\.SUN$"_qs).match(QFileInfo(path).fileName()).hasMatch());
    EXPECT_EQ(result.target.address, u"127.0.0.5"_qs);
    EXPECT_EQ(result.target.port, u"3389"_qs);
    EXPECT_EQ(result.target.passwordBlob, u"ABCD0"_qs);

    const test::LaunchInput expected = test::settingsWithTarget(u"127.0.0.5"_qs, u"3389"_qs, u"管理员"_qs, u"ABCD0"_qs);
    const std::optional<QByteArray> bytes = readWholeFile(path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, encodeGb18030(expected.text()));
    EXPECT_TRUE(bytes->contains("\r\nfull address:s:127.0.0.5:3389\r\n"));
    EXPECT_TRUE(bytes->contains("username:s:\xB9\xDC\xC0\xED\xD4\xB1\r\n")); // GBK bytes of the user name
    EXPECT_FALSE(bytes->endsWith("\n"));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(privateFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LaunchTest, CommandLineForEachConnectionMode) {
    for (const QString& mode : {u"console"_qs, u"Console"_qs, u"Admin"_qs, u"odd value"_qs, u"odd /value"_qs}) {
        m_settings.connectionMode = mode;
        const LaunchResult result = launchSelectedHost(m_hosts[1], m_settings);
        ASSERT_FALSE(m_starter.m_lines.isEmpty());
        EXPECT_EQ(m_starter.m_lines.last(), u"mstsc.exe "_qs + result.filePath + u" /"_qs + mode);
        // The client start gets the file and the mode apart: nothing cuts a command line back into them.
        EXPECT_EQ(m_starter.m_launches.last().file, result.filePath);
        EXPECT_EQ(m_starter.m_launches.last().mode, mode);
        EXPECT_EQ(result.target.port, u"3390"_qs);
    }
    EXPECT_EQ(m_starter.m_lines.size(), 5);
}

TEST(ClientCommandLine, PathWithABlankIsQuoted) {
    // A user name with a space puts one in the temporary folder; the client must still get one argument.
    struct Case {
        QString path;
        QString line;
    };
    for (const Case& c :
         {Case{u"C:\\Temp\\SUN_qFxB8024.SUN"_qs, u"mstsc.exe C:\\Temp\\SUN_qFxB8024.SUN /console"_qs},
          Case{u"C:\\Users\\Li Wei\\AppData\\Local\\Temp\\SUN_qFxB8024.SUN"_qs,
               u"mstsc.exe \"C:\\Users\\Li Wei\\AppData\\Local\\Temp\\SUN_qFxB8024.SUN\" /console"_qs},
          Case{u"/tmp/a\tb/SUN_qFxB8024.SUN"_qs, u"mstsc.exe \"/tmp/a\tb/SUN_qFxB8024.SUN\" /console"_qs}}) {
        EXPECT_EQ(clientCommandLine(c.path, u"console"_qs), c.line);
    }
}

TEST_F(LaunchTest, ClientThatCannotStartIsReported) {
    m_starter.m_failWith = u"找不到 xfreerdp"_qs;
    const LaunchResult result = launchSelectedHost(m_hosts[0], m_settings);
    EXPECT_EQ(result.status, LaunchResult::Status::ClientNotStarted);
    EXPECT_EQ(result.error, u"找不到 xfreerdp"_qs);
}

TEST_F(LaunchTest, PasswordThatCannotBeProtectedIsReportedAndTheClientStillStarts) {
    class BrokenProtection : public DataProtection {
    public:
        bool protect(const QByteArray&, QByteArray&, QString& error) override {
            error = u"密钥文件夹是一个链接"_qs;
            return false;
        }
        bool unprotect(const QByteArray&, QByteArray&, QString&) override { return false; }
    } broken;
    setDataProtection(&broken);
    const LaunchResult result = launchSelectedHost(HostEntry{u"127.0.0.5"_qs, u"u"_qs, {}, u"Pa55word"_qs}, m_settings);

    EXPECT_EQ(result.status, LaunchResult::Status::Started);
    EXPECT_EQ(result.protectionError, u"密钥文件夹是一个链接"_qs);
    EXPECT_EQ(result.target.passwordBlob, u"0"_qs);
    EXPECT_EQ(m_starter.m_lines.size(), 1); // the client still starts and may ask for the password itself
}

TEST_F(LaunchTest, PlantedLinkInsteadOfThePrivateFolderIsRefused) {
    // Another user could create the predictable name first, as a link to a folder they can read.
    const QString elsewhere = temporaryFolder() + u"planted-target"_qs;
    QDir().mkpath(elsewhere);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(privateFolder()).constData()), 0);
    const LaunchResult result = launchSelectedHost(m_hosts[0], m_settings);
    ::unlink(QFile::encodeName(privateFolder()).constData());

    EXPECT_EQ(result.status, LaunchResult::Status::FileNotWritten);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_TRUE(m_starter.m_lines.isEmpty());
    QDir(elsewhere).removeRecursively();
}

TEST_F(LaunchTest, FileThatCannotBeWrittenIsReportedAndNoClientStarts) {
    LaunchResult result;
    {
        const test::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.active());
        result = launchSelectedHost(m_hosts[0], m_settings);
    }

    EXPECT_EQ(result.status, LaunchResult::Status::FileNotWritten);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(m_starter.m_lines.isEmpty());
}

TEST_F(LaunchTest, FolderOthersCanEnterIsRefused) {
    ASSERT_TRUE(QDir().mkpath(privateFolder()));
    ::chmod(QFile::encodeName(privateFolder()).constData(), 0777);
    EXPECT_EQ(launchSelectedHost(m_hosts[0], m_settings).status, LaunchResult::Status::FileNotWritten);
    EXPECT_TRUE(QDir(privateFolder()).isEmpty());
    EXPECT_TRUE(m_starter.m_lines.isEmpty());
}

// Without a runtime folder the files go to one folder of the user's own in the temporary folder, the same in every
// run. When someone else holds that name, a folder no one can guess takes the run's files and goes at its end.
TEST_F(LaunchTest, WithoutARuntimeFolderTheUsersOwnFolderIsReused) {
    qunsetenv("XDG_RUNTIME_DIR");
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const auto restore = qScopeGuard([&] { oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp); });
    const QString own = temporaryFolder() + u"hostrune-"_qs + QString::number(::geteuid());
    const struct {
        const char* name;
        std::function<void()> plant;
        bool reused;
    } cases[] = {
        {"nothing in the way", [] {}, true},
        {"a link planted at the name",
         [&] { ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(own).constData()), 0); }, false},
        {"a folder others can enter",
         [&] {
             ASSERT_TRUE(QDir().mkpath(own));
             ::chmod(QFile::encodeName(own).constData(), 0777);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        removeConnectionFilesLeft(); // what earlier tests of this process left
        c.plant();
        QString first;
        QString second;
        QString error;
        ASSERT_TRUE(connectionFileFolder(first, error)) << error.toStdString();
        ASSERT_TRUE(connectionFileFolder(second, error)) << error.toStdString();
        EXPECT_EQ(first, second) << "one folder for the run";
        EXPECT_EQ(QFileInfo(QDir(first).path()).absolutePath() + u'/', temporaryFolder());
        if (c.reused) {
            EXPECT_EQ(first, own + u'/');
        } else {
            EXPECT_TRUE(QRegularExpression(u"^hostrune-[A-Za-z0-9]{6}$"_qs).match(QDir(first).dirName()).hasMatch())
                << first.toStdString();
        }
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(QDir(first).path()).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        m_starter.m_lines.clear();
        const LaunchResult result = launchSelectedHost(m_hosts[0], m_settings);
        EXPECT_EQ(result.status, LaunchResult::Status::Started) << result.error.toStdString();
        ASSERT_EQ(m_starter.m_lines.size(), 1);
        EXPECT_TRUE(m_starter.m_lines[0].contains(first)) << m_starter.m_lines[0].toStdString();

        // The end of the run: the user's own folder stays for the next one, a folder of this run alone goes.
        EXPECT_EQ(removeConnectionFilesLeft(), 1);
        EXPECT_EQ(QFileInfo::exists(first), c.reused);
        ::unlink(QFile::encodeName(own).constData());
        QDir(own).removeRecursively();
    }
}

TEST(FreeRdpFile, CorrectedCopy) {
    test::LaunchInput s = test::settingsWithTarget(u"127.0.0.1"_qs, u"3389"_qs, u"u"_qs, u"ABCD0"_qs);
    for (const auto& [drives, expectedLine] : std::vector<std::pair<QString, QString>>{
             {u"0"_qs, QString()}, {QString(), QString()}, {u"*"_qs, u"drivestoredirect:s:*"_qs}}) {
        s.settings.drivesToRedirect = drives;
        const FreeRdpFile file = freeRdpFileFrom(s.text());
        EXPECT_EQ(file.passwordBlob, u"ABCD0"_qs);
        const QStringList lines = file.text.split(u"\r\n"_qs);
        EXPECT_FALSE(file.text.contains(u"password 51"_qs));
        const QStringList driveLines = lines.filter(u"drivestoredirect"_qs);
        EXPECT_EQ(driveLines, expectedLine.isEmpty() ? QStringList{} : QStringList{expectedLine})
            << drives.toStdString();
        EXPECT_EQ(lines.size(), expectedLine.isEmpty() ? 36 : 37);
        EXPECT_TRUE(lines.contains(u"full address:s:127.0.0.1:3389"_qs));
    }
}

TEST(FreeRdpFile, ArgumentsPerMode) {
    const QStringList base{u"c.rdp"_qs, u"/from-stdin:force"_qs};
    EXPECT_EQ(freeRdpArguments(u"c.rdp"_qs, u"/console"_qs), base + QStringList{u"/admin"_qs});
    EXPECT_EQ(freeRdpArguments(u"c.rdp"_qs, u"/Console"_qs), base + QStringList{u"/admin"_qs});
    EXPECT_EQ(freeRdpArguments(u"c.rdp"_qs, u"/Admin"_qs), base + QStringList{u"/admin"_qs});
    EXPECT_EQ(freeRdpArguments(u"c.rdp"_qs, u"/other"_qs), base);
}

TEST(FreeRdpFile, HowAConnectionEndedIsReadFromStatusAndMessages) {
    const QByteArray nlaGaveUp = "rdp_client_transition_to_state CONNECTION_STATE_NLA --> CONNECTION_STATE_INITIAL";
    const struct {
        int exitCode;
        QByteArray messages;
        FreeRdpEnd expected;
    } cases[] = {
        {0, {}, FreeRdpEnd::Normal},
        {11, {}, FreeRdpEnd::Normal},
        {147, nlaGaveUp, FreeRdpEnd::Credentials},
        {131, "ERRCONNECT_LOGON_FAILURE [0x00020014]", FreeRdpEnd::Credentials},
        {132, {}, FreeRdpEnd::Credentials},
        {143, {}, FreeRdpEnd::Certificate},
        {147, "ERRCONNECT_CONNECT_TRANSPORT_FAILED", FreeRdpEnd::Unexplained},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyFreeRdpEnd(c.exitCode, c.messages), c.expected) << c.exitCode << " " << c.messages.data();
    }
}

TEST(ClientEndReport, RoundTripsAndAnythingElseIsNoReport) {
    const ClientEnd end = parseClientEndReport(clientEndReport(147, u"credentials"_qs));
    EXPECT_TRUE(end.reported);
    EXPECT_EQ(end.exitCode, 147);
    EXPECT_EQ(end.reason, u"credentials"_qs);
    for (const QByteArray& broken : {QByteArray(), QByteArray("147"), QByteArray("x credentials\n")}) {
        EXPECT_FALSE(parseClientEndReport(broken).reported) << broken.data();
    }
}
