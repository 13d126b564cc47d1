#include "shell/SingleInstance.h"

#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/RemoteDb.h"
#include "services/FileIo.h"
#include "services/LocalServers.h"
#include "shell/StartProgram.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hostrune::test {
namespace {

constexpr uid_t kNobody = 65534;
// An ordinary user of the machine who runs Hostrune in the tests that need one besides root and "nobody".
constexpr uid_t kUser = 64000;

void chmodPath(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

void chownPath(const QString& path, uid_t uid) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, uid), 0) << path.toStdString();
}

// Sets (or, with nothing, removes) an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<QByteArray>& value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) {
            m_old = qgetenv(name);
        }
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (m_old) {
            qputenv(m_name, *m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// A listening socket at a path of the test's choosing, made by a process that runs as "nobody": another local user
// who got to the name first. It counts the connections and the bytes it is sent until it is stopped.
class ForeignListener {
public:
    struct Received {
        long long connections = -1;
        long long bytes = -1;
    };

    // `makeFolder`: the socket's folder is made first, by "nobody", open to everyone (as a squatter would).
    ForeignListener(const QString& socketPath, bool makeFolder) {
        const QByteArray path = QFile::encodeName(socketPath);
        const QByteArray folder = QFile::encodeName(QFileInfo(socketPath).absolutePath());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::size_t(path.size()) >= sizeof address.sun_path || ::pipe(m_ready) != 0 || ::pipe(m_stop) != 0 ||
            ::pipe(m_report) != 0) {
            ADD_FAILURE() << "cannot prepare the listener for " << path.constData();
            return;
        }
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls from here on: the parent has threads.
            ::close(m_ready[0]);
            ::close(m_stop[1]);
            ::close(m_report[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(10);
            }
            if (makeFolder && ::mkdir(folder.constData(), 0777) != 0) {
                ::_exit(11);
            }
            if (makeFolder) {
                ::chmod(folder.constData(), 0777);
            }
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(listener, 8) != 0) {
                ::_exit(12);
            }
            ::chmod(path.constData(), 0777);
            (void)!::write(m_ready[1], "R", 1);
            long long counts[2] = {0, 0};
            for (;;) {
                pollfd watched[2] = {{listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
                if (::poll(watched, 2, 120000) <= 0) {
                    break;
                }
                // Connections already made count before the stop.
                if ((watched[0].revents & POLLIN) == 0) {
                    break;
                }
                const int connection = ::accept(listener, nullptr, nullptr);
                if (connection < 0) {
                    continue;
                }
                ++counts[0];
                char buffer[256];
                for (;;) {
                    pollfd in{connection, POLLIN, 0};
                    if (::poll(&in, 1, 1000) <= 0) {
                        break;
                    }
                    const ssize_t got = ::read(connection, buffer, sizeof buffer);
                    if (got <= 0) {
                        break;
                    }
                    counts[1] += got;
                }
                ::close(connection);
            }
            (void)!::write(m_report[1], counts, sizeof counts);
            ::_exit(0);
        }
        ::close(m_ready[1]);
        ::close(m_stop[0]);
        ::close(m_report[1]);
        pollfd ready{m_ready[0], POLLIN, 0};
        char byte = 0;
        m_listening = ::poll(&ready, 1, 10000) == 1 && ::read(m_ready[0], &byte, 1) == 1 && byte == 'R';
        ::close(m_ready[0]);
        EXPECT_TRUE(m_listening) << "the other user's socket could not be made at " << path.constData();
    }
    ~ForeignListener() { stop(); }
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    bool listening() const { return m_listening; }

    Received stop() {
        if (m_pid <= 0) {
            return m_received;
        }
        // A byte rather than the pipe's end: a listener forked later holds a copy of this end.
        (void)!::write(m_stop[1], "S", 1);
        ::close(m_stop[1]);
        pollfd report{m_report[0], POLLIN, 0};
        long long counts[2] = {-1, -1};
        if (::poll(&report, 1, 10000) == 1 && ::read(m_report[0], counts, sizeof counts) == sizeof counts) {
            m_received = {counts[0], counts[1]};
        } else {
            ::kill(m_pid, SIGKILL);
        }
        ::close(m_report[0]);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return m_received;
    }

private:
    pid_t m_pid = -1;
    int m_ready[2] = {-1, -1};
    int m_stop[2] = {-1, -1};
    int m_report[2] = {-1, -1};
    bool m_listening = false;
    Received m_received;
};

// Runs `call` on a thread and gives it `seconds`; when it is still waiting then, `unblock` is called (which must make
// it return) and the answer is nothing.
template <typename Call, typename Unblock>
auto withinSeconds(int seconds, Call call, Unblock unblock) -> std::optional<decltype(call())> {
    auto running = std::async(std::launch::async, call);
    if (running.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready) {
        return running.get();
    }
    unblock();
    running.wait();
    return std::nullopt;
}

// Opens and closes a pipe for writing, which lets a reader waiting in open() on it go on.
void freePipeReader(const QString& fifo) {
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
        ::close(writer);
    }
}

// A lock file as another machine's Hostrune leaves it behind: Qt's five lines (pid, program, host, machine id, boot
// id) or, from before Qt 5.10, the first three only.
void writeForeignLock(const QString& path, const QByteArray& content, const QDateTime& when) {
    ASSERT_TRUE(writeWholeFile(path, content));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

const QByteArray kForeignLock =
    QByteArrayLiteral("4242\nhostrune\nelsewhere.example\n0123456789abcdef0123456789abcdef\nboot-id-of-elsewhere\n");
const QByteArray kOldForeignLock = QByteArrayLiteral("4242\nhostrune\nelsewhere.example\n");

// Keeps each test's private server folder and temporary folder to itself.
class PrivatePlaces {
public:
    PrivatePlaces() {
        chmodPath(m_dir.path(), 0755);
        EXPECT_TRUE(QDir().mkpath(runtime()));
        chmodPath(runtime(), 0700);
        EXPECT_TRUE(QDir().mkpath(temporary()));
        chmodPath(temporary(), 01777);
    }
    QString runtime() const { return m_dir.filePath(QStringLiteral("run")); }
    QString temporary() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

TEST(SingleInstance, SecondCopyWakesTheFirstAndACrashedCopysLockDoesNotBlock) {
    PrivatePlaces places;
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(places.runtime()));
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Remote.db"));
    {
        SingleInstance first(db);
        ASSERT_EQ(first.claim(), SingleInstance::Claim::Claimed);
        EXPECT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();
        EXPECT_EQ(first.lockFilePath(), db + QStringLiteral(".lock"));
        EXPECT_TRUE(QFileInfo::exists(first.lockFilePath()));
        QSignalSpy woken(&first, &SingleInstance::wakeRequested);

        // Another spelling of the same file is the same file.
        SingleInstance second(dir.path() + QStringLiteral("/./Remote.db"));
        EXPECT_EQ(second.claim(), SingleInstance::Claim::HeldHere);
        EXPECT_EQ(second.holder().pid, QCoreApplication::applicationPid());
        EXPECT_TRUE(second.wakeRunningCopy());
        EXPECT_TRUE(woken.wait(5000));

        // A different Remote.db is no concern of the first copy.
        SingleInstance other(dir.filePath(QStringLiteral("other/Remote.db")));
        QDir().mkpath(dir.filePath(QStringLiteral("other")));
        EXPECT_EQ(other.claim(), SingleInstance::Claim::Claimed);
    }
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral(".lock")));

    // A copy killed while holding the file leaves its lock behind.
    const pid_t crashed = ::fork();
    if (crashed == 0) {
        QLockFile lock(db + QStringLiteral(".lock"));
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(crashed, &status, 0), crashed);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(db + QStringLiteral(".lock")));
    SingleInstance next(db);
    EXPECT_EQ(next.claim(), SingleInstance::Claim::Claimed);
}

