// The ordinary ends that do not pass through the window's exit, against the whole program: a signal (a logout, a
// service stop, a closed terminal) and the display going away. Each must leave the hosts confirmed before it in
// Remote.db; an add window still open is not confirmed.

#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/HostStore.h"
#include "core/RemoteDb.h"
#include "shell/ProgramEnd.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace hostrune::test {
namespace {

// An X server of its own: Xvfb picks a free display and reports it (several runs share this machine).
class OwnScreen {
public:
    OwnScreen() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            return;
        }
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        const QDeadlineTimer deadline(20000);
        QByteArray out;
        while (!out.contains('\n') && m_server.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            m_server.waitForReadyRead(200);
            out += m_server.readAllStandardOutput();
        }
        if (out.contains('\n')) {
            m_display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
        }
    }
    ~OwnScreen() { end(); }
    QString display() const { return m_display; }
    // The server dies as a crashed or closed one does: every client's connection breaks.
    void end() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }

private:
    QProcess m_server;
    QString m_display;
};

// The scripted program in a folder of its own, on its own screen, its Remote.db beside it.
class RunningProgram {
public:
    explicit RunningProgram(const QString& display) {
        m_db = m_dir.filePath(QStringLiteral("Remote.db"));
        const QString program = m_dir.filePath(QStringLiteral("hostrune"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(HOSTRUNE_BINARY_DIR "/bin/hostrune-scripted"), program));
        // A Remote.db already beside the program is the one it reads and writes.
        EXPECT_TRUE(QFile::copy(QStringLiteral(HOSTRUNE_TEST_DATA "/remote-empty.db"), m_db));
        QFile::setPermissions(m_db, QFile::ReadOwner | QFile::WriteOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_environment.insert(QStringLiteral("DISPLAY"), display);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.setProgram(program);
    }
    ~RunningProgram() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    void set(const char* name, const QString& value) { m_environment.insert(QString::fromLatin1(name), value); }
    bool start() {
        m_process.setProcessEnvironment(m_environment);
        m_process.start();
        return m_process.waitForStarted(10000);
    }
    // Waits until the program has printed `word` on a line of its own.
    bool waitFor(const QByteArray& word) {
        const QDeadlineTimer deadline(60000);
        while (!m_out.split('\n').contains(word) && m_process.state() == QProcess::Running && !deadline.hasExpired()) {
            m_process.waitForReadyRead(200);
            m_out += m_process.readAllStandardOutput();
        }
        return m_out.split('\n').contains(word);
    }
    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }
    bool waitForEnd() { return m_process.waitForFinished(30000); }
    QProcess& process() { return m_process; }
    QStringList addressesInDb() const {
        HostList hosts;
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        EXPECT_EQ(loadRemoteDb(m_db, hosts, settings).status, RemoteDbLoadResult::Status::Loaded);
        QStringList addresses;
        for (int row = 0; row < hosts.size(); ++row) {
            addresses << hosts.entry(row).address;
        }
        return addresses;
    }

private:
    QTemporaryDir m_dir;
    QString m_db;
    QProcess m_process;
    QProcessEnvironment m_environment;
    QByteArray m_out;
};

struct EndCase {
    const char* what;
    int signal; // 0: the X server goes away instead
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.what;
}

class ProgramEndTest : public ::testing::TestWithParam<EndCase> {};

// A host added through the add window, then the end: the host is in Remote.db afterwards, and the program ended by
// itself, without a question that nobody can answer.
TEST_P(ProgramEndTest, AnOrdinaryEndSavesTheConfirmedHosts) {
    OwnScreen screen;
    if (screen.display().isEmpty()) {
        GTEST_SKIP() << "no Xvfb here";
    }
    RunningProgram program(screen.display());
    program.set("HOSTRUNE_ADD_HOST", QStringLiteral("127.0.0.21:3390/管理员/pw 1"));
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitFor("added"));

    if (GetParam().signal != 0) {
        program.signal(GetParam().signal);
    } else {
        screen.end();
    }
    ASSERT_TRUE(program.waitForEnd()) << "still running after " << GetParam().what;
    EXPECT_EQ(program.addressesInDb(), QStringList{QStringLiteral("127.0.0.21:3390")}) << GetParam().what;
    const QByteArray errors = program.process().readAllStandardError();
    if (GetParam().signal != 0) {
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << errors.constData();
        EXPECT_EQ(program.process().exitCode(), 0) << errors.constData();
        EXPECT_TRUE(errors.contains(GetParam().what)) << errors.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEndTest,
                         ::testing::Values(EndCase{"SIGTERM", SIGTERM}, EndCase{"SIGHUP", SIGHUP},
                                           EndCase{"SIGINT", SIGINT}, EndCase{"display gone", 0}),
                         [](const auto& info) {
                             return std::string(info.param.signal ? info.param.what : "DisplayGone");
                         });

// The signal comes while an add window is open with a second host typed but not confirmed: the first host is saved,
// the typed one is dropped, and the open window does not keep the program from ending.
TEST(ProgramEnd, AnAddWindowStillOpenIsDropped) {
    OwnScreen screen;
    if (screen.display().isEmpty()) {
        GTEST_SKIP() << "no Xvfb here";
    }
    RunningProgram program(screen.display());
    program.set("HOSTRUNE_ADD_HOST", QStringLiteral("127.0.0.22/first/pw"));
    program.set("HOSTRUNE_TYPE_HOST", QStringLiteral("127.0.0.23/typed/pw"));
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitFor("typed"));

    program.signal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd());
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.addressesInDb(), QStringList{QStringLiteral("127.0.0.22")});
}

} // namespace
} // namespace hostrune::test

namespace hostrune::test {
namespace {

// The desktop session's end saves the confirmed hosts at once and asks nothing; the program goes on (the session may
// still be cancelled) and its own exit later still saves.
TEST(ProgramEnd, TheSessionsEndSavesWithoutAsking) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Remote.db"));
    ConnectionSettings settings;
    HostStore store(settings, RemoteDbLocation{path, path, false});
    store.load();
    EXPECT_FALSE(ProgramEnd::saveForSessionEnd()) << "nothing watched yet";
    {
        ProgramEnd end(*qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
        end.watchStore(store);
        store.hosts().append(HostEntry{QStringLiteral("127.0.0.31"), QStringLiteral("u"), {}, QStringLiteral("p")});
        store.markModified();
        EXPECT_TRUE(ProgramEnd::saveForSessionEnd());
        EXPECT_FALSE(store.isModified());
        EXPECT_FALSE(store.isEndSettled());
    }
    HostList hosts;
    applySettingsDefaults(settings);
    ASSERT_EQ(loadRemoteDb(path, hosts, settings).status, RemoteDbLoadResult::Status::Loaded);
    EXPECT_EQ(hosts.entry(0).address, QStringLiteral("127.0.0.31"));
    EXPECT_FALSE(ProgramEnd::saveForSessionEnd()) << "not watched once the ProgramEnd is gone";
}

} // namespace
} // namespace hostrune::test
