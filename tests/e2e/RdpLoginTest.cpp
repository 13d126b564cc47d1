// The whole launch for real: a FreeRDP shadow server on 127.0.0.1 checks a test user's password, the
// program's main window gets two rows pointing at it (right and wrong password), each row is
// double-clicked, and the server's log shows whether the login was accepted.

#include "common/LoopbackPorts.h"
#include "core/ConnectionSettings.h"
#include "hosts/HostListModel.h"
#include "launch/FreeRdpLog.h"
#include "launch/Launch.h"
#include "services/FileIo.h"
#include "services/ProcessSetup.h"
#include "shell/MainWindow.h"
#include "ui/scripted/ScriptedPrompts.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <arpa/inet.h>
#include <csignal>
#include <functional>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hostrune;

namespace {

struct Server {
    QString skipReason; // set when the test cannot run on this machine
    QString work;
    QString port;
    QString user;
    QString clientDisplay;
    QString log;
    QString password;
};

Server g_server;

QString serverScript() {
    return QStringLiteral(HOSTRUNE_E2E_SCRIPT);
}

bool runScript(const QString& command, const QString& work, QString& output, int timeoutMs) {
    QProcess script;
    script.setProcessChannelMode(QProcess::SeparateChannels);
    script.start(u"bash"_qs, {serverScript(), command, work});
    if (!script.waitForFinished(timeoutMs)) {
        script.kill();
        script.waitForFinished(2000);
        output = u"timed out"_qs;
        return false;
    }
    output = QString::fromLocal8Bit(script.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(script.readAllStandardError()).trimmed();
    if (script.exitCode() == 77) {
        g_server.skipReason = errors;
    } else if (script.exitCode() != 0) {
        g_server.skipReason.clear();
        output = errors;
    }
    return script.exitCode() == 0;
}

void startServer(const QString& work) {
    QString output;
    if (::geteuid() != 0) {
        g_server.skipReason = u"needs root (creates a test user)"_qs;
        return;
    }
    if (!runScript(u"start"_qs, work, output, 60000)) {
        if (g_server.skipReason.isEmpty()) {
            g_server.skipReason = u"!server did not start: "_qs + output; // a failure, not a skip
        }
        return;
    }
    g_server.work = work;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QString key = line.section(u'=', 0, 0);
        const QString value = line.section(u'=', 1);
        if (key == u"PORT"_qs) {
            g_server.port = value;
        }
        if (key == u"USER"_qs) {
            g_server.user = value;
        }
        if (key == u"CLIENT_DISPLAY"_qs) {
            g_server.clientDisplay = value;
        }
        if (key == u"LOG"_qs) {
            g_server.log = value;
        }
        if (key == u"PASSWORD_FILE"_qs) {
            g_server.password = QString::fromUtf8(readWholeFile(value).value_or(QByteArray())).trimmed();
        }
    }
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

int countInLog(const char* text) {
    return int(readWholeFile(g_server.log).value_or(QByteArray()).count(text));
}

// The bridge started for `file` (its command line names the file) and the client it started.
QList<pid_t> launchedProcesses(const QString& file) {
    QList<pid_t> bridges;
    QList<pid_t> all;
    const QStringList entries = QDir(u"/proc"_qs).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid) {
            continue;
        }
        const QByteArray cmdline = readWholeFile(u"/proc/"_qs + entry + u"/cmdline"_qs).value_or(QByteArray());
        if (cmdline.contains("hostrune-rdp-bridge") && cmdline.contains(QFile::encodeName(file))) {
            bridges.append(pid);
        }
    }
    all = bridges;
    for (const QString& entry : entries) {
        const QByteArray stat = readWholeFile(u"/proc/"_qs + entry + u"/stat"_qs).value_or(QByteArray());
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && bridges.contains(pid_t(fields[1].toInt()))) {
            all.append(pid_t(entry.toInt()));
        }
    }
    return all;
}

void endProcesses(const QList<pid_t>& pids) {
    for (pid_t pid : pids) {
        ::kill(pid, SIGTERM);
    }
    waitUntil(
        [&] {
            for (pid_t pid : pids) {
                if (::kill(pid, 0) == 0 &&
                    !readWholeFile(QString(u"/proc/%1/stat"_qs).arg(pid)).value_or("").contains(") Z")) {
                    return false;
                }
            }
            return true;
        },
        5000);
    for (pid_t pid : pids) {
        ::kill(pid, SIGKILL);
    }
}

