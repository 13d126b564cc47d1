#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace hostrune {

// The ordinary ends of the process told from outside the window (SIGTERM, SIGHUP, SIGINT; on Windows the console's
// Ctrl+C and close), as a signal on the thread that made this object, from its event loop. While one lives, those
// ends no longer kill the process: whoever listens must end it. One at a time.
class EndRequests : public QObject {
    Q_OBJECT
public:
    explicit EndRequests(QObject* parent = nullptr);
    ~EndRequests() override;

    bool watching() const { return m_watching; }

signals:
    // `what` names the end, e.g. "SIGTERM".
    void endRequested(const QString& what);

private:
    bool m_watching = false;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace hostrune
