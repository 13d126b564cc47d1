#include "nettools/IpLookups.h"
#include "nettools/OutputPane.h"

#include "common/LocalHttpServer.h"
#include "common/LoopbackPorts.h"
#include "nettools/HttpRequest.h"
#include "services/Gb18030.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace hostrune;

namespace {

// Holds every request of a page until the test opens it (or the test ends).
class Gate {
public:
    ~Gate() { open(); }
    void open() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

void writeSettings(const QByteArray& text) {
    QFile file(lookupSettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray hostOf(const LocalHttpServer& server) {
    return "127.0.0.1:" + QByteArray::number(server.port());
}

class IpLookupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_server.port(), 0);
        m_server.route("/ips138.asp", [](const LocalHttpServer::Request& request) {
            const QByteArray query = request.target().mid(request.target().indexOf("ip=") + 3);
            QByteArray page = "<html>no answer</html>";
            if (query == "one") {
                page = "<td>IP: &gt;&gt;<font color=blue> >> 192.0.2.1</font></td>";
            } else if (query == "two") {
                page = ">>192.0.2.1 </font> and >>192.0.2.2</font>";
            } else if (query == "upper") {
                page = "<B> >>192.0.2.3</FONT></B>";
            }
            return LocalHttpServer::response("200 OK", "Content-Type: text/html\r\n", page);
        });
        const QByteArray frame = m_server.base() + "/frame";
        m_server.page("/", "text/html", "<p><iframe src=\"" + frame + "\" rel=\"nofollow\" width=1></iframe>");
        m_server.route("/frame", [this](const LocalHttpServer::Request&) {
            const QByteArray ip = "198.51.100." + QByteArray::number(++m_frameRequests);
            return LocalHttpServer::response(
                "200 OK", "Content-Type: text/html; charset=gbk\r\n",
                encodeGb18030(u"<body>您的IP是：["_qs + QString::fromLatin1(ip) + u"] 来自：本地</body>"_qs));
        });
        m_server.route("/slow/ips138.asp", [this](const LocalHttpServer::Request&) {
            m_gate.wait();
            return LocalHttpServer::response("200 OK", "", ">>192.0.2.99</font>");
        });
        writeSettings("[lookup]\ndomainHost=" + hostOf(m_server) + "\npublicIpHost=" + hostOf(m_server) + "\n");
        m_domainButton.setText(u"查询"_qs);
        m_publicIpButton.setText(u"查询"_qs);
        // Wired as the main window wires them: a button starts its look-up on its box's text; the answers go to the
        // box or the pane, which each look-up clears first.
        QObject::connect(&m_domainButton, &QPushButton::clicked, &m_lookups,
                         [this] { m_lookups.start(LookupService::DomainIp, m_domainEdit.text()); });
        QObject::connect(&m_publicIpButton, &QPushButton::clicked, &m_lookups,
                         [this] { m_lookups.start(LookupService::PublicIp, m_publicIpEdit.text()); });
        QObject::connect(&m_lookups, &IpLookups::started, &m_output, [this] { m_output.setPlainText(QString()); });
        QObject::connect(&m_lookups, &IpLookups::answered, &m_output,
                         [this](LookupService service, LookupOutput output, const QString& text) {
                             if (output == LookupOutput::Pane) {
                                 appendToPane(&m_output, text);
                             } else {
                                 (service == LookupService::DomainIp ? m_domainEdit : m_publicIpEdit).setText(text);
                             }
                         });
    }
    void TearDown() override {
        m_lookups.waitUntilIdle();
        QFile::remove(lookupSettingsPath());
        setHttpLimits({});
    }

    // The second line when the service answered without an address.
    QString noAddress() const {
        return u"原因：查询服务 "_qs + QString::fromLatin1(hostOf(m_server)) + u" 的答复中没有地址\n"_qs;
    }
    bool waitForPane(const QString& text) {
        return QTest::qWaitFor([&] { return m_output.toPlainText() == text; }, 15000);
    }

