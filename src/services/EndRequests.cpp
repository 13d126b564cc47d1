#include "services/EndRequests.h"

#include "services/platform/EndRequestsPlatform.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <atomic>

namespace hostrune {

namespace {

std::atomic<EndRequests*> g_instance{nullptr};

// Where the ends arrive on another thread (Windows): handed to the object's own thread.
void notifyFromAnyThread(int kind) {
    if (EndRequests* instance = g_instance.load()) {
        const QString what = QString::fromLatin1(platform::endRequestName(kind));
        QMetaObject::invokeMethod(
            instance, [instance, what] { emit instance->endRequested(what); }, Qt::QueuedConnection);
    }
}

} // namespace

EndRequests::EndRequests(QObject* parent) : QObject(parent) {
    EndRequests* expected = nullptr;
    if (!g_instance.compare_exchange_strong(expected, this)) {
        return;
    }
    m_watching = true;
    m_fd = platform::startEndRequests(&notifyFromAnyThread);
    if (m_fd != -1) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            const int kind = platform::takeEndRequest(m_fd);
            if (kind != 0) {
                emit endRequested(QString::fromLatin1(platform::endRequestName(kind)));
            }
        });
    }
}

EndRequests::~EndRequests() {
    if (!m_watching) {
        return;
    }
    delete m_notifier;
    platform::stopEndRequests();
    g_instance.store(nullptr);
}

} // namespace hostrune
