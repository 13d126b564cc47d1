// The command-line options, run as the user runs them: the built program, copied into a folder of its own so that
// its Remote.db lives there, with its own configuration, state and runtime folders.

#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/RemoteDb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace hostrune::test {
namespace {

// Stands in for xfreerdp behind the bridge: records the file it was given and the password on its input.
constexpr char kFakeClient[] = R"sh(#!/bin/sh
out="$(dirname "$0")"
cat "$1" > "$out/connection"
cat > "$out/password"
touch "$out/done"
)sh";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitFor(const std::function<bool()>& condition, int ms = 30000) {
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class Installed {
public:
    Installed() {
        for (const char* name : {"hostrune", "hostrune-scripted", "hostrune-rdp-bridge"}) {
            const QString from = QStringLiteral(HOSTRUNE_BINARY_DIR "/bin/") + QLatin1String(name);
            EXPECT_TRUE(QFile::copy(from, path(QLatin1String(name)))) << name;
        }
        QDir().mkpath(path(QStringLiteral("fake-bin")));
        QFile fake(path(QStringLiteral("fake-bin/xfreerdp")));
        EXPECT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write(kFakeClient);
        fake.close();
        fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("HOSTRUNE_REPORT_SHOWN"), QStringLiteral("1"));
        for (const char* folder : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString where = path(QLatin1String(folder).toString().toLower());
            QDir().mkpath(where);
            QFile::setPermissions(where, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            m_environment.insert(QLatin1String(folder), where);
        }
        m_environment.insert(QStringLiteral("PATH"),
                             path(QStringLiteral("fake-bin")) + u':' + m_environment.value(QStringLiteral("PATH")));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString db() const { return path(QStringLiteral("Remote.db")); }

    void writeDb(const QString& auth, const QString& password) const {
        HostList hosts;
        hosts.append({{QStringLiteral("127.0.0.1:3390"), QStringLiteral("管理员"), {}, QStringLiteral("pw1")},
                      {QStringLiteral("127.0.0.2"), QStringLiteral("administrator"), {}, QStringLiteral("pw 2")},
                      {QStringLiteral("127.0.1.3:13389"), QStringLiteral("运维"), {}, QStringLiteral("pw3")}});
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        settings.startupAuth = auth;
        settings.startupPassword = password;
        EXPECT_TRUE(saveRemoteDb(db(), hosts, settings).ok);
    }

    void start(QProcess& process, const char* program, const QStringList& arguments,
               const QProcessEnvironment* environment = nullptr) const {
        process.setProcessEnvironment(environment ? *environment : m_environment);
        process.start(path(QLatin1String(program)), arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
    }

    // Runs the program to its end, `input` on its standard input (closed after it).
    Outcome run(const QStringList& arguments, const QByteArray& input = {},
                const QProcessEnvironment* environment = nullptr) const {
        QProcess process;
        start(process, "hostrune", arguments, environment);
        process.write(input);
        process.closeWriteChannel();
        Outcome result;
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Starts the scripted program and waits until it has shown its window.
    bool startWindow(QProcess& process, const QStringList& arguments = {}) const {
        start(process, "hostrune-scripted", arguments);
        const QDeadlineTimer deadline(60000);
        QByteArray out;
        while (process.state() == QProcess::Running && !deadline.hasExpired()) {
            if (process.waitForReadyRead(500)) {
                out += process.readAllStandardOutput();
                if (out.contains("shown")) {
                    return true;
                }
            }
        }
        return false;
    }

    QProcessEnvironment environment() const { return m_environment; }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
};

void endGently(QProcess& process) {
    process.terminate(); // the program saves and ends on SIGTERM
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

TEST(CommandLine, HelpVersionAndMistakesAnswerWithoutAWindow) {
    Installed program;
    // No display at all: a window would fail to come up.
    QProcessEnvironment headless = program.environment();
    headless.remove(QStringLiteral("QT_QPA_PLATFORM"));
    headless.remove(QStringLiteral("DISPLAY"));
    headless.remove(QStringLiteral("WAYLAND_DISPLAY"));

    const Outcome help = program.run({QStringLiteral("--help")}, {}, &headless);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--help", "--version", "--connect ADDRESS", "--reset-startup-password"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option << "\n" << help.out.toStdString();
    }
    const Outcome version = program.run({QStringLiteral("--version")}, {}, &headless);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("hostrune "))) << version.out.toStdString();

    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--connect")}, QStringList{QStringLiteral("--connect"), QString()},
          QStringList{QStringLiteral("--connect=")}}) {
        const Outcome missing = program.run(arguments, {}, &headless);
        EXPECT_EQ(missing.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(missing.err.contains(QStringLiteral("--connect 后面要写主机的地址"))) << missing.err.toStdString();
    }
    // None of them looked for or made a Remote.db.
    EXPECT_FALSE(QFileInfo::exists(program.db()));
    EXPECT_FALSE(QFileInfo::exists(program.db() + QStringLiteral(".lock")));
}