// Remote.db on a USB stick or a share, left locked by a crash on another machine: the start says which machine and
// since when, and the user may take the file over; a lock that cannot be read at all is offered the same way.
// Before, every start said "Hostrune已经在运行" and ended.
TEST(SingleInstance, ALockFromAnotherMachineSaysWhoAndWhenAndCanBeTakenOver) {
    PrivatePlaces places;
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(places.runtime()));
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Case {
        const char* what;
        QByteArray content;
        bool known;
    };
    const Case cases[] = {
        {"a lock of today's form", kForeignLock, true},
        {"a lock of the older three-line form", kOldForeignLock, true},
        {"a lock that names no process", QByteArrayLiteral("not a lock\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("Remote.db"));
        const QString lock = db + QStringLiteral(".lock");
        writeForeignLock(lock, c.content, when);

        SingleInstance instance(db);
        ASSERT_EQ(instance.claim(), SingleInstance::Claim::HeldElsewhere);
        EXPECT_EQ(instance.holder().known, c.known);
        if (c.known) {
            EXPECT_EQ(instance.holder().host, QStringLiteral("elsewhere.example"));
            EXPECT_EQ(instance.holder().pid, 4242);
            EXPECT_FALSE(isThisMachine(instance.holder()));
        }
        EXPECT_EQ(instance.holder().since, when);
        EXPECT_EQ(readWholeFile(lock), c.content) << "asking changes nothing";

        // Through the start's own question: cancelled, nothing changes; confirmed, the file is this copy's.
        ScriptedPrompts prompts;
        setPrompts(&prompts);
        prompts.queueMessageBoxAnswer(Prompts::Cancel);
        SingleInstance declined(db);
        EXPECT_FALSE(claimRemoteDb(declined, db));
        ASSERT_EQ(prompts.messages().size(), 1);
        const QString question = prompts.messages().front();
        EXPECT_EQ(prompts.asked().front().buttons, Prompts::Buttons::OkCancel);
        EXPECT_TRUE(question.contains(QDir::toNativeSeparators(db))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("2024-03-05 14:07:09"))) << question.toStdString();
        EXPECT_EQ(question.contains(QStringLiteral("elsewhere.example")), c.known) << question.toStdString();
        EXPECT_FALSE(question.contains(QStringLiteral("已经在运行"))) << question.toStdString();
        EXPECT_EQ(readWholeFile(lock), c.content);

        prompts.clear();
        prompts.queueMessageBoxAnswer(Prompts::Ok);
        SingleInstance taken(db);
        EXPECT_TRUE(claimRemoteDb(taken, db));
        EXPECT_EQ(prompts.messages().size(), 1);
        setPrompts(nullptr);
        const LockHolder now = readLockHolder(lock);
        EXPECT_EQ(now.pid, QCoreApplication::applicationPid());
        EXPECT_TRUE(isThisMachine(now));
        // Held by this copy now: a later start here is a second copy.
        SingleInstance later(db);
        EXPECT_EQ(later.claim(), SingleInstance::Claim::HeldHere);
    }
}

