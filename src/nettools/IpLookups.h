#pragma once

#include "nettools/HttpRequest.h"
#include "nettools/OutputPane.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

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

// The click handlers of the two lookup buttons. The requests run on worker threads, so the window keeps
// answering; the answers are shown on the GUI thread. A click while a lookup runs starts afresh: the lookup
// in progress is abandoned and none of its answers reach the box or the pane.
class IpLookups : public QObject {
public:
    IpLookups(QLineEdit* domainEdit, QPushButton* domainButton, QLineEdit* publicIpEdit, QPushButton* publicIpButton,
              QPlainTextEdit* output, QObject* parent = nullptr);
    // Abandons a lookup in progress and waits for its worker, which stops within about a second.
    ~IpLookups() override;

    void lookupDomainIp();
    void showPublicIp();
    // Waits until no worker runs; answers still queued for the GUI thread arrive with its next events.
    void waitUntilIdle();
    // Drops the lookup in progress, for another tool that is about to take the output pane.
    void abandon();

private:
    // Abandons the lookup in progress; returns the flag and number of the new one.
    std::shared_ptr<std::atomic_bool> startLookup();
    // Runs `show` on the GUI thread unless lookup `number` has been abandoned meanwhile.
    void showIfCurrent(quint64 number, std::function<void()> show);

    QLineEdit* m_domainEdit;
    QLineEdit* m_publicIpEdit;
    QPlainTextEdit* m_output;
    quint64 m_current = 0;
    std::shared_ptr<std::atomic_bool> m_abort;
    QThreadPool m_workers;
};

} // namespace hostrune