// Accepts connections on a loopback port and never answers them, as a hung server does, until stopped.
class HungServer {
public:
    HungServer() {
        m_fd = hostrune::testing::boundLoopbackSocket(m_port);
        ::listen(m_fd, 16);
        m_thread = std::thread([this] {
            while (!m_quit.load()) {
                pollfd entry{m_fd, POLLIN, 0};
                if (::poll(&entry, 1, 20) > 0) {
                    const int client = ::accept(m_fd, nullptr, nullptr);
                    if (client >= 0) {
                        const std::lock_guard<std::mutex> guard(m_lock);
                        m_clients.push_back(client);
                    }
                }
            }
        });
    }
    ~HungServer() { stop(); }
    // The listener and every connection it holds go, as when the server is ended.
    void stop() {
        if (m_quit.exchange(true)) {
            return;
        }
        m_thread.join();
        ::close(m_fd);
        const std::lock_guard<std::mutex> guard(m_lock);
        for (const int client : m_clients) {
            ::close(client);
        }
    }
    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_quit{false};
    std::mutex m_lock;
    std::vector<int> m_clients;
    std::thread m_thread;
};

class RdpLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (g_server.skipReason.startsWith(u'!')) {
            FAIL() << g_server.skipReason.mid(1).toStdString();
        }
        if (!g_server.skipReason.isEmpty()) {
            GTEST_SKIP() << g_server.skipReason.toStdString();
        }
        setPrompts(&m_prompts);
        applySettingsDefaults(m_settings);
        m_window = new MainWindow(m_settings, m_data.path() + u"/Remote.db"_qs);
        QObject::connect(m_window, &MainWindow::hostLaunched, [this](const LaunchResult& result) {
            if (!result.filePath.isEmpty()) {
                m_files.append(result.filePath);
            }
        });
        ASSERT_TRUE(m_window->initMainWindow());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }
    void TearDown() override {
        // A client may have started after the last look: look again for every file launched.
        for (const QString& file : m_files) {
            m_launched += launchedProcesses(file);
        }
        endProcesses(m_launched);
        if (m_window) {
            m_window->destroyWindow();
            QTest::qWait(50);
        }
        setPrompts(nullptr);
    }

    int addRow(const QString& password, const QString& port = g_server.port) {
        HostListModel& model = m_window->model();
        const int row = model.appendRow();
        model.writeCell(row, HostListModel::AddressColumn, u"127.0.0.1:"_qs + port);
        model.writeCell(row, HostListModel::UserNameColumn, g_server.user);
        model.writeCell(row, HostListModel::PasswordColumn, password);
        return row;
    }

    // What a person does: click the row in the list, then double-click it.
    // `launches`: whether the double-click is expected to start a client (a host still connecting starts none).
    void doubleClickRow(int row, bool launches = true) {
        QTreeView* list = m_window->findChild<QTreeView*>(u"超级列表框1"_qs);
        ASSERT_NE(list, nullptr);
        QModelIndex index = m_window->model().index(row, 0);
        if (auto* proxy = qobject_cast<QAbstractProxyModel*>(list->model())) {
            index = proxy->mapFromSource(index);
        }
        ASSERT_TRUE(index.isValid());
        list->scrollTo(index);
        const QPoint centre = list->visualRect(index).center();
        const qsizetype before = m_files.size();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        if (!launches) {
            QTest::qWait(200);
            ASSERT_EQ(m_files.size(), before) << "no second client while the first starts";
            return;
        }
        ASSERT_TRUE(waitUntil([&] { return m_files.size() > before; }, 5000))
            << m_prompts.messages().join(u" | "_qs).toStdString();
        ASSERT_TRUE(m_prompts.messages().isEmpty()) << m_prompts.messages().join(u" | "_qs).toStdString();
        m_launched += launchedProcesses(m_files.last());
    }

    QTemporaryDir m_data;
    ScriptedPrompts m_prompts;
    ConnectionSettings m_settings;
    MainWindow* m_window = nullptr;
    QList<pid_t> m_launched;
    QStringList m_files;
};

} // namespace