// A pipe where the lock file goes would hold the start for ever (Qt reads an existing lock file to judge it).
TEST(SingleInstance, ALockFileThatIsNotAFileIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Remote.db"));
    const QString lock = db + QStringLiteral(".lock");
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    SingleInstance instance(db);
    const auto claim = withinSeconds(
        5, [&] { return instance.claim(); }, [&] { freePipeReader(lock); });
    ASSERT_TRUE(claim.has_value()) << "the claim waited on the pipe";
    EXPECT_EQ(*claim, SingleInstance::Claim::NotAFile);

    ScriptedPrompts prompts;
    setPrompts(&prompts);
    SingleInstance again(db);
    EXPECT_FALSE(claimRemoteDb(again, db));
    setPrompts(nullptr);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().front().contains(QStringLiteral("不是普通文件")));
    EXPECT_TRUE(prompts.messages().front().contains(QDir::toNativeSeparators(lock)));
}

// Another local user who makes the single-copy socket's folder (or a socket in it) first gets nothing: the folder is
// refused, and the user is told at the start and at the next start; the next start ends without waiting.
TEST(SingleInstance, AnotherUsersSocketInTheWayGetsNothingAndIsNamed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user's socket needs root to make";
    }
    PrivatePlaces places;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Remote.db"));
    const QString base = SingleInstance::serverBaseName(db);

    // No runtime folder: the private folder would be "hostrune-0" in the temporary folder, which "nobody" made.
    {
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
        const ScopedEnvironment temporary("TMPDIR", QFile::encodeName(places.temporary()));
        const QString squatted = places.temporary() + QStringLiteral("/hostrune-0");
        ForeignListener listener(squatted + QLatin1Char('/') + base, true);
        ASSERT_TRUE(listener.listening());

        SingleInstance first(db);
        ASSERT_EQ(first.claim(), SingleInstance::Claim::Claimed);
        EXPECT_TRUE(first.problem().contains(squatted)) << first.problem().toStdString();
        EXPECT_TRUE(first.problem().contains(QStringLiteral("65534"))) << first.problem().toStdString();

        SingleInstance second(db);
        ASSERT_EQ(second.claim(), SingleInstance::Claim::HeldHere);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(second.wakeRunningCopy());
        EXPECT_LT(clock.elapsed(), 2000) << "no waiting on someone else's folder";
        EXPECT_TRUE(second.problem().contains(QStringLiteral("65534"))) << second.problem().toStdString();

        ScriptedPrompts prompts;
        setPrompts(&prompts);
        SingleInstance third(db);
        EXPECT_FALSE(claimRemoteDb(third, db));
        setPrompts(nullptr);
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.messages().front().contains(QStringLiteral("Hostrune已经在运行")));
        EXPECT_TRUE(prompts.messages().front().contains(QStringLiteral("65534")));

        const ForeignListener::Received received = listener.stop();
        EXPECT_EQ(received.connections, 0);
        EXPECT_EQ(received.bytes, 0);
    }

    // With the runtime folder, another user's socket put at the very name (a share of the folder gone wrong) is not
    // used, whether its file shows the other owner or (given to root afterwards) only the process behind it does.
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(places.runtime()));
    QString error;
    const QString name = privateLocalServerName(base, error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    EXPECT_EQ(name, places.runtime() + QStringLiteral("/hostrune/") + base);
    for (const bool givenToRoot : {false, true}) {
        SCOPED_TRACE(givenToRoot ? "the socket file given to root" : "the socket file of the other user");
        const QString open = places.path(givenToRoot ? QStringLiteral("open2") : QStringLiteral("open1"));
        ASSERT_TRUE(QDir().mkpath(open));
        chmodPath(open, 0777);
        ForeignListener listener(open + QStringLiteral("/socket"), false);
        ASSERT_TRUE(listener.listening());
        QFile::remove(name);
        ASSERT_EQ(::rename(QFile::encodeName(open + QStringLiteral("/socket")).constData(),
                           QFile::encodeName(name).constData()),
                  0);
        if (givenToRoot) {
            chownPath(name, 0);
        }
        // The running copy here is this test's own lock, so that nothing removes the planted socket.
        QLockFile running(db + QStringLiteral(".lock"));
        ASSERT_TRUE(running.tryLock(0));
        SingleInstance second(db);
        ASSERT_EQ(second.claim(), SingleInstance::Claim::HeldHere);
        EXPECT_FALSE(second.wakeRunningCopy());
        EXPECT_TRUE(second.problem().contains(QStringLiteral("65534"))) << second.problem().toStdString();
        const ForeignListener::Received received = listener.stop();
        EXPECT_EQ(received.bytes, 0);
        EXPECT_EQ(received.connections, givenToRoot ? 1 : 0);
        running.unlock();
        QFile::remove(name);
    }
}

