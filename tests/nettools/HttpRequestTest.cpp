#include "nettools/HttpRequest.h"

#include "common/LocalHttpServer.h"
#include "nettools/Curl.h"
#include "services/Gb18030.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace hostrune;

namespace {

QString url(const LocalHttpServer& server, const char* path) {
    return QString::fromLatin1(server.base() + path);
}

// A port on 127.0.0.1 that nobody listens on: a connection to it is refused at once.
int closedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_server.port(), 0);
        clearHttpCookies(); // cookies are kept per host, not per port: each test starts without any
        m_server.page("/page", "text/html", "<b>hello</b>");
        m_server.route("/echo", [](const LocalHttpServer::Request& request) {
            return LocalHttpServer::response("200 OK", "", request.body);
        });
        m_server.route("/cookies", [](const LocalHttpServer::Request&) {
            return LocalHttpServer::response("200 OK", "set-cookie: a=1; path=/\r\nSET-COOKIE: b=2\r\n", "c");
        });
        m_server.route("/redirect", [](const LocalHttpServer::Request&) {
            return LocalHttpServer::response("302 Found", "Location: /page\r\n", "moved");
        });
        m_server.page("/big", "text/plain", QByteArray(64 * 1024, 'x'));
        m_server.route("/long-headers", [](const LocalHttpServer::Request&) {
            return LocalHttpServer::response("200 OK", "X-Long: " + QByteArray(5000, 'y') + "\r\nSet-Cookie: a=1\r\n",
                                             "body");
        });
        m_server.hang("/slow");
    }
    void TearDown() override { setHttpLimits({}); }

    LocalHttpServer m_server;
};