TEST_F(RdpLoginTest, RightPasswordLogsInWrongOneDoesNot) {
    const int right = addRow(g_server.password);
    const int wrong = addRow(u"wrong-"_qs + g_server.password);

    const int accepted = countInLog("Accepted client");
    const int activated = countInLog("is activated");
    const int refused = countInLog("client authentication failure");

    doubleClickRow(right);
    const QString firstFile = m_files.last();
    EXPECT_TRUE(waitUntil([&] { return countInLog("is activated") > activated; }, 30000))
        << "the server never activated a session; its log:\n"
        << readWholeFile(g_server.log).value_or("").right(3000).toStdString();
    EXPECT_EQ(countInLog("client authentication failure"), refused);
    endProcesses(launchedProcesses(firstFile));

    const int acceptedAfterRight = countInLog("Accepted client");
    EXPECT_EQ(acceptedAfterRight, accepted + 1);
    doubleClickRow(wrong);
    const QString secondFile = m_files.last();
    EXPECT_NE(secondFile, firstFile);
    EXPECT_TRUE(waitUntil([&] { return countInLog("client authentication failure") > refused; }, 30000));
    // The client gives up on its own; then nothing more may have been accepted.
    EXPECT_TRUE(waitUntil([&] { return launchedProcesses(secondFile).isEmpty(); }, 30000));
    EXPECT_EQ(countInLog("Accepted client"), acceptedAfterRight);
}

TEST_F(RdpLoginTest, FailedConnectionsSayWhyInTheOutputPane) {
    const QString password = u"wrong-"_qs + g_server.password;
    const int wrong = addRow(password);
    const QString port = QString::number(hostrune::testing::closedLoopbackPort());
    const int closed = addRow(g_server.password, port);
    auto* output = m_window->findChild<QPlainTextEdit*>(u"输出_编辑框"_qs);
    ASSERT_NE(output, nullptr);

    doubleClickRow(wrong);
    const QString refused = u"连接失败：127.0.0.1:"_qs + g_server.port + u" 用户名或密码错误"_qs;
    EXPECT_TRUE(waitUntil([&] { return output->toPlainText().contains(refused); }, 30000))
        << output->toPlainText().toStdString();

    doubleClickRow(closed);
    const QString notOpen = u"连接失败：127.0.0.1:"_qs + port + u" 端口未开放（连接被拒绝）"_qs;
    EXPECT_TRUE(waitUntil([&] { return output->toPlainText().contains(notOpen); }, 30000))
        << output->toPlainText().toStdString();

    // The window answered all along (each try: its start, its end), and no password is ever shown.
    EXPECT_EQ(output->toPlainText().split(u'\n').size(), 4) << output->toPlainText().toStdString();
    EXPECT_FALSE(output->toPlainText().contains(g_server.password));

    // FreeRDP's own messages of both tries are in the user's log, the newest two files, with how each ended.
    const QDir logs(FreeRdpLog::folder());
    const QStringList files = logs.entryList({u"freerdp-*.log"_qs}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 2) << logs.path().toStdString();
    const QByteArray refusedLog = readWholeFile(logs.filePath(files[files.size() - 2])).value_or(QByteArray());
    const QByteArray closedLog = readWholeFile(logs.filePath(files.last())).value_or(QByteArray());
    EXPECT_TRUE(refusedLog.contains("[com.freerdp.core.connection]")) << refusedLog.toStdString();
    EXPECT_TRUE(refusedLog.contains(": credentials\n")) << refusedLog.toStdString();
    EXPECT_TRUE(closedLog.contains("127.0.0.1:" + port.toUtf8())) << closedLog.toStdString();
    EXPECT_TRUE(closedLog.contains(": refused\n")) << closedLog.toStdString();
    EXPECT_FALSE(refusedLog.contains(password.toUtf8()));
}