// The name the socket had before (a fixed prefix and a hash, in the shared temporary folder) can be taken by anyone;
// it is no longer used, so someone listening there gets nothing and the running copy is still woken.
TEST(SingleInstance, TheOldSharedSocketNameIsNoLongerUsed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user's socket needs root to make";
    }
    PrivatePlaces places;
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(places.runtime()));
    const ScopedEnvironment temporary("TMPDIR", QFile::encodeName(places.temporary()));
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Remote.db"));
    ForeignListener listener(places.temporary() + QLatin1Char('/') + SingleInstance::serverBaseName(db), false);
    ASSERT_TRUE(listener.listening());

    SingleInstance first(db);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::Claimed);
    EXPECT_TRUE(first.problem().isEmpty()) << first.problem().toStdString();
    QSignalSpy woken(&first, &SingleInstance::wakeRequested);
    SingleInstance second(db);
    ASSERT_EQ(second.claim(), SingleInstance::Claim::HeldHere);
    EXPECT_TRUE(second.wakeRunningCopy());
    EXPECT_TRUE(woken.wait(5000));
    const ForeignListener::Received received = listener.stop();
    EXPECT_EQ(received.connections, 0);
    EXPECT_EQ(received.bytes, 0);
}

// The program itself (its scripted build, which can say when its window is shown and print its messages), copied
// into a folder of its own. Its user folder, temporary folder and runtime folder are the test's.
// HOSTRUNE_TEST_PROGRAM names another build of it (to measure an older program against these tests).
class ProgramCopy {
public:
    // `user`: the user id the program runs as (root when 0).
    explicit ProgramCopy(uid_t user = 0) : m_user(user) {
        chmodPath(m_dir.path(), 0755);
        m_program = m_dir.filePath(QStringLiteral("program/hostrune"));
        EXPECT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("program"))));
        const QString built = qEnvironmentVariableIsSet("HOSTRUNE_TEST_PROGRAM")
                                  ? qEnvironmentVariable("HOSTRUNE_TEST_PROGRAM")
                                  : QStringLiteral(HOSTRUNE_BINARY_DIR "/bin/hostrune-scripted");
        EXPECT_TRUE(QFile::copy(built, m_program));
        for (const char* folder : {"config", "home", "run"}) {
            EXPECT_TRUE(QDir().mkpath(m_dir.filePath(QString::fromLatin1(folder))));
        }
        EXPECT_TRUE(QDir().mkpath(temporaryFolder()));
        chmodPath(temporaryFolder(), 01777);
        chmodPath(runtimeFolder(), 0700);
        for (const char* folder : {"program", "config", "home", "run"}) {
            chownPath(m_dir.filePath(QString::fromLatin1(folder)), user);
        }
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("HOSTRUNE_REPORT_SHOWN"), QStringLiteral("1"));
        m_environment.insert(QStringLiteral("HOSTRUNE_MESSAGES"), QStringLiteral("ok"));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("TMPDIR"), temporaryFolder());
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        m_environment.remove(QStringLiteral("DISPLAY"));
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (user != 0) {
            m_environment.insert(QStringLiteral("USER"), QStringLiteral("user%1").arg(user));
        }
    }
    void setEnvironment(const QString& name, const std::optional<QString>& value) {
        if (value) {
            m_environment.insert(name, *value);
        } else {
            m_environment.remove(name);
        }
    }
    // Starts a copy and waits until it has shown its window (true) or ended (false).
    bool startAndWaitUntilShown(QProcess& process) {
        start(process);
        const QDeadlineTimer deadline(60000);
        while (process.state() == QProcess::Running && !deadline.hasExpired()) {
            if (process.waitForReadyRead(500)) {
                m_output += process.readAllStandardOutput();
                if (m_output.contains("shown")) {
                    return true;
                }
            }
        }
        return false;
    }
    void start(QProcess& process, const QStringList& arguments = {}) {
        process.setProcessEnvironment(m_environment);
        const uid_t user = m_user;
        if (user != 0) {
            process.setChildProcessModifier([user] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
                    ::_exit(127);
                }
            });
        }
        process.start(m_program, arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
    }
    // Runs a copy to its end within `seconds`; false (and the copy killed) when it is still running then.
    bool runToEnd(QProcess& process, int seconds, const QStringList& arguments = {}) {
        start(process, arguments);
        const bool ended = process.waitForFinished(seconds * 1000);
        if (!ended) {
            process.kill();
            process.waitForFinished(10000);
        }
        return ended;
    }
    // What the copies started with startAndWaitUntilShown printed so far.
    QByteArray output() const { return m_output; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString programFolder() const { return m_dir.filePath(QStringLiteral("program")); }
    QString userFolder() const { return m_dir.filePath(QStringLiteral("config/Hostrune")); }
    QString temporaryFolder() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString runtimeFolder() const { return m_dir.filePath(QStringLiteral("run")); }
    // An empty host list beside the program: both the program of today and older ones then use that file.
    void writeRemoteDbBesideTheProgram() {
        ConnectionSettings settings;
        applySettingsDefaults(settings);
        const QString path = programFolder() + QStringLiteral("/Remote.db");
        ASSERT_TRUE(saveRemoteDb(path, HostList{}, settings).ok);
        chownPath(path, m_user);
    }

private:
    QTemporaryDir m_dir;
    uid_t m_user;
    QString m_program;
    QProcessEnvironment m_environment;
    QByteArray m_output;
};