// The language of what the program says: --lang, else Hostrune.ini's setting, else the system's language.
TEST(CommandLine, MistakesAreToldInTheLanguageOfTheRun) {
    Installed program;
    const QString chinese = QStringLiteral("--connect 后面要写主机的地址");
    const QString english = QStringLiteral("--connect needs the host's address");
    struct Case {
        const char* system;  // LANGUAGE
        const char* setting; // language= in Hostrune.ini, nullptr for no file
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {"zh_CN", nullptr, {QStringLiteral("--connect=")}, chinese},
        {"en_US", nullptr, {QStringLiteral("--connect=")}, english},
        {"de_DE", nullptr, {QStringLiteral("--connect=")}, english},
        {"zh_TW", nullptr, {QStringLiteral("--connect=")}, chinese},
        {"zh_CN", "en", {QStringLiteral("--connect=")}, english},
        {"en_US", "zh", {QStringLiteral("--connect=")}, chinese},
        {"zh_CN", "en", {QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("--connect=")}, chinese},
        {"en_US", "zh", {QStringLiteral("--connect="), QStringLiteral("--lang=en")}, english},
    };
    const QString settings = program.path(QStringLiteral("xdg_config_home/Hostrune/Hostrune.ini"));
    QDir().mkpath(QFileInfo(settings).path());
    for (const Case& c : cases) {
        QFile::remove(settings);
        if (c.setting) {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[General]\nlanguage=") + c.setting + '\n');
        }
        QProcessEnvironment environment = program.environment();
        environment.insert(QStringLiteral("LANGUAGE"), QLatin1String(c.system));
        const Outcome outcome = program.run(c.arguments, {}, &environment);
        const std::string what =
            std::string(c.system) + " " + (c.setting ? c.setting : "-") + " " + c.arguments.join(u' ').toStdString();
        EXPECT_EQ(outcome.exitCode, 2) << what;
        EXPECT_TRUE(outcome.err.startsWith(c.expected)) << what << ": " << outcome.err.toStdString();
    }
    const Outcome wrong = program.run({QStringLiteral("--lang"), QStringLiteral("fr")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("--lang 后面要写 zh（中文）或 en（英文）")))
        << wrong.err.toStdString();
}

