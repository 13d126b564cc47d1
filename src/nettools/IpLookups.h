#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace hostrune {

// The two outside pages the lookups read, each "host" or "host:port". A user points them at another
// service in Hostrune.ini in the user's configuration folder, section "lookup".
struct LookupHosts {
    QString domainHost;
    QString publicIpHost;
};
LookupHosts defaultLookupHosts();
QString lookupSettingsPath();
// The hosts from the settings file; a missing file, key or blank value means the default.
LookupHosts readLookupHosts();

// Address of the domain-lookup page for `domain`, which is percent-encoded (as code page 936 bytes), so
// that whatever is typed stays one query value.
QString domainLookupUrl(const QString& host, const QString& domain);
// The first text between ">>" and "</font>" (any letter case) with its spaces removed; empty when none.
QString domainIpFromPage(const QString& page);
// The public address as the page at `host` reports it through its frame page; empty when a step finds nothing.
QString queryPublicIp(const QString& host);
QString queryPublicIp();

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