// The output pane tells each step of a connect, and only causes it saw: a session within the waiting time, a port
// that never answers, a server that accepts and then hangs (and is stopped later: the end must not read "refused").
// A second double-click while a host's client starts starts no other; one with a session may be opened again.
TEST_F(RdpLoginTest, AConnectSaysWhatHappens) {
    hostrune::testing::SilentLoopbackPort silent;
    if (!silent.available()) {
        GTEST_SKIP() << silent.reason();
    }
    HungServer hung;
    const QString password = g_server.password;
    const int right = addRow(password);
    const int quiet = addRow(password, QString::number(silent.port()));
    const int stuck = addRow(password, QString::number(hung.port()));
    auto* output = m_window->findChild<QPlainTextEdit*>(u"输出_编辑框"_qs);
    ASSERT_NE(output, nullptr);
    const QString server = u"127.0.0.1:"_qs + g_server.port;
    const auto shows = [&](const QString& line) { return output->toPlainText().split(u'\n').contains(line); };
    const auto count = [&](const QString& line) { return int(output->toPlainText().split(u'\n').count(line)); };

    doubleClickRow(right);
    const QString firstFile = m_files.last();
    EXPECT_TRUE(shows(u"正在连接 "_qs + server + u"…"_qs)) << output->toPlainText().toStdString();
    doubleClickRow(right, false);
    EXPECT_TRUE(shows(u"正在连接 "_qs + server + u"…（上一次连接还没有结果，不再启动新的客户端）"_qs));
    EXPECT_TRUE(waitUntil([&] { return shows(u"已连接 "_qs + server); }, 30000)) << output->toPlainText().toStdString();
    doubleClickRow(right);
    EXPECT_NE(m_files.last(), firstFile);
    EXPECT_TRUE(waitUntil([&] { return count(u"已连接 "_qs + server) == 2; }, 30000))
        << output->toPlainText().toStdString();

    doubleClickRow(quiet);
    doubleClickRow(stuck);
    const QString quietTarget = u"127.0.0.1:"_qs + QString::number(silent.port());
    const QString stuckTarget = u"127.0.0.1:"_qs + QString::number(hung.port());
    // FreeRDP may give up on the silent port before the waiting time is over; either way the cause is no answer.
    EXPECT_TRUE(waitUntil(
        [&] {
            return (shows(u"连接 "_qs + quietTarget + u" 超过 30 秒没有建立会话：主机没有应答"_qs) ||
                    shows(u"连接失败："_qs + quietTarget + u" 主机没有应答"_qs)) &&
                   shows(u"连接 "_qs + stuckTarget + u" 超过 30 秒没有建立会话：端口可以连通，但远程桌面服务没有应答"_qs);
        },
        45000))
        << output->toPlainText().toStdString();
    hung.stop();
    EXPECT_TRUE(waitUntil([&] { return output->toPlainText().contains(u"连接失败："_qs + stuckTarget); }, 30000))
        << output->toPlainText().toStdString();
    for (const QString& line : output->toPlainText().split(u'\n')) {
        if (line.contains(stuckTarget) || line.contains(quietTarget)) {
            EXPECT_FALSE(line.contains(u"拒绝"_qs)) << line.toStdString();
        }
    }
    EXPECT_TRUE(m_prompts.messages().isEmpty());
}

int main(int argc, char** argv) {
    hostrune::prepareProcess();
    // Keys, connection files, FreeRDP's own files and its log stay in a sandbox removed at the end.
    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        return 1;
    }
    for (const char* sub : {"home", "config", "tmp", "server"}) {
        QDir(sandbox.path()).mkpath(QString::fromLatin1(sub));
    }
    ::chmod(QFile::encodeName(sandbox.path()).constData(), 0700);
    qputenv("HOME", QFile::encodeName(sandbox.path() + u"/home"_qs));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path() + u"/config"_qs));
    qputenv("TMPDIR", QFile::encodeName(sandbox.path() + u"/tmp"_qs));
    qputenv("XDG_STATE_HOME", QFile::encodeName(sandbox.path() + u"/home/.local/state"_qs));

    startServer(sandbox.path() + u"/server"_qs);
    if (g_server.skipReason.isEmpty()) {
        qputenv("DISPLAY", g_server.clientDisplay.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 1;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!g_server.work.isEmpty()) {
        QString output;
        runScript(u"stop"_qs, g_server.work, output, 30000);
    }
    return result;
}
