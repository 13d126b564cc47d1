#include "nettools/HttpRequest.h"

#include "nettools/Curl.h"
#include "nettools/HttpText.h"
#include "services/Gb18030.h"
#include "services/TextRules.h"

#include <cerrno>
#include <memory>
#include <mutex>

namespace hostrune {

namespace {

// What the last request of each thread came to (lastHttpOutcome).
thread_local HttpOutcome t_lastOutcome;

const QString requestAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
const char* const pageAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// Response headers longer than this (with a terminating zero) are not given back, and neither are cookies.
constexpr qsizetype headerBufferBytes = 5000;

std::mutex limitsMutex;
HttpLimits currentLimits;
thread_local const std::atomic_bool* abortFlag = nullptr;

// The process-wide cookie store that requests share unless the caller keeps cookies itself.
class CookieStore {
public:
    explicit CookieStore(const CurlFunctions& api) {
        api.globalInit(CURL_GLOBAL_DEFAULT);
        m_share = api.shareInit();
        api.shareSetopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        api.shareSetopt(m_share, CURLSHOPT_USERDATA, &m_mutex);
        api.shareSetopt(m_share, CURLSHOPT_LOCKFUNC, &lock);
        api.shareSetopt(m_share, CURLSHOPT_UNLOCKFUNC, &unlock);
    }
    // Left in place at exit: requests on detached threads may still hold it.
    CURLSH* handle() const { return m_share; }

private:
    static void lock(CURL*, curl_lock_data, curl_lock_access, void* mutex) { static_cast<std::mutex*>(mutex)->lock(); }
    static void unlock(CURL*, curl_lock_data, void* mutex) { static_cast<std::mutex*>(mutex)->unlock(); }

    CURLSH* m_share = nullptr;
    std::mutex m_mutex;
};

// Null where libcurl is missing.
CURLSH* cookieStore() {
    static CookieStore* store = curl() ? new CookieStore(*curl()) : nullptr;
    return store ? store->handle() : nullptr;
}

// One transfer with the program's bounds: time-outs, the body limit and the abort flag of the thread.
class Transfer {
public:
    Transfer() : m_limits(httpLimits()), m_api(curl()) {
        // The global set-up of the HTTP client happens there, once.
        if (!m_api || !cookieStore()) {
            return;
        }
        m_curl = m_api->easyInit();
        if (!m_curl) {
            return;
        }
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connectTimeoutMs));
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.totalTimeoutMs));
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBodyBytes));
        set(CURLOPT_WRITEFUNCTION, &onBody);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_HEADERFUNCTION, &onHeader);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &onProgress);
        set(CURLOPT_XFERINFODATA, abortFlag);
        set(CURLOPT_MAXREDIRS, 10L);
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_PATH_AS_IS, 1L);
        // An empty proxy text keeps the proxy variables of the environment out: a direct request is direct.
        set(CURLOPT_PROXY, "");
    }
    ~Transfer() {
        if (m_api) {
            m_api->slistFreeAll(m_headerList);
        }
        if (m_curl) {
            m_api->easyCleanup(m_curl);
        }
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool ready() const { return m_curl != nullptr; }
    // A number (long, curl_off_t) or pointer option as libcurl takes it.
    template <typename Value>
    void set(CURLoption option, Value value) {
        m_api->easySetopt(m_curl, option, value);
    }
    void setOption(CURLoption option, const QByteArray& value) {
        m_strings.push_back(value);
        set(option, m_strings.back().constData());
    }
    void addHeader(const QByteArray& line) {
        m_headerList = m_api->slistAppend(m_headerList, line.constData());
        set(CURLOPT_HTTPHEADER, m_headerList);
    }
    void useCookieStore() {
        set(CURLOPT_SHARE, cookieStore());
        set(CURLOPT_COOKIEFILE, "");
    }
    bool run() {
        const CURLcode code = m_curl ? m_api->easyPerform(m_curl) : CURLE_FAILED_INIT;
        noteOutcome(code);
        return code == CURLE_OK && !m_overLimit;
    }
    bool overLimit() const { return m_overLimit; }
    const QByteArray& body() const { return m_body; }
    const QByteArray& headers() const { return m_headers; }

private:
    void noteOutcome(CURLcode code) {
        HttpOutcome outcome;
        long status = 0;
        long systemError = 0;
        if (m_curl) {
            m_api->easyGetinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
            m_api->easyGetinfo(m_curl, CURLINFO_OS_ERRNO, &systemError);
        }
        outcome.status = int(status);
        switch (code) {
        case CURLE_OK:
            outcome.failure = m_overLimit ? HttpOutcome::Failure::Other : HttpOutcome::Failure::None;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            outcome.failure = HttpOutcome::Failure::TimedOut;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            outcome.failure = HttpOutcome::Failure::HostNotFound;
            break;
        case CURLE_COULDNT_CONNECT:
#ifdef _WIN32
            outcome.failure = systemError == 10061 ? HttpOutcome::Failure::Refused : HttpOutcome::Failure::Unreachable;
#else
            outcome.failure = systemError == ECONNREFUSED ? HttpOutcome::Failure::Refused : HttpOutcome::Failure::Unreachable;
#endif
            break;
        default:
            outcome.failure = HttpOutcome::Failure::Other;
            break;
        }
        t_lastOutcome = outcome;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        if (transfer->m_body.size() + static_cast<qint64>(bytes) > transfer->m_limits.maxBodyBytes) {
            transfer->m_overLimit = true;
            return 0; // ends the transfer with an error
        }
        transfer->m_body.append(data, static_cast<qsizetype>(bytes));
        return bytes;
    }
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        // Only the last response counts: a redirect or an interim answer starts the headers anew.
        if (bytes >= 5 && qstrncmp(data, "HTTP/", 5) == 0) {
            transfer->m_headers.clear();
        }
        if (transfer->m_headers.size() <= transfer->m_limits.maxBodyBytes) {
            transfer->m_headers.append(data, static_cast<qsizetype>(bytes));
        }
        return bytes;
    }
    static int onProgress(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return abort && static_cast<const std::atomic_bool*>(abort)->load() ? 1 : 0;
    }

    HttpLimits m_limits;
    const CurlFunctions* m_api;
    CURL* m_curl = nullptr;
    curl_slist* m_headerList = nullptr;
    std::vector<QByteArray> m_strings;
    QByteArray m_body;
    QByteArray m_headers;
    bool m_overLimit = false;
};