QString stdoutText(QProcess& process) {
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(SingleInstance, TheProgramRunsOncePerRemoteDb) {
    ProgramCopy copy;
    QProcess first;
    ASSERT_TRUE(copy.startAndWaitUntilShown(first));
    // A new Remote.db (and so its lock) is the user folder's, not the program folder's.
    EXPECT_TRUE(QFileInfo::exists(copy.userFolder() + QStringLiteral("/Remote.db.lock")));
    EXPECT_FALSE(QFileInfo::exists(copy.programFolder() + QStringLiteral("/Remote.db.lock")));

    // The second start reaches the first and ends at once, without touching Remote.db.
    QProcess second;
    ASSERT_TRUE(copy.runToEnd(second, 30));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString said = stdoutText(second);
    EXPECT_FALSE(said.contains(QStringLiteral("shown")));
    EXPECT_FALSE(said.contains(QStringLiteral("message"))) << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(copy.userFolder() + QStringLiteral("/Remote.db")));

    // Killed, the first copy leaves its lock; the next start is not kept out by it.
    first.kill();
    first.waitForFinished(10000);
    EXPECT_TRUE(QFileInfo::exists(copy.userFolder() + QStringLiteral("/Remote.db.lock")));
    QProcess third;
    EXPECT_TRUE(copy.startAndWaitUntilShown(third));
    third.kill();
    third.waitForFinished(10000);
}

