#include "hosts/MonitorTimer.h"

#include "services/GuiThread.h"

#include <QPointer>
#include <QTimer>

namespace hostrune {

void setTimerPeriod(QTimer* timer, int milliseconds) {
    if (timer == nullptr) {
        return;
    }
    QPointer<QTimer> guarded(timer);
    runOnGuiThread([guarded, milliseconds] {
        if (guarded.isNull()) {
            return;
        }
        // Restarting with the same period would push the next tick back; with several changes in a row
        // (two hosts added within a second) the pass would keep slipping.
        if (guarded->isActive() && guarded->interval() == milliseconds) {
            return;
        }
        guarded->start(milliseconds);
    });
}

void rearmMonitor(QTimer* timer) {
    setTimerPeriod(timer, kMonitorRearmPeriod);
}

} // namespace hostrune