    LocalHttpServer m_server;
    Gate m_gate;
    std::atomic_int m_frameRequests{0};
    QLineEdit m_domainEdit;
    QPushButton m_domainButton;
    QLineEdit m_publicIpEdit;
    QPushButton m_publicIpButton;
    QPlainTextEdit m_output;
    IpLookups m_lookups;
};

TEST_F(IpLookupsTest, DomainLookupShowsTheFirstAddressBetweenTheMarkers) {
    struct Case {
        QString typed;
        QByteArray query;
        QString line;
    } cases[] = {
        {"one", "ip=one", "查询到的域名IP为:192.0.2.1\n"},
        {"two", "ip=two", "查询到的域名IP为:192.0.2.1\n"},
        {"upper", "ip=upper", "查询到的域名IP为:192.0.2.3\n"},
        {"", "ip=", "查询到的域名IP为:\n" + noAddress()},
        // Typed text stays one query value, whatever it holds.
        {"a b&c=1#x", "ip=a%20b%26c%3D1%23x", "查询到的域名IP为:\n" + noAddress()},
        {"汉.cn", "ip=%BA%BA.cn", "查询到的域名IP为:\n" + noAddress()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        m_output.setPlainText(u"old text"_qs);
        m_domainEdit.setText(c.typed);
        QTest::mouseClick(&m_domainButton, Qt::LeftButton);
        EXPECT_TRUE(waitForPane(c.line)) << m_output.toPlainText().toStdString();
        EXPECT_EQ(m_server.requests().last().target(), "/ips138.asp?" + c.query);
    }
}

TEST_F(IpLookupsTest, PublicIpFillsBoxAndPaneFromTwoQueries) {
    QTest::mouseClick(&m_publicIpButton, Qt::LeftButton);
    EXPECT_TRUE(waitForPane(u"查询到的公网IP为:198.51.100.2\n"_qs)) << m_output.toPlainText().toStdString();
    EXPECT_EQ(m_publicIpEdit.text(), u"公网IP:198.51.100.1"_qs);
    QStringList targets;
    for (const LocalHttpServer::Request& request : m_server.requests()) {
        targets.append(QString::fromLatin1(request.target()));
    }
    EXPECT_EQ(targets, (QStringList{"/", "/frame", "/", "/frame"}));
}

// A look-up that finds nothing keeps its line, empty, and a second line says why, as far as the request tells.
TEST_F(IpLookupsTest, AFailedLookupKeepsItsLineAndSaysWhy) {
    const QByteArray server = hostOf(m_server);
    const QByteArray closed = "127.0.0.1:" + QByteArray::number(hostrune::testing::closedLoopbackPort());
    m_server.page("/noframe", "text/html", "<p>no frame here</p>");
    m_server.route("/slow", [this](const LocalHttpServer::Request&) {
        m_gate.wait();
        return LocalHttpServer::response("200 OK", "", "");
    });
    struct Case {
        const char* name;
        QByteArray host;
        QString reason;
        int totalTimeoutMs = 10000;
    } cases[] = {
        {"refused", closed, u"查询服务 "_qs + QString::fromLatin1(closed) + u" 拒绝连接"_qs},
        {"no such page", server + "/missing", u"查询服务 "_qs + QString::fromLatin1(server) + u"/missing 上没有这个页面（HTTP 404）"_qs},
        {"time-out", server + "/slow", u"连接查询服务 "_qs + QString::fromLatin1(server) + u"/slow 超时"_qs, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setHttpLimits({5000, c.totalTimeoutMs, 4 * 1024 * 1024});
        writeSettings("[lookup]\ndomainHost=" + c.host + "\npublicIpHost=" + c.host + "\n");
        m_domainEdit.setText(u"one"_qs);
        QTest::mouseClick(&m_domainButton, Qt::LeftButton);
        EXPECT_TRUE(waitForPane(u"查询到的域名IP为:\n原因："_qs + c.reason + u"\n"_qs)) << m_output.toPlainText().toStdString();
        m_publicIpEdit.clear();
        QTest::mouseClick(&m_publicIpButton, Qt::LeftButton);
        EXPECT_TRUE(waitForPane(u"查询到的公网IP为:\n原因："_qs + c.reason + u"\n"_qs)) << m_output.toPlainText().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_publicIpEdit.text() == u"公网IP:"_qs; }, 15000));
    }
    // The service answers, but its page holds no frame address.
    setHttpLimits({});
    writeSettings("[lookup]\npublicIpHost=" + server + "/noframe\n");
    QTest::mouseClick(&m_publicIpButton, Qt::LeftButton);
    EXPECT_TRUE(waitForPane(u"查询到的公网IP为:\n原因：查询服务 "_qs + QString::fromLatin1(server) + u"/noframe 的答复中没有地址\n"_qs))
        << m_output.toPlainText().toStdString();
}

