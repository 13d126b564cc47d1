#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>

namespace hostrune {

// Bounds on every request of this program, so that a hung or hostile server can neither hold a lookup
// for long nor fill the memory. A body larger than `maxBodyBytes` makes the request fail.
struct HttpLimits {
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 10000;
    qint64 maxBodyBytes = 4 * 1024 * 1024;
};
HttpLimits httpLimits();
void setHttpLimits(const HttpLimits& limits);

// While one of these lives, requests made on its thread stop soon after `*abort` turns true (and fail).
class HttpAbortScope {
public:
    explicit HttpAbortScope(const std::atomic_bool* abort);
    ~HttpAbortScope();
    HttpAbortScope(const HttpAbortScope&) = delete;
    HttpAbortScope& operator=(const HttpAbortScope&) = delete;

private:
    const std::atomic_bool* m_previous;
};

// One HTTP or HTTPS request; blocks until the body is read and returns it (empty when the request failed).
// A null pointer stands for an argument left out.
// - method: 0 GET, 1 POST, 2 HEAD; anything else GET.
// - cookies: when passed (even empty), sent as a "Cookie" line when not empty, the process-wide cookie store
//   is left alone for this request, and on return it holds the old cookies merged with the received ones.
// - receivedCookies: the cookies the response sets, "name=value" items joined by "; ".
// - extraHeaders: header lines joined by CR LF; completed with browser-like defaults (Accept, Referer,
//   Accept-Language, Content-Type, then the cookie line) and on return the header text that was sent.
// - receivedHeaders: the response's raw header lines, each ending in CR LF.
// - postBytes: the body for POST and HEAD; when empty it is filled from postText (code page 936).
// - proxy: "host:port" of an HTTP proxy, empty for a direct connection.
// When the request fails (no connection, time-out, a body over the limit, an abort) every in/out and out
// argument keeps the value it had.
QByteArray httpRequest(const QString& url, int method = 0, const QString& postText = {}, QString* cookies = nullptr,
                       QString* receivedCookies = nullptr, QString* extraHeaders = nullptr,
                       QString* receivedHeaders = nullptr, bool noRedirect = false, QByteArray* postBytes = nullptr,
                       const QString& proxy = {});

// A plain HTTP/1.0 GET that follows redirects; returns the bytes read (those read before a failure too,
// but nothing when the body went over the limit). An empty URL returns nothing at once.
QByteArray fetchPage(const QString& url);

// Why the last request made on the calling thread (httpRequest or fetchPage) brought no page, as far as the
// connection tells: `failure` None when the server answered, with `status` its HTTP status code.
struct HttpOutcome {
    enum class Failure { None, TimedOut, Refused, HostNotFound, Unreachable, Other };
    Failure failure = Failure::None;
    int status = 0;
};
HttpOutcome lastHttpOutcome();

// Forgets every cookie of the process-wide store.
void clearHttpCookies();

// Page bytes as text: up to the first zero byte, in code page 936.
QString pageText(const QByteArray& bytes);

} // namespace hostrune
