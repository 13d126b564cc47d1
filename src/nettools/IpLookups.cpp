#include "nettools/IpLookups.h"

#include "nettools/HttpRequest.h"
#include "nettools/HttpText.h"
#include "nettools/RegexMatcher.h"
#include "services/Gb18030.h"
#include "services/Net.h"
#include "services/Paths.h"
#include "services/TextRules.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>

namespace hostrune {

QString lookupSettingsPath() {
    return settingsFilePath();
}

LookupHosts readLookupHosts() {
    const QSettings settings(lookupSettingsPath(), QSettings::IniFormat);
    const auto read = [&settings](const char* key) { return settings.value(QLatin1String(key)).toString().trimmed(); };
    return {read("lookup/domainHost"), read("lookup/publicIpHost")};
}

bool writeLookupHosts(const LookupHosts& hosts, QString& error) {
    QSettings settings(lookupSettingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("lookup/domainHost"), hosts.domainHost.trimmed());
    settings.setValue(QStringLiteral("lookup/publicIpHost"), hosts.publicIpHost.trimmed());
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        error = settings.status() == QSettings::AccessError
                    ? QCoreApplication::translate("IpLookups", "没有写入权限或文件夹不存在")
                    : QCoreApplication::translate("IpLookups", "文件格式有误");
        return false;
    }
    return true;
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

QString queryPublicIp(const QString& host, HttpOutcome* outcome) {
    const QString page = pageText(httpRequest(QStringLiteral("http://") + host));
    const QString frame =
        textBetween(page, QStringLiteral("<iframe src=#引号"), QStringLiteral("#引号 rel=#引号nofollow"));
    if (frame.isEmpty()) {
        if (outcome) {
            *outcome = lastHttpOutcome();
        }
        return {};
    }
    const QString framePage = pageText(httpRequest(frame));
    if (outcome) {
        *outcome = lastHttpOutcome();
    }
    return textBetween(framePage, QStringLiteral("您的IP是：["), QStringLiteral("]"));
}

namespace {

// The second line of a look-up that found no address at the service `host`: why, as far as the request tells.
QString noAddressReason(const HttpOutcome& outcome, const QString& host) {
    switch (outcome.failure) {
    case HttpOutcome::Failure::TimedOut:
        return QCoreApplication::translate("IpLookups", "原因：连接查询服务 %1 超时").arg(host);
    case HttpOutcome::Failure::Refused:
        return QCoreApplication::translate("IpLookups", "原因：查询服务 %1 拒绝连接").arg(host);
    case HttpOutcome::Failure::HostNotFound:
        return QCoreApplication::translate("IpLookups", "原因：找不到查询服务 %1").arg(host);
    case HttpOutcome::Failure::Unreachable:
        return QCoreApplication::translate("IpLookups", "原因：无法连接到查询服务 %1").arg(host);
    case HttpOutcome::Failure::Other:
        return QCoreApplication::translate("IpLookups", "原因：向查询服务 %1 的请求失败").arg(host);
    case HttpOutcome::Failure::None:
        break;
    }
    if (outcome.status == 404) {
        return QCoreApplication::translate("IpLookups", "原因：查询服务 %1 上没有这个页面（HTTP 404）").arg(host);
    }
    if (outcome.status >= 400) {
        return QCoreApplication::translate("IpLookups", "原因：查询服务 %1 答复 HTTP %2").arg(host).arg(outcome.status);
    }
    return QCoreApplication::translate("IpLookups", "原因：查询服务 %1 的答复中没有地址").arg(host);
}

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

QString domainLookupAnswer(const QString& typed, const LookupHosts& hosts) {
    const QString line = QCoreApplication::translate("IpLookups", "查询到的域名IP为:");
    if (hosts.domainHost.isEmpty()) {
        const QString address = firstIpv4Address(typed);
        return line + address + kLineEnd +
               (address.isEmpty()
                    ? QCoreApplication::translate("IpLookups", "原因：本机的域名解析找不到“%1”（未设置域名查询服务）")
                          .arg(typed)
                    : QCoreApplication::translate("IpLookups", "（未设置域名查询服务，以上地址来自本机的域名解析）")) +
               kLineEnd;
    }
    const QString address = domainIpFromPage(pageText(fetchPage(domainLookupUrl(hosts.domainHost, typed))));
    const HttpOutcome outcome = lastHttpOutcome();
    return line + address + kLineEnd +
           (address.isEmpty() ? noAddressReason(outcome, hosts.domainHost) + kLineEnd : QString());
}

QString publicIpBoxAnswer(const LookupHosts& hosts) {
    return QCoreApplication::translate("IpLookups", "公网IP:") +
           (hosts.publicIpHost.isEmpty() ? QString() : queryPublicIp(hosts.publicIpHost));
}

QString publicIpPaneAnswer(const LookupHosts& hosts) {
    if (hosts.publicIpHost.isEmpty()) {
        return QCoreApplication::translate("IpLookups",
                                           "未设置公网IP查询服务：请在菜单“连接参数”→“查询服务设置…”中填写。") +
               kLineEnd;
    }
    HttpOutcome outcome;
    const QString address = queryPublicIp(hosts.publicIpHost, &outcome);
    return QCoreApplication::translate("IpLookups", "查询到的公网IP为:") + address + kLineEnd +
           (address.isEmpty() ? noAddressReason(outcome, hosts.publicIpHost) + kLineEnd : QString());
}

QString queryPublicIp() {
    return queryPublicIp(readLookupHosts().publicIpHost);
}

const QList<LookupServiceEntry>& lookupServices() {
    static const QList<LookupServiceEntry> services = {
        {LookupService::DomainIp,
         {{LookupOutput::Pane, [](const QString& typed, const LookupHosts& hosts) {
               return domainLookupAnswer(typed, hosts);
           }}}},
        // The box and the pane each get an answer of their own.
        {LookupService::PublicIp,
         {{LookupOutput::Box, [](const QString&, const LookupHosts& hosts) { return publicIpBoxAnswer(hosts); }},
          {LookupOutput::Pane, [](const QString&, const LookupHosts& hosts) { return publicIpPaneAnswer(hosts); }}}},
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