// The caller's header text with the defaults this routine always sends, in their fixed order.
QString completedHeaders(QString headers, const QString& url, const QString& cookies) {
    if (headers.isEmpty()) {
        headers = QStringLiteral("Accept: */*");
    } else if (!headers.contains(u"Accept:")) {
        headers += QStringLiteral("\r\nAccept: */*");
    }
    if (!headers.contains(u"Referer:")) {
        headers += QStringLiteral("\r\nReferer: ") + url;
    }
    if (!headers.contains(u"Accept-Language:")) {
        headers += QStringLiteral("\r\nAccept-Language: zh-cn");
    }
    if (!headers.contains(u"Content-Type:")) {
        headers += QStringLiteral("\r\nContent-Type: application/x-www-form-urlencoded");
    }
    if (!cookies.isEmpty()) {
        headers += QStringLiteral("\r\nCookie: ") + cookies;
    }
    return headers;
}

QString userAgentOf(const QString& headers) {
    if (findText(headers, u"User-Agent:", 1, true) < 0) {
        return requestAgent;
    }
    const QString agent = trimBlanks(textBetween(headers, QStringLiteral("User-Agent:"), QStringLiteral("\r\n")));
    return agent.isEmpty() ? textAfterFirstColon(headers) : agent;
}

QString cookiesFromHeaders(const QString& headers) {
    QString cookies;
    for (const QString& line : splitText(headers, u"\r\n")) {
        if (!line.contains(u"Set-Cookie")) {
            continue;
        }
        const QString value = line.contains(u';')
                                  ? textBetween(line, QStringLiteral("Set-Cookie:"), QStringLiteral(";"))
                                  : replaceText(line, u"Set-Cookie:", u"", 1, -1, false);
        cookies += trimBlanks(value) + QStringLiteral("; ");
    }
    cookies.chop(2);
    return cookies;
}

} // namespace

HttpLimits httpLimits() {
    std::lock_guard<std::mutex> guard(limitsMutex);
    return currentLimits;
}

void setHttpLimits(const HttpLimits& limits) {
    std::lock_guard<std::mutex> guard(limitsMutex);
    currentLimits = limits;
}

HttpAbortScope::HttpAbortScope(const std::atomic_bool* abort) : m_previous(abortFlag) {
    abortFlag = abort;
}

HttpAbortScope::~HttpAbortScope() {
    abortFlag = m_previous;
}

