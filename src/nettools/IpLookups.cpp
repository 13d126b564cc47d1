#include "nettools/IpLookups.h"

#include "nettools/HttpRequest.h"
#include "nettools/HttpText.h"
#include "nettools/RegexMatcher.h"
#include "services/Gb18030.h"
#include "services/Paths.h"
#include "services/TextRules.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextCursor>

namespace hostrune {

LookupHosts defaultLookupHosts() {
    // Placeholders under a name reserved for examples: the user names the service in the settings file.
    return {QStringLiteral("ip.example.com"), QStringLiteral("myip.example.com")};
}

QString lookupSettingsPath() {
    return settingsFilePath();
}

LookupHosts readLookupHosts() {
    const QSettings settings(lookupSettingsPath(), QSettings::IniFormat);
    const LookupHosts defaults = defaultLookupHosts();
    const auto read = [&settings](const char* key, const QString& fallback) {
        const QString value = settings.value(QLatin1String(key)).toString().trimmed();
        return value.isEmpty() ? fallback : value;
    };
    return {read("lookup/domainHost", defaults.domainHost), read("lookup/publicIpHost", defaults.publicIpHost)};
}

QString domainLookupUrl(const QString& host, const QString& domain) {
    return QStringLiteral("http://") + host + QStringLiteral("/ips138.asp?ip=") +
           QString::fromLatin1(encodeGb18030(domain).toPercentEncoding());
}

QString domainIpFromPage(const QString& page) {
    QStringList results;
    if (collectBetween(page, QStringLiteral(">>"), QStringLiteral("</font>"), results) == 0) {
        return {};
    }
    return replaceText(replaceText(results.first(), u" ", u""), u"  ", u"");
}

QString queryPublicIp(const QString& host) {
    const QString page = pageText(httpRequest(QStringLiteral("http://") + host));
    const QString frame =
        textBetween(page, QStringLiteral("<iframe src=#引号"), QStringLiteral("#引号 rel=#引号nofollow"));
    const QString framePage = pageText(httpRequest(frame));
    return textBetween(framePage, QStringLiteral("您的IP是：["), QStringLiteral("]"));
}

QString queryPublicIp() {
    return queryPublicIp(readLookupHosts().publicIpHost);
}

IpLookups::IpLookups(QLineEdit* domainEdit, QPushButton* domainButton, QLineEdit* publicIpEdit,
                     QPushButton* publicIpButton, QPlainTextEdit* output, QObject* parent)
    : QObject(parent), m_domainEdit(domainEdit), m_publicIpEdit(publicIpEdit), m_output(output) {
    connect(domainButton, &QPushButton::clicked, this, &IpLookups::lookupDomainIp);
    connect(publicIpButton, &QPushButton::clicked, this, &IpLookups::showPublicIp);
}

IpLookups::~IpLookups() {
    if (m_abort) {
        *m_abort = true;
    }
    m_workers.waitForDone();
}

void IpLookups::waitUntilIdle() {
    m_workers.waitForDone();
}

std::shared_ptr<std::atomic_bool> IpLookups::startLookup() {
    if (m_abort) {
        *m_abort = true;
    }
    ++m_current;
    m_abort = std::make_shared<std::atomic_bool>(false);
    return m_abort;
}

void IpLookups::abandon() {
    startLookup();
}

void IpLookups::showIfCurrent(quint64 number, std::function<void()> show) {
    QMetaObject::invokeMethod(
        this,
        [this, number, show = std::move(show)] {
            if (number == m_current) {
                show();
            }
        },
        Qt::QueuedConnection);
}

void IpLookups::lookupDomainIp() {
    const std::shared_ptr<std::atomic_bool> abort = startLookup();
    const quint64 number = m_current;
    m_output->setPlainText(QString());
    const QString url = domainLookupUrl(readLookupHosts().domainHost, m_domainEdit->text());
    m_workers.start([this, abort, number, url] {
        const HttpAbortScope scope(abort.get());
        const QString address = domainIpFromPage(pageText(fetchPage(url)));
        showIfCurrent(number, [this, address] {
            appendToPane(m_output, QStringLiteral("查询到的域名IP为:") + address + QStringLiteral("\r\n"));
        });
    });
}

void IpLookups::showPublicIp() {
    const std::shared_ptr<std::atomic_bool> abort = startLookup();
    const quint64 number = m_current;
    m_output->setPlainText(QString());
    const QString host = readLookupHosts().publicIpHost;
    m_workers.start([this, abort, number, host] {
        const HttpAbortScope scope(abort.get());
        // The box and the pane each get an answer of their own.
        const QString first = queryPublicIp(host);
        showIfCurrent(number, [this, first] { m_publicIpEdit->setText(QStringLiteral("公网IP:") + first); });
        const QString second = queryPublicIp(host);
        showIfCurrent(number, [this, second] {
            appendToPane(m_output, QStringLiteral("查询到的公网IP为:") + second + QStringLiteral("\r\n"));
        });
    });
}

} // namespace hostrune
