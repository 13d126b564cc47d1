#include "services/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace hostrune {

void runOnGuiThread(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    // The worker waits here until the GUI thread's event loop has run the work.
    QMetaObject::invokeMethod(
        app, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

} // namespace hostrune
