#include "common/LoopbackPorts.h"
#include "common/TestPrinters.h"

#include "launch/ConnectionFiles.h"
#include "launch/FreeRdpFile.h"
#include "launch/Launch.h"
#include "services/FileIo.h"
#include "services/Paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace hostrune;

namespace {

// Stands in for xfreerdp: records its arguments, the file it was given (and its mode) and its standard input.
constexpr char kFakeClient[] = R"sh(#!/bin/sh
out="$(dirname "$0")"
printf '%s\n' "$@" > "$out/args"
stat -c %a "$1" > "$out/mode"
cat "$1" > "$out/copy"
cat > "$out/stdin"
touch "$out/done"
)sh";

bool waitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(15000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(programDirectory() + u"/hostrune-rdp-bridge"_qs).isExecutable())
            << "the bridge is built beside the tests";
        m_oldPath = qgetenv("PATH");
        QFile fake(m_bin.path() + u"/xfreerdp"_qs);
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write(kFakeClient);
        fake.close();
        fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_oldPath);
        applySettingsDefaults(m_settings);
    }
    void TearDown() override { qputenv("PATH", m_oldPath); }
    QString recorded(const QString& name) const {
        return QString::fromUtf8(readWholeFile(m_bin.path() + u'/' + name).value_or(QByteArray()));
    }

    QTemporaryDir m_bin;
    QByteArray m_oldPath;
    const HostEntry m_host{u"127.0.0.1:3390"_qs, u"tester"_qs, {}, u"S3cret 密码"_qs};
    ConnectionSettings m_settings;
};

} // namespace

TEST_F(BridgeTest, HandsFileAndPasswordToFreeRdp) {
    const LaunchResult result = launchSelectedHost(m_host, m_settings);
    EXPECT_EQ(result.status, LaunchResult::Status::Started) << result.error.toStdString();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(m_bin.path() + u"/done"_qs); })) << "the client never ran";

    const QStringList args = recorded(u"args"_qs).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args.mid(1), (QStringList{u"/from-stdin:force"_qs, u"/admin"_qs, freeRdpStateLogArgument()}));
    EXPECT_TRUE(args[0].endsWith(u".rdp"_qs));
    EXPECT_EQ(recorded(u"stdin"_qs), u"S3cret 密码\n"_qs);
    EXPECT_FALSE(recorded(u"args"_qs).contains(u"S3cret"_qs));
    EXPECT_EQ(recorded(u"mode"_qs).trimmed(), u"600"_qs);

    const QString copy = recorded(u"copy"_qs);
    EXPECT_TRUE(copy.contains(u"full address:s:127.0.0.1:3390\r\n"_qs));
    EXPECT_TRUE(copy.contains(u"username:s:tester\r\n"_qs));
    EXPECT_FALSE(copy.contains(u"password 51"_qs));
    EXPECT_FALSE(copy.contains(u"drivestoredirect"_qs));
    EXPECT_FALSE(copy.contains(u"S3cret"_qs));

    // The copy goes once the client has ended, the program's own file as soon as the bridge has read it.
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(args[0]); }));
    EXPECT_FALSE(QFileInfo::exists(result.filePath));
}

// Each launch left its connection file (address, user name, protected password) for ever. Now the bridge removes
// each once read, and the end of the run removes what a launch without a client left; one folder serves every run.
TEST_F(BridgeTest, ConnectionFilesDoNotPileUp) {
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
        oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
    });
    const QDir folder(tmp.path() + u"/hostrune-"_qs + QString::number(::geteuid()));
    const auto left = [&] { return folder.entryList({u"SUN_*.SUN"_qs}, QDir::Files | QDir::Hidden).size(); };

    constexpr int kLaunches = 5;
    int ended = 0;
    for (int i = 0; i < kLaunches; ++i) {
        const LaunchResult result = launchSelectedHost(m_host, m_settings, [&](const ClientEnd&) { ++ended; });
        ASSERT_EQ(result.status, LaunchResult::Status::Started) << result.error.toStdString();
        EXPECT_TRUE(result.filePath.startsWith(folder.path() + u'/')) << result.filePath.toStdString();
    }
    QDeadlineTimer deadline(15000);
    while (ended < kLaunches && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(ended, kLaunches);
    EXPECT_EQ(left(), 0);

    // No client to read it: the file stays until the end of the run.
    QTemporaryDir emptyBin;
    qputenv("PATH", QFile::encodeName(emptyBin.path()));
    EXPECT_EQ(launchSelectedHost(m_host, m_settings).status, LaunchResult::Status::ClientNotStarted);
    EXPECT_EQ(left(), 1);
    removeConnectionFilesLeft();
    EXPECT_EQ(left(), 0);
    EXPECT_TRUE(folder.exists()) << "kept for the next run";
}