// `hostrune --where` (what scripts/start.sh prints): a new Remote.db goes to the user folder; one beside the program
// is still the one read and written.
TEST(SingleInstance, WhereTheHostsAreKeptIsTheUserFolderUnlessAFileIsBesideTheProgram) {
    ProgramCopy copy;
    QProcess where;
    ASSERT_TRUE(copy.runToEnd(where, 20, {QStringLiteral("--where")}));
    const QString expected = copy.userFolder() + QStringLiteral("/Remote.db");
    EXPECT_EQ(stdoutText(where), expected + QLatin1Char('\n') + expected + QLatin1Char('\n'));

    copy.writeRemoteDbBesideTheProgram();
    QProcess beside;
    ASSERT_TRUE(copy.runToEnd(beside, 20, {QStringLiteral("--where")}));
    const QString besideFile = copy.programFolder() + QStringLiteral("/Remote.db");
    EXPECT_EQ(stdoutText(beside), besideFile + QLatin1Char('\n') + besideFile + QLatin1Char('\n'));
}

// A pipe named Remote.db, beside the program or in the user folder: every start says so and ends, none waits.
TEST(SingleInstance, APipeNamedRemoteDbEndsTheStartWithAMessage) {
    for (const bool besideTheProgram : {true, false}) {
        SCOPED_TRACE(besideTheProgram ? "beside the program" : "in the user folder");
        ProgramCopy copy;
        ASSERT_TRUE(QDir().mkpath(copy.userFolder()));
        const QString fifo =
            (besideTheProgram ? copy.programFolder() : copy.userFolder()) + QStringLiteral("/Remote.db");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            QProcess process;
            ASSERT_TRUE(copy.runToEnd(process, 20)) << "the start waited on the pipe";
            const QString said = stdoutText(process);
            EXPECT_TRUE(said.contains(QStringLiteral("message 配置文件“%1”不是普通文件").arg(fifo)))
                << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("shown")));
            EXPECT_EQ(process.exitCode(), 1);
        }
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left where it was";
    }
}

