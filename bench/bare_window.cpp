// The yardstick for the start-up benchmark: a bare Qt window of the main window's size, shown the same way, that
// prints "shown <ms since the epoch> <processor ms>" once it is exposed, as hostrune-scripted does with HOSTRUNE_REPORT_SHOWN=1.
#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <ctime>

namespace {

// With the processor time spent so far (all threads), which a busy machine stretches far less than the wall time.
void printShownTime() {
    std::printf("shown %lld %.1f\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
    std::fflush(stdout);
}

class ShownReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, &printShownTime);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(770, 600);
    window.show();
    if (window.windowHandle()->isExposed()) {
        QTimer::singleShot(0, &printShownTime);
    } else {
        window.windowHandle()->installEventFilter(new ShownReporter(&window));
    }
    return application.exec();
}