TEST_F(BridgeTest, CopyGoesWhenTheBridgeIsEndedFromOutside) {
    // This client keeps running until the test ends it.
    QFile fake(m_bin.path() + u"/xfreerdp"_qs);
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fake.write("#!/bin/sh\nout=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$1\" > \"$out/copy-path\"\n"
               "echo $$ > \"$out/pid\"\nexec sleep 600\n");
    fake.close();
    LaunchResult written;
    ASSERT_TRUE(writeConnectionFile(m_host, m_settings, written)) << written.error.toStdString();

    QProcess bridge;
    bridge.start(programDirectory() + u"/hostrune-rdp-bridge"_qs, {written.filePath, u"/console"_qs});
    ASSERT_TRUE(bridge.waitForStarted());
    const bool clientRan = waitFor([&] { return QFileInfo::exists(m_bin.path() + u"/pid"_qs); });
    const QString copy = recorded(u"copy-path"_qs).trimmed();
    EXPECT_TRUE(QFileInfo::exists(copy));
    bridge.terminate();
    EXPECT_TRUE(bridge.waitForFinished());
    EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    const pid_t client = recorded(u"pid"_qs).trimmed().toInt();
    if (client > 0) {
        ::kill(client, SIGKILL);
    }
    ASSERT_TRUE(clientRan);
}

TEST_F(BridgeTest, TemporaryFolderWithABlankReachesTheClient) {
    QTemporaryDir base;
    const QString spaced = base.path() + u"/li wei"_qs;
    ASSERT_TRUE(QDir().mkpath(spaced));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(spaced));
    qunsetenv("XDG_RUNTIME_DIR"); // a login's runtime folder would be used before the temporary folder
    const LaunchResult result = launchSelectedHost(m_host, m_settings);
    const bool ran = waitFor([&] { return QFileInfo::exists(m_bin.path() + u"/done"_qs); });
    oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
    oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);

    EXPECT_EQ(result.status, LaunchResult::Status::Started) << result.error.toStdString();
    ASSERT_TRUE(ran) << "the client never ran";
    EXPECT_TRUE(result.filePath.startsWith(spaced + u'/')) << result.filePath.toStdString();
    // The bridge read the quoted path as one file: the client got the copy of that file and its password.
    EXPECT_TRUE(recorded(u"copy"_qs).contains(u"full address:s:127.0.0.1:3390\r\n"_qs));
    EXPECT_EQ(recorded(u"stdin"_qs), u"S3cret 密码\n"_qs);
}

TEST_F(BridgeTest, NoClientInstalledIsReported) {
    QTemporaryDir emptyBin;
    qputenv("PATH", QFile::encodeName(emptyBin.path()));
    const LaunchResult result = launchSelectedHost(m_host, m_settings);
    EXPECT_EQ(result.status, LaunchResult::Status::ClientNotStarted);
    EXPECT_TRUE(result.error.startsWith(u"找不到 xfreerdp"_qs)) << result.error.toStdString();
}

// How the client ended comes back to the program while it goes on: the bridge's report, read as it arrives, with the
// moment the session is there. A failure FreeRDP does not explain gets only the cause the bridge's own connect to the
// port saw as the client started: "refused" for a closed port, but no cause for one that answered.
TEST_F(BridgeTest, HowTheClientEndedComesBack) {
    hostrune::testing::LoopbackListener listener;
    const QString open = u"127.0.0.1:"_qs + QString::number(listener.port());
    const QString closed = u"127.0.0.1:"_qs + QString::number(hostrune::testing::closedLoopbackPort());
    struct Case {
        const char* name;
        QString address;
        QByteArray client; // the stand-in's body after reading its input
        QString reason;
        int exitCode;
        bool session;
    };
    const Case cases[] = {
        {"session ended", open,
         "echo 'rdp_client_transition_to_state CONNECTION_STATE_FINALIZATION --> CONNECTION_STATE_ACTIVE'\n"
         "sleep 0.3\nexit 0\n",
         u"ok"_qs, 0, true},
        {"login refused", open,
         "echo 'rdp_client_transition_to_state CONNECTION_STATE_NLA --> CONNECTION_STATE_INITIAL' >&2\nexit 147\n",
         u"credentials"_qs, 147, false},
        {"unexplained, the port refused", closed, "exit 147\n", u"refused"_qs, 147, false},
        {"unexplained, the port answered", open, "exit 147\n", u"failed"_qs, 147, false},
        {"unexplained after a session", closed,
         "echo 'rdp_client_transition_to_state CONNECTION_STATE_FINALIZATION --> CONNECTION_STATE_ACTIVE'\nexit 131\n",
         u"failed"_qs, 131, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile fake(m_bin.path() + u"/xfreerdp"_qs);
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fake.write("#!/bin/sh\ncat > /dev/null\n" + c.client);
        fake.close();
        std::optional<ClientEnd> end;
        QList<ClientProgress> progress;
        const HostEntry host{c.address, u"tester"_qs, {}, u"pw"_qs};
        const LaunchResult result = launchSelectedHost(
            host, m_settings, [&](const ClientEnd& reported) { end = reported; },
            [&](const ClientProgress& told) {
                EXPECT_FALSE(end.has_value()) << "progress comes before the end";
                progress.append(told);
            });
        ASSERT_EQ(result.status, LaunchResult::Status::Started) << result.error.toStdString();
        QDeadlineTimer deadline(15000);
        while (!end && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        ASSERT_TRUE(end.has_value()) << "no report came back";
        EXPECT_TRUE(end->reported);
        EXPECT_EQ(end->exitCode, c.exitCode);
        EXPECT_EQ(end->reason, c.reason);
        ASSERT_EQ(progress.size(), c.session ? 1 : 0);
        if (c.session) {
            EXPECT_TRUE(progress[0].session);
        }
    }
}