// The whole start with another machine's lock: the question names the machine and the time; "取消" ends the start
// and leaves the lock, "确定" takes it over and opens the hosts.
TEST(SingleInstance, TheProgramOffersToTakeOverAnotherMachinesLock) {
    ProgramCopy copy;
    copy.writeRemoteDbBesideTheProgram();
    const QString lock = copy.programFolder() + QStringLiteral("/Remote.db.lock");
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    writeForeignLock(lock, kForeignLock, when);

    copy.setEnvironment(QStringLiteral("HOSTRUNE_MESSAGES"), QStringLiteral("cancel"));
    QProcess declined;
    ASSERT_TRUE(copy.runToEnd(declined, 20));
    const QString said = stdoutText(declined);
    EXPECT_TRUE(said.contains(QStringLiteral("elsewhere.example"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("2024-03-05 14:07:09"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("已经在运行"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("shown")));
    EXPECT_EQ(readWholeFile(lock), kForeignLock);

    copy.setEnvironment(QStringLiteral("HOSTRUNE_MESSAGES"), QStringLiteral("ok"));
    QProcess taken;
    ASSERT_TRUE(copy.startAndWaitUntilShown(taken)) << copy.output().toStdString();
    EXPECT_EQ(readLockHolder(lock).pid, taken.processId());
    EXPECT_TRUE(isThisMachine(readLockHolder(lock)));
    taken.kill();
    taken.waitForFinished(10000);
}

// Hostrune run by an ordinary user while another user ("nobody") squats the names a start would reach: the shared
// temporary folder's old socket name, and the private folder's fallback name. No start sends it anything, none
// waits, and the user is told who is in the way.
TEST(SingleInstance, AnotherUsersSocketNeverReceivesTheProgramsShow) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running the program as one user and a socket as another needs root";
    }
    for (const bool runtimeFolder : {true, false}) {
        SCOPED_TRACE(runtimeFolder ? "with a runtime folder" : "without a runtime folder");
        ProgramCopy copy(kUser);
        copy.writeRemoteDbBesideTheProgram();
        if (!runtimeFolder) {
            copy.setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), std::nullopt);
        }
        QString base;
        {
            const ScopedEnvironment user("USER", QStringLiteral("user%1").arg(kUser).toUtf8());
            base = SingleInstance::serverBaseName(copy.programFolder() + QStringLiteral("/Remote.db"));
        }
        ForeignListener oldName(copy.temporaryFolder() + QLatin1Char('/') + base, false);
        ASSERT_TRUE(oldName.listening());
        std::optional<ForeignListener> fallback;
        const QString squatted = copy.temporaryFolder() + QStringLiteral("/hostrune-%1").arg(kUser);
        if (!runtimeFolder) {
            fallback.emplace(squatted + QLatin1Char('/') + base, true);
            ASSERT_TRUE(fallback->listening());
        }

        QProcess first;
        ASSERT_TRUE(copy.startAndWaitUntilShown(first)) << copy.output().toStdString();
        const QString firstSaid = QString::fromUtf8(copy.output());
        if (!runtimeFolder) {
            EXPECT_TRUE(firstSaid.contains(QStringLiteral("用于唤醒窗口的本地通信无法建立"))) << firstSaid.toStdString();
            EXPECT_TRUE(firstSaid.contains(squatted)) << firstSaid.toStdString();
            EXPECT_TRUE(firstSaid.contains(QStringLiteral("65534"))) << firstSaid.toStdString();
        } else {
            EXPECT_FALSE(firstSaid.contains(QStringLiteral("message"))) << firstSaid.toStdString();
        }

        QProcess second;
        ASSERT_TRUE(copy.runToEnd(second, 20)) << "the second start waited";
        const QString said = stdoutText(second);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_FALSE(said.contains(QStringLiteral("shown")));
        if (runtimeFolder) {
            // The running copy was reached in the user's own folder: nothing to say.
            EXPECT_FALSE(said.contains(QStringLiteral("message"))) << said.toStdString();
        } else {
            EXPECT_TRUE(said.contains(QStringLiteral("Hostrune已经在运行"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("65534"))) << said.toStdString();
        }
        EXPECT_EQ(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished(10000);

        const ForeignListener::Received atOldName = oldName.stop();
        EXPECT_EQ(atOldName.bytes, 0) << "the other user received the show";
        EXPECT_EQ(atOldName.connections, 0);
        if (fallback) {
            const ForeignListener::Received atFallback = fallback->stop();
            EXPECT_EQ(atFallback.bytes, 0) << "the other user received the show";
            EXPECT_EQ(atFallback.connections, 0);
        }
    }
}

} // namespace
} // namespace hostrune::test
