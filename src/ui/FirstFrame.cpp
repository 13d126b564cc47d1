#include "ui/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace hostrune {

namespace {

// Watches the window's paint events; the first one hands the work to the next turn of the event loop, which comes
// after this frame is on the screen.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, std::function<void()> work) : QObject(window), m_work(std::move(work)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), [work = std::move(m_work)] { work(); });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void runAfterFirstFrame(QWidget* window, std::function<void()> work) {
    window->installEventFilter(new FirstFrameWatch(window, std::move(work)));
}

} // namespace hostrune