TEST(CommandLine, ResetStartupPasswordAsksAndKeepsEverythingElse) {
    struct Case {
        const char* what;
        QString auth;
        QByteArray input;
        bool holdLock; // a copy of the program runs on the file
        int exitCode;
        const char* says;
        bool lockOffAfter;
    };
    const Case cases[] = {
        {"yes", "1", "y\n", false, 0, "启动密码已取消", true},
        {"yes in capitals, with blanks", "1", "  YES \n", false, 0, "启动密码已取消", true},
        {"no", "1", "n\n", false, 1, "未做任何修改", false},
        {"just Enter", "1", "\n", false, 1, "未做任何修改", false},
        {"end of input", "1", "", false, 1, "未做任何修改", false},
        {"lock not on", "0", "y\n", false, 0, "启动密码没有开启", true},
        {"a copy runs on the file", "1", "y\n", true, 1, "Hostrune正在运行", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installed program;
        program.writeDb(c.auth, QStringLiteral(" 旧密码 "));
        const QByteArray before = readFile(program.db());
        QLockFile running(program.db() + QStringLiteral(".lock"));
        if (c.holdLock) {
            ASSERT_TRUE(running.tryLock(0));
        }

        const Outcome run = program.run({QStringLiteral("--reset-startup-password")}, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(QString::fromUtf8(c.says)))
            << run.out.toStdString() << run.err.toStdString();
        if (c.auth == QLatin1String("1") && !c.holdLock) {
            EXPECT_TRUE(run.out.contains(QStringLiteral("[y/N]"))) << run.out.toStdString();
        }

        HostList hosts;
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        ASSERT_EQ(loadRemoteDb(program.db(), hosts, settings).status, RemoteDbLoadResult::Status::Loaded);
        EXPECT_EQ(isStartupLockOn(settings), !c.lockOffAfter);
        EXPECT_EQ(settings.startupPassword, QStringLiteral(" 旧密码 "));
        ASSERT_EQ(hosts.size(), 3);
        EXPECT_EQ(hosts.at(1).password, QStringLiteral("pw 2"));
        const bool changed = c.lockOffAfter && c.auth == QLatin1String("1");
        EXPECT_EQ(readFile(program.db()) != before, changed);
        // A change keeps the file it replaced, as every save does.
        EXPECT_EQ(readFile(program.db() + QStringLiteral(".bak")), changed ? before : QByteArray());
    }
}

// The connect goes through the copy already running; without one the program starts and connects itself. A host
// the file does not hold is said on the error output with a non-zero exit, whichever copy was asked.
TEST(CommandLine, ConnectReachesTheStoredHost) {
    Installed program;
    program.writeDb(QStringLiteral("0"), {});
    const QString done = program.path(QStringLiteral("fake-bin/done"));

    const Outcome unknownAlone = program.run({QStringLiteral("--connect"), QStringLiteral("127.0.0.9")});
    EXPECT_EQ(unknownAlone.exitCode, 2);
    EXPECT_TRUE(unknownAlone.err.contains(QStringLiteral("Remote.db中没有地址为 127.0.0.9 的主机")))
        << unknownAlone.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(done)) << "nothing was started";

    {
        QProcess first;
        ASSERT_TRUE(program.startWindow(first));
        // The same host typed with its default port and another spelling of it.
        const Outcome connected = program.run({QStringLiteral("--connect"), QStringLiteral("127.0.0.2:3389")});
        EXPECT_EQ(connected.exitCode, 0) << connected.err.toStdString();
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(done); })) << "the client never ran";
        EXPECT_TRUE(readFile(program.path(QStringLiteral("fake-bin/connection")))
                        .contains("full address:s:127.0.0.2:3389\r\n"));
        EXPECT_EQ(readFile(program.path(QStringLiteral("fake-bin/password"))), QByteArray("pw 2\n"));

        const Outcome unknown = program.run({QStringLiteral("--connect=127.0.0.1")}); // stored with port 3390
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_TRUE(unknown.err.contains(QStringLiteral("Remote.db中没有地址为 127.0.0.1 的主机")))
            << unknown.err.toStdString();
        EXPECT_EQ(first.state(), QProcess::Running) << "the running copy goes on";
        endGently(first);
    }

    QFile::remove(done);
    QProcess alone;
    ASSERT_TRUE(program.startWindow(alone, {QStringLiteral("--connect"), QStringLiteral("127.0.1.3:13389")}));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(done); })) << "the client never ran";
    EXPECT_TRUE(
        readFile(program.path(QStringLiteral("fake-bin/connection"))).contains("full address:s:127.0.1.3:13389\r\n"));
    EXPECT_EQ(readFile(program.path(QStringLiteral("fake-bin/password"))), QByteArray("pw3\n"));
    EXPECT_EQ(alone.state(), QProcess::Running) << "the window stays after the connect";
    endGently(alone);
}

// While the running copy still asks for its start-up password it connects nothing.
TEST(CommandLine, ConnectWaitsForTheStartupPassword) {
    Installed program;
    program.writeDb(QStringLiteral("1"), QStringLiteral("secret"));
    QProcess first;
    program.start(first, "hostrune-scripted", {});
    // The copy holds the file once its lock exists; its question is up soon after.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(program.db() + QStringLiteral(".lock")); }));
    Outcome asked;
    ASSERT_TRUE(waitFor([&] {
        asked = program.run({QStringLiteral("--connect"), QStringLiteral("127.0.0.2")});
        return asked.exitCode == 3;
    })) << asked.exitCode
        << asked.err.toStdString();
    EXPECT_TRUE(asked.err.contains(QStringLiteral("启动密码"))) << asked.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(program.path(QStringLiteral("fake-bin/done"))));
    first.kill();
    first.waitForFinished(10000);
}

} // namespace
} // namespace hostrune::test