// With no service set the domain look-up asks the system's resolver (only names /etc/hosts answers here, and a
// name it refuses before asking any server); the public-IP look-up asks nothing and says where to set a service.
TEST_F(IpLookupsTest, WithoutAServiceTheResolverAnswersOrTheUserIsToldWhereToSetOne) {
    writeSettings("[lookup]\ndomainHost=\n");
    const struct {
        const char* typed;
        QString pane;
    } cases[] = {
        {"localhost", u"查询到的域名IP为:127.0.0.1\n（未设置域名查询服务，以上地址来自本机的域名解析）\n"_qs},
        {"127.0.0.2", u"查询到的域名IP为:127.0.0.2\n（未设置域名查询服务，以上地址来自本机的域名解析）\n"_qs},
        {"a..b", u"查询到的域名IP为:\n原因：本机的域名解析找不到“a..b”（未设置域名查询服务）\n"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_domainEdit.setText(QString::fromLatin1(c.typed));
        QTest::mouseClick(&m_domainButton, Qt::LeftButton);
        EXPECT_TRUE(waitForPane(c.pane)) << m_output.toPlainText().toStdString();
    }
    QTest::mouseClick(&m_publicIpButton, Qt::LeftButton);
    EXPECT_TRUE(waitForPane(u"未设置公网IP查询服务：请在菜单“连接参数”→“查询服务设置…”中填写。\n"_qs))
        << m_output.toPlainText().toStdString();
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(IpLookupsTest, TheWindowAnswersWhileALookupWaitsAndANewClickReplacesIt) {
    // The service's page is held back: the click returns at once and the window keeps drawing.
    writeSettings("[lookup]\ndomainHost=" + hostOf(m_server) + "/slow\npublicIpHost=" + hostOf(m_server) + "\n");
    m_domainEdit.setText(u"one"_qs);
    QTest::mouseClick(&m_domainButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_server.requests().isEmpty(); }, 15000));
    EXPECT_EQ(m_output.toPlainText(), "");

    // A second click, here on the other button, while the first lookup waits: only its answers are shown.
    m_publicIpEdit.setText(u"earlier"_qs);
    QTest::mouseClick(&m_publicIpButton, Qt::LeftButton);
    EXPECT_TRUE(waitForPane(u"查询到的公网IP为:198.51.100.2\n"_qs)) << m_output.toPlainText().toStdString();
    m_gate.open();
    m_lookups.waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_output.toPlainText(), u"查询到的公网IP为:198.51.100.2\n"_qs);
    EXPECT_EQ(m_publicIpEdit.text(), u"公网IP:198.51.100.1"_qs);
}

TEST_F(IpLookupsTest, HostsComeFromTheSettingsFileAndAreWrittenBack) {
    struct Case {
        QByteArray file;
        QString domainHost, publicIpHost;
    } cases[] = {
        {"", "", ""},
        {"[lookup]\ndomainHost=127.0.0.2:8080\n", "127.0.0.2:8080", ""},
        {"[lookup]\npublicIpHost = 127.0.0.3 \ndomainHost=\n", "", "127.0.0.3"},
        {"[other]\ndomainHost=127.0.0.4\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        writeSettings(c.file);
        EXPECT_EQ(readLookupHosts().domainHost, c.domainHost);
        EXPECT_EQ(readLookupHosts().publicIpHost, c.publicIpHost);
    }
    QFile::remove(lookupSettingsPath());
    EXPECT_EQ(readLookupHosts().domainHost, QString());
    EXPECT_EQ(lookupSettingsPath(), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Hostrune/Hostrune.ini"_qs);
    QString error;
    ASSERT_TRUE(writeLookupHosts({u"127.0.0.5:81"_qs, u" 127.0.0.6 "_qs}, error)) << error.toStdString();
    EXPECT_EQ(readLookupHosts().domainHost, u"127.0.0.5:81"_qs);
    EXPECT_EQ(readLookupHosts().publicIpHost, u"127.0.0.6"_qs);
}

} // namespace
