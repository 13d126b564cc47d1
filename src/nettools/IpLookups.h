#pragma once

#include "nettools/HttpRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace hostrune {

// The two outside services the lookups ask, each "host" or "host:port", kept in Hostrune.ini in the user's
// configuration folder, section "lookup" (the window "查询服务设置…" edits them). Empty when not set: there is no
// service the program could name for the user.
struct LookupHosts {
    QString domainHost;
    QString publicIpHost;
};
QString lookupSettingsPath();
// The hosts from the settings file; a missing file, key or blank value is an empty host.
LookupHosts readLookupHosts();
// Writes both hosts (an empty one as an empty value). False with the reason when the file cannot be written.
bool writeLookupHosts(const LookupHosts& hosts, QString& error);

// Address of the domain-lookup page for `domain`, which is percent-encoded (as code page 936 bytes), so
// that whatever is typed stays one query value.
QString domainLookupUrl(const QString& host, const QString& domain);
// The first text between ">>" and "</font>" (any letter case) with its spaces removed; empty when none.
QString domainIpFromPage(const QString& page);
// The public address as the page at `host` reports it through its frame page; empty when a step finds nothing.
// `outcome`, when given, learns how the request that found nothing ended.
QString queryPublicIp(const QString& host, HttpOutcome* outcome = nullptr);
QString queryPublicIp();

// The worded answers of the two look-ups (blocking; for a worker thread). The domain look-up asks the service at
// `hosts.domainHost`, or the system's resolver when none is set; its pane text is the line
// "查询到的域名IP为:" and the address, and a second line saying where the address came from or why there is none.
// The public-IP look-up gives the box text "公网IP:" and the address, and the pane's line(s) likewise; with no
// service set, one pane line saying so and where to set it.
QString domainLookupAnswer(const QString& typed, const LookupHosts& hosts);
QString publicIpBoxAnswer(const LookupHosts& hosts);
QString publicIpPaneAnswer(const LookupHosts& hosts);

// The look-up services, each one button of the window: what it shows, in order. Every step asks its pages anew.
enum class LookupService { DomainIp, PublicIp };
// Where an answer goes: the service's own box, or the output pane (after the pane was cleared for the look-up).
enum class LookupOutput { Box, Pane };

struct LookupStep {
    LookupOutput output;
    // The worded answer for what was typed into the service's box, worked out on a worker thread.
    QString (*answer)(const QString& typed, const LookupHosts& hosts);
};

struct LookupServiceEntry {
    LookupService service;
    QList<LookupStep> steps;
};

// Every service, in the order of the window's buttons.
const QList<LookupServiceEntry>& lookupServices();

// Runs the look-ups on worker threads, so the window keeps answering, and hands their answers back on the GUI
// thread; the window shows them. A start while a look-up runs starts afresh: the look-up in progress is abandoned
// and none of its answers arrive.
class IpLookups : public QObject {
    Q_OBJECT
public:
    explicit IpLookups(QObject* parent = nullptr);
    // Abandons a look-up in progress and waits for its worker, which stops within about a second.
    ~IpLookups() override;

    // The button of `service` was clicked with `typed` in its box.
    void start(hostrune::LookupService service, const QString& typed);
    // Waits until no worker runs; answers still queued for the GUI thread arrive with its next events.
    void waitUntilIdle();
    // Drops the look-up in progress, for another tool that is about to take the output pane.
    void abandon();

signals:
    // A look-up began: its answers are the pane's only content.
    void started(hostrune::LookupService service);
    // One answer of the look-up in progress.
    void answered(hostrune::LookupService service, hostrune::LookupOutput output, const QString& text);

private:
    // Abandons the lookup in progress; returns the flag and number of the new one.
    std::shared_ptr<std::atomic_bool> startLookup();

    quint64 m_current = 0;
    std::shared_ptr<std::atomic_bool> m_abort;
    QThreadPool m_workers;
};

} // namespace hostrune
