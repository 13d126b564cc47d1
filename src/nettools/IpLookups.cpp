#include "nettools/IpLookups.h"

#include "nettools/HttpRequest.h"
#include "nettools/HttpText.h"
#include "nettools/RegexMatcher.h"
#include "services/Gb18030.h"
#include "services/Paths.h"
#include "services/TextRules.h"

#include <QSettings>

#include <algorithm>

namespace hostrune {

LookupHosts defaultLookupHosts() {
    // Placeholders under a name reserved for examples: the user names the service in the settings file.
    return {QStringLiteral("ip.example.com"), QStringLiteral("myip.example.com")};
}

QString lookupSettingsPath() {
    return userConfigFolder() + QStringLiteral("/Hostrune.ini");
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

const QList<LookupServiceEntry>& lookupServices() {
    static const QList<LookupServiceEntry> services = {
        {LookupService::DomainIp,
         {{LookupOutput::Pane,
           [](const QString& typed, const LookupHosts& hosts) {
               const QString address = domainIpFromPage(pageText(fetchPage(domainLookupUrl(hosts.domainHost, typed))));
               return QStringLiteral("查询到的域名IP为:") + address + QStringLiteral("\r\n");
           }}}},
        // The box and the pane each get an answer of their own.
        {LookupService::PublicIp,
         {{LookupOutput::Box,
           [](const QString&, const LookupHosts& hosts) {
               return QStringLiteral("公网IP:") + queryPublicIp(hosts.publicIpHost);
           }},
          {LookupOutput::Pane,
           [](const QString&, const LookupHosts& hosts) {
               return QStringLiteral("查询到的公网IP为:") + queryPublicIp(hosts.publicIpHost) + QStringLiteral("\r\n");
           }}}},
    };
    return services;
}

IpLookups::IpLookups(QObject* parent) : QObject(parent) {}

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

void IpLookups::start(LookupService service, const QString& typed) {
    const auto entry = std::find_if(lookupServices().cbegin(), lookupServices().cend(),
                                    [service](const LookupServiceEntry& e) { return e.service == service; });
    if (entry == lookupServices().cend()) {
        return;
    }
    const std::shared_ptr<std::atomic_bool> abort = startLookup();
    const quint64 number = m_current;
    emit started(service);
    const LookupHosts hosts = readLookupHosts();
    m_workers.start([this, abort, number, service, typed, hosts, steps = entry->steps] {
        const HttpAbortScope scope(abort.get());
        for (const LookupStep& step : steps) {
            const QString text = step.answer(typed, hosts);
            // Shown only while this look-up is still the current one.
            QMetaObject::invokeMethod(
                this,
                [this, number, service, output = step.output, text] {
                    if (number == m_current) {
                        emit answered(service, output, text);
                    }
                },
                Qt::QueuedConnection);
        }
    });
}

} // namespace hostrune