void clearHttpCookies() {
    CURLSH* store = cookieStore();
    if (!store) {
        return;
    }
    const CurlFunctions& api = *curl();
    if (CURL* handle = api.easyInit()) {
        api.easySetopt(handle, CURLOPT_SHARE, store);
        api.easySetopt(handle, CURLOPT_COOKIELIST, "ALL");
        api.easyCleanup(handle);
    }
}

HttpOutcome lastHttpOutcome() {
    return t_lastOutcome;
}

QString pageText(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    return decodeCodePage936(zero < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(zero)).text;
}

QByteArray httpRequest(const QString& url, int method, const QString& postText, QString* cookies,
                       QString* receivedCookies, QString* extraHeaders, QString* receivedHeaders, bool noRedirect,
                       QByteArray* postBytes, const QString& proxy) {
    if (method < 0 || method > 2) {
        method = 0;
    }
    const bool secure = isSecureUrl(url);
    const QString headerText =
        completedHeaders(extraHeaders ? *extraHeaders : QString(), url, cookies ? *cookies : QString());
    QByteArray body = postBytes ? *postBytes : QByteArray();
    if (method != 0 && body.isEmpty()) {
        body = encodeGb18030(postText);
    }

    t_lastOutcome = {};
    Transfer transfer;
    if (!transfer.ready()) {
        t_lastOutcome.failure = HttpOutcome::Failure::Other;
        return {};
    }
    // The URL is rebuilt from its parts, so the request goes where this program's own URL rules say.
    transfer.setOption(CURLOPT_URL, encodeGb18030((secure ? QStringLiteral("https://") : QStringLiteral("http://")) +
                                                  urlHost(url) + u':' + QString::number(urlPort(url)) + urlPath(url)));
    transfer.setOption(CURLOPT_USERAGENT, encodeGb18030(userAgentOf(headerText)));
    if (!proxy.isEmpty()) {
        transfer.setOption(CURLOPT_PROXY, encodeGb18030(proxy));
        transfer.set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    }
    transfer.set(CURLOPT_FOLLOWLOCATION, noRedirect ? 0L : 1L);
    if (!cookies) {
        transfer.useCookieStore();
    }
    for (const QString& line : splitText(headerText, u"\r\n")) {
        if (line.isEmpty()) {
            continue;
        }
        // "Name:" alone would tell the client to drop that header; "Name;" sends it with an empty value.
        const bool emptyValue = line.endsWith(u':') && line.indexOf(u':') == line.size() - 1;
        transfer.addHeader(encodeGb18030(emptyValue ? line.chopped(1) + u';' : line));
    }
    transfer.addHeader("Expect:"); // no waiting for a "100 Continue" before a large body
    if (method == 1) {
        transfer.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        transfer.set(CURLOPT_POSTFIELDS, body.constData());
    } else if (method == 2) {
        // The HTTP client sends no body with a HEAD request; postBytes is still filled as for POST.
        transfer.set(CURLOPT_NOBODY, 1L);
    }
    if (!transfer.run()) {
        return {};
    }

    QString headers;
    if (transfer.headers().size() + 1 > headerBufferBytes) {
        headers = QString(headerBufferBytes, u' ');
    } else {
        headers = replaceText(pageText(transfer.headers()), u"Set-Cookie", u"Set-Cookie", 1, -1, false);
    }
    QString received = headers.trimmed().isEmpty() ? QString() : cookiesFromHeaders(headers);
    if (cookies) {
        mergeCookies(*cookies, received);
    }
    if (receivedCookies) {
        *receivedCookies = received;
    }
    if (receivedHeaders) {
        *receivedHeaders = headers;
    }
    if (extraHeaders) {
        *extraHeaders = headerText;
    }
    if (postBytes && method != 0) {
        *postBytes = body;
    }
    return transfer.body();
}

QByteArray fetchPage(const QString& url) {
    t_lastOutcome = {};
    if (url.isEmpty()) {
        return {};
    }
    Transfer transfer;
    if (!transfer.ready()) {
        t_lastOutcome.failure = HttpOutcome::Failure::Other;
        return {};
    }
    transfer.setOption(CURLOPT_URL, encodeGb18030(url));
    transfer.set(CURLOPT_USERAGENT, pageAgent);
    transfer.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    transfer.set(CURLOPT_FOLLOWLOCATION, 1L);
    transfer.useCookieStore();
    transfer.addHeader("Accept: */*");
    transfer.run();
    return transfer.overLimit() ? QByteArray() : transfer.body();
}

} // namespace hostrune
