#include "common/TestPrinters.h"

#include "launch/FreeRdpLog.h"
#include "launch/Launch.h"
#include "services/FileIo.h"
#include "services/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace hostrune;

namespace {

// Sets an environment variable for the scope, or unsets it with a null value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~ScopedEnv() { m_old.isNull() ? qunsetenv(m_name) : qputenv(m_name, m_old); }

private:
    const char* m_name;
    QByteArray m_old;
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(FreeRdpLogFolder, FollowsTheBaseDirectoryRules) {
    const QString home = QDir::homePath();
    struct Case {
        const char* name;
        QByteArray stateHome; // null: not set
        QString folder;
    };
    const Case cases[] = {
        {"absolute", "/srv/state/li", u"/srv/state/li/Hostrune"_qs},
        {"trailing separator", "/srv/state/li/", u"/srv/state/li/Hostrune"_qs},
        {"not set", QByteArray(), home + u"/.local/state/Hostrune"_qs},
        {"empty", "", home + u"/.local/state/Hostrune"_qs},
        {"relative, to be ignored", "state", home + u"/.local/state/Hostrune"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv state("XDG_STATE_HOME", c.stateHome);
        EXPECT_EQ(FreeRdpLog::folder(), c.folder);
    }
}

// The real bridge on a connection file, with a stand-in xfreerdp whose body the test gives, and a state folder of
// the test's own.
class BridgeLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_stateHome.emplace("XDG_STATE_HOME", QFile::encodeName(m_state.path() + u"/state"_qs));
        m_path.emplace("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
        applySettingsDefaults(m_settings);
        ASSERT_TRUE(writeConnectionFile(m_host, m_settings, m_written)) << m_written.error.toStdString();
    }

    void setClient(const QByteArray& body) {
        QFile fake(m_bin.path() + u"/xfreerdp"_qs);
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fake.write("#!/bin/sh\ncat > /dev/null\n" + body);
        fake.close();
        fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Runs the bridge to its end; what it printed on its own outputs (a terminal, when started from one).
    QByteArray runBridge() {
        QProcess bridge;
        bridge.setProcessChannelMode(QProcess::MergedChannels);
        bridge.start(programDirectory() + u"/hostrune-rdp-bridge"_qs, {m_written.filePath, u"/console"_qs});
        EXPECT_TRUE(bridge.waitForFinished(30000));
        return bridge.readAll();
    }

    QString logFolder() const { return m_state.path() + u"/state/Hostrune"_qs; }
    QStringList logs() const { return QDir(logFolder()).entryList({u"freerdp-*.log"_qs}, QDir::Files, QDir::Name); }
    QByteArray logText(const QString& name) const {
        return readWholeFile(logFolder() + u'/' + name).value_or(QByteArray());
    }

    QTemporaryDir m_bin;
    QTemporaryDir m_state;
    std::optional<ScopedEnv> m_stateHome;
    std::optional<ScopedEnv> m_path;
    const HostEntry m_host{u"127.0.0.1:3390"_qs, u"tester"_qs, {}, u"S3cret 密码"_qs};
    ConnectionSettings m_settings;
    LaunchResult m_written;
};

TEST_F(BridgeLogTest, FreeRdpMessagesGoToAnOwnerOnlyLogNotTheTerminal) {
    // A folder left open to others by hand is closed again.
    ASSERT_TRUE(QDir().mkpath(logFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(logFolder()).constData(), 0755), 0);
    setClient("echo 'on standard output'\n"
              "echo 'rdp_client_transition_to_state CONNECTION_STATE_NLA --> CONNECTION_STATE_INITIAL' >&2\n"
              "exit 147\n");

    EXPECT_EQ(runBridge(), QByteArray());

    EXPECT_EQ(modeOf(logFolder()), 0700u);
    const QStringList files = logs();
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    EXPECT_EQ(modeOf(logFolder() + u'/' + files[0]), 0600u);
    const QByteArray text = logText(files[0]);
    EXPECT_TRUE(text.contains("on standard output\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("CONNECTION_STATE_NLA --> CONNECTION_STATE_INITIAL\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QFile::encodeName(m_written.filePath))) << text.toStdString();
    EXPECT_TRUE(text.contains("127.0.0.1:3390")) << text.toStdString();
    EXPECT_TRUE(text.contains("ended with status 147: credentials\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("S3cret")) << text.toStdString();
}

TEST_F(BridgeLogTest, KeepsTheLastConnectionsOnly) {
    setClient("echo \"connection $HOSTRUNE_TEST_RUN\"\n");
    constexpr int kRuns = FreeRdpLog::kConnectionsKept + 2;
    for (int run = 1; run <= kRuns; ++run) {
        const ScopedEnv mark("HOSTRUNE_TEST_RUN", QByteArray::number(run));
        EXPECT_EQ(runBridge(), QByteArray());
    }
    const QStringList files = logs();
    ASSERT_EQ(files.size(), FreeRdpLog::kConnectionsKept) << files.join(u' ').toStdString();
    // Oldest first, and the newest are the ones kept.
    for (int i = 0; i < files.size(); ++i) {
        const int run = kRuns - FreeRdpLog::kConnectionsKept + 1 + i;
        EXPECT_TRUE(logText(files[i]).contains("connection " + QByteArray::number(run) + '\n')) << i;
    }
}

TEST_F(BridgeLogTest, ALongSessionIsCutOffButItsEndStillTellsWhy) {
    // More than the log keeps, and the reason only at the very end.
    setClient("head -c 400000 /dev/zero | tr '\\0' 'x'\n"
              "echo\necho 'ERRCONNECT_LOGON_FAILURE'\nexit 131\n");
    EXPECT_EQ(runBridge(), QByteArray());
    const QStringList files = logs();
    ASSERT_EQ(files.size(), 1);
    const QByteArray text = logText(files[0]);
    EXPECT_LT(text.size(), FreeRdpLog::kBytesPerConnection + 4096);
    EXPECT_GT(text.count('x'), FreeRdpLog::kBytesPerConnection - 4096);
    EXPECT_TRUE(text.contains("the rest of FreeRDP's messages is left out")) << text.right(500).toStdString();
    EXPECT_FALSE(text.contains("ERRCONNECT_LOGON_FAILURE"));
    EXPECT_TRUE(text.contains("ended with status 131: credentials\n")) << text.right(500).toStdString();
}

TEST_F(BridgeLogTest, WithoutALogTheConnectionStillRuns) {
    // Someone made the log folder's name a file: the bridge says so once and connects all the same.
    ASSERT_TRUE(QDir().mkpath(m_state.path() + u"/state"_qs));
    QFile blocker(logFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setClient("echo \"ran\" > \"$(dirname \"$0\")/ran\"\necho 'not for the terminal'\n");

    const QByteArray printed = runBridge();
    EXPECT_TRUE(QFileInfo::exists(m_bin.path() + u"/ran"_qs));
    EXPECT_EQ(printed.count('\n'), 1) << printed.toStdString();
    EXPECT_TRUE(printed.contains("FreeRDP's messages are not kept")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("not for the terminal"));
}

} // namespace