TEST_F(HttpRequestTest, GetSendsDefaultHeadersAndReturnsTheRawResponse) {
    const QString address = url(m_server, "/page?q=A%20b");
    QString sent, received, cookies = u"stale"_qs;
    EXPECT_EQ(httpRequest(address, 0, {}, nullptr, &cookies, &sent, &received), "<b>hello</b>");

    const QString defaults = u"Accept: */*\r\nReferer: "_qs + address +
                             u"\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"_qs;
    EXPECT_EQ(sent, defaults);
    EXPECT_TRUE(received.startsWith(u"HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(received.endsWith(u"\r\n\r\n"));
    EXPECT_EQ(cookies, "");

    ASSERT_EQ(m_server.requests().size(), 1);
    const LocalHttpServer::Request request = m_server.requests().first();
    EXPECT_TRUE(request.head.startsWith("GET /page?q=A%20b HTTP/1.1\r\n"));
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("Referer"), address.toLatin1());
    EXPECT_EQ(request.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
    EXPECT_EQ(request.header("Cookie"), "");
}

TEST_F(HttpRequestTest, MethodsBodiesAndCallerHeaders) {
    struct Case {
        int method;
        QString postText, headers;
        QByteArray postBytes, verb, body, accept, agent, sentHeadersStart;
    } cases[] = {
        {1, "a=1&b=汉", "", "", "POST", "a=1&b=\xBA\xBA", "*/*", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
         "Accept: */*\r\nReferer: "},
        {1, "ignored", "", "raw", "POST", "raw", "*/*", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)", "Accept"},
        {2, "q=1", "", "", "HEAD", "", "*/*", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)", "Accept"},
        {5, "unused", "", "", "GET", "", "*/*", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)", "Accept"},
        {0, "", "Accept: text/html", "", "GET", "", "text/html", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
         "Accept: text/html\r\nReferer: "},
        // A lower-case "accept:" does not count, so the default line comes as well.
        {0, "", "accept: text/x", "", "GET", "", "text/x, */*", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
         "accept: text/x\r\nAccept: */*\r\n"},
        {0, "", "user-agent: Probe/2 \r\nX-Empty:", "", "GET", "", "*/*", "Probe/2",
         "user-agent: Probe/2 \r\nX-Empty:\r\nAccept: */*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb.toStdString() + " " + c.headers.toStdString());
        QString headers = c.headers;
        QByteArray postBytes = c.postBytes;
        httpRequest(url(m_server, "/echo"), c.method, c.postText, nullptr, nullptr, &headers, nullptr, false,
                    &postBytes);
        const LocalHttpServer::Request request = m_server.requests().last();
        EXPECT_TRUE(request.head.startsWith(c.verb + " /echo HTTP/1.1\r\n"));
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(postBytes, c.method == 5 ? c.postBytes : c.method == 2 ? encodeGb18030(c.postText) : c.body);
        EXPECT_TRUE(headers.startsWith(QString::fromUtf8(c.sentHeadersStart)));
        QByteArray accept; // every Accept line the server saw, joined
        for (const QByteArray& line : request.head.split('\n')) {
            if (line.toLower().startsWith("accept:")) {
                accept += (accept.isEmpty() ? "" : ", ") + line.mid(7).trimmed();
            }
        }
        EXPECT_EQ(accept, c.accept);
        EXPECT_EQ(request.header("User-Agent"), c.agent);
    }
}

TEST_F(HttpRequestTest, CookiesOfTheCallerAndOfTheProcessStore) {
    // Passed cookies: sent as they are, merged with the received ones, and the process store stays out.
    QString cookies = u"a=0; c=3"_qs, received, headers;
    httpRequest(url(m_server, "/cookies"), 0, {}, &cookies, &received, nullptr, &headers);
    EXPECT_EQ(m_server.requests().last().header("Cookie"), "a=0; c=3");
    EXPECT_EQ(received, "a=1;b=2"); // the merge takes the blanks out of both texts
    EXPECT_EQ(cookies, "a=1; b=2; c=3");
    EXPECT_TRUE(headers.contains(u"\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n"));
    httpRequest(url(m_server, "/echo"));
    EXPECT_EQ(m_server.requests().last().header("Cookie"), "");

    // Left out: the process store keeps what the server set and sends it with the next request.
    httpRequest(url(m_server, "/cookies"));
    httpRequest(url(m_server, "/echo"));
    const QByteArray stored = m_server.requests().last().header("Cookie");
    EXPECT_TRUE(stored.contains("a=1") && stored.contains("b=2")) << stored.toStdString();
    QString empty = u""_qs;
    httpRequest(url(m_server, "/echo"), 0, {}, &empty);
    EXPECT_EQ(m_server.requests().last().header("Cookie"), "");
    clearHttpCookies();
    httpRequest(url(m_server, "/echo"));
    EXPECT_EQ(m_server.requests().last().header("Cookie"), "");
}

TEST_F(HttpRequestTest, RedirectsAndLongHeaders) {
    QString headers;
    EXPECT_EQ(httpRequest(url(m_server, "/redirect"), 0, {}, nullptr, nullptr, nullptr, &headers), "<b>hello</b>");
    EXPECT_TRUE(headers.startsWith(u"HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(httpRequest(url(m_server, "/redirect"), 0, {}, nullptr, nullptr, nullptr, &headers, true), "moved");
    EXPECT_TRUE(headers.startsWith(u"HTTP/1.1 302 Found\r\n"));

    // Headers that would not fit the 5000-byte buffer come back as blanks, and no cookie is taken from them.
    QString received = u"stale"_qs;
    EXPECT_EQ(httpRequest(url(m_server, "/long-headers"), 0, {}, nullptr, &received, nullptr, &headers), "body");
    EXPECT_EQ(headers, QString(5000, u' '));
    EXPECT_EQ(received, "");
}

TEST_F(HttpRequestTest, FailuresLeaveEveryArgumentAsItWas) {
    setHttpLimits({1000, 1500, 16 * 1024});
    const QString closed = u"http://127.0.0.1:"_qs + QString::number(closedPort()) + u"/"_qs;
    for (const QString& address : {closed, url(m_server, "/slow"), url(m_server, "/big")}) {
        SCOPED_TRACE(address.toStdString());
        QString cookies = u"k=v"_qs, received = u"r"_qs, headers = u"X-A: 1"_qs, receivedHeaders = u"h"_qs;
        QByteArray postBytes;
        EXPECT_EQ(
            httpRequest(address, 1, u"p=1"_qs, &cookies, &received, &headers, &receivedHeaders, false, &postBytes),
            QByteArray());
        EXPECT_EQ(cookies, "k=v");
        EXPECT_EQ(received, "r");
        EXPECT_EQ(headers, "X-A: 1");
        EXPECT_EQ(receivedHeaders, "h");
        EXPECT_EQ(postBytes, QByteArray());
    }
}

TEST_F(HttpRequestTest, AnAbortStopsTheRequest) {
    std::atomic_bool abort{false};
    QByteArray body = "unset";
    QThread* worker = QThread::create([&] {
        const HttpAbortScope scope(&abort);
        body = httpRequest(url(m_server, "/slow"));
    });
    worker->start();
    while (m_server.requests().isEmpty()) {
        QThread::msleep(10);
    }
    abort = true;
    EXPECT_TRUE(worker->wait(5000)); // far below the total time-out of the request
    EXPECT_EQ(body, QByteArray());
    delete worker;
}

// Requests where libcurl cannot be loaded; the exit code of the process they run in says whether each failed as one
// that could not be set up, leaving its arguments as they were.
[[noreturn]] void requestWithoutCurl(const QString& url) {
    if (!useCurlLibrary(u"hostrune-no-such-curl"_qs, 4)) {
        std::fprintf(stderr, "libcurl was loaded before the case began\n");
        std::exit(1);
    }
    QString cookies = u"k=v"_qs;
    QString received = u"r"_qs;
    bool failedAsExpected = httpRequest(url, 0, {}, &cookies, &received).isEmpty() &&
                            lastHttpOutcome().failure == HttpOutcome::Failure::Other && cookies == u"k=v"_qs &&
                            received == u"r"_qs;
    clearHttpCookies();
    failedAsExpected =
        failedAsExpected && fetchPage(url).isEmpty() && lastHttpOutcome().failure == HttpOutcome::Failure::Other;
    std::exit(failedAsExpected ? 0 : 2);
}

// libcurl is loaded on the first request. Where it cannot be loaded, every request fails and the terminal says why.
// Run in a process of its own, so the library this process has loaded stays in place for the other cases.
TEST(HttpWithoutCurl, RequestsFailAndTheReasonIsShown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString closed = u"http://127.0.0.1:"_qs + QString::number(closedPort()) + u"/"_qs;
    EXPECT_EXIT(requestWithoutCurl(closed), ::testing::ExitedWithCode(0),
                "libcurl could not be loaded.*hostrune-no-such-curl");
}

TEST_F(HttpRequestTest, FetchPage) {
    EXPECT_EQ(fetchPage(url(m_server, "/redirect")), "<b>hello</b>");
    const LocalHttpServer::Request first = m_server.requests().first();
    EXPECT_TRUE(first.head.startsWith("GET /redirect HTTP/1.0\r\n"));
    EXPECT_EQ(first.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(first.header("Accept"), "*/*");

    EXPECT_EQ(fetchPage(url(m_server, "/big")).size(), 64 * 1024);
    setHttpLimits({1000, 1500, 16 * 1024});
    EXPECT_EQ(fetchPage(url(m_server, "/big")), QByteArray());
    EXPECT_EQ(fetchPage(url(m_server, "/slow")), QByteArray());

    const qsizetype before = m_server.requests().size();
    EXPECT_EQ(fetchPage({}), QByteArray());
    EXPECT_EQ(m_server.requests().size(), before);
}

TEST(PageText, StopsAtTheFirstZeroAndReadsCodePage936) {
    EXPECT_EQ(pageText(QByteArray("\xC4\xFA\xB5\xC4IP\0tail", 11)), u"您的IP"_qs);
    EXPECT_EQ(pageText("\x80"), u"€"_qs);
}

// A real HTTP proxy on 127.0.0.1, for as long as the object lives.
class LocalProxy {
public:
    LocalProxy() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), {"/usr/bin", "/usr/sbin"});
        if (program.isEmpty() || !m_dir.isValid()) {
            return;
        }
        m_port = closedPort();
        QFile config(m_dir.filePath(QStringLiteral("proxy.conf")));
        config.open(QIODevice::WriteOnly);
        config.write("Port " + QByteArray::number(m_port) +
                     "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 10\nMaxClients 4\nLogLevel Warning\n");
        config.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, {QStringLiteral("-d"), QStringLiteral("-c"), config.fileName()});
        // Ready once it accepts a connection.
        for (int i = 0; i < 100 && m_process.state() != QProcess::NotRunning; ++i) {
            const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(m_port));
            const bool up = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(probe);
            if (up) {
                m_ready = true;
                return;
            }
            QThread::msleep(50);
        }
    }
    ~LocalProxy() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool ready() const { return m_ready; }
    QString address() const { return u"127.0.0.1:"_qs + QString::number(m_port); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};

TEST_F(HttpRequestTest, GoesThroughAnHttpProxy) {
    LocalProxy proxy;
    ASSERT_TRUE(proxy.ready()) << "tinyproxy did not start (scripts/setup.sh test installs it)";
    QString headers;
    EXPECT_EQ(httpRequest(url(m_server, "/page"), 0, {}, nullptr, nullptr, nullptr, &headers, false, nullptr,
                          proxy.address()),
              "<b>hello</b>");
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_TRUE(m_server.requests().first().header("Via").contains("tinyproxy"));
    EXPECT_TRUE(headers.startsWith(u"HTTP/1.1 200 OK\r\n") || headers.startsWith(u"HTTP/1.0 200 OK\r\n"));

    // A proxy that is not there fails the request rather than going direct.
    const qsizetype before = m_server.requests().size();
    const QString gone = u"127.0.0.1:"_qs + QString::number(closedPort());
    EXPECT_EQ(httpRequest(url(m_server, "/page"), 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr, gone),
              QByteArray());
    EXPECT_EQ(m_server.requests().size(), before);
}

} // namespace
