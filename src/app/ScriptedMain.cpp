// The program with hooks that let scripts drive it from the environment, for the start-up benchmark, the
// screenshots and tests that run the whole program. It is a program of its own: the one a user starts
// (main.cpp) carries none of this.
//   HOSTRUNE_REPORT_SHOWN=1   prints "shown <ms since the epoch> <processor ms>" once the main window is exposed
//   HOSTRUNE_TRIGGER=<caption> runs that menu command half a second after the window is up
//   HOSTRUNE_MESSAGES=ok|cancel prints every message box as "message <text>" (line breaks as "\n") instead of
//                              showing it, and answers it with that button
//   HOSTRUNE_ADD_HOST=<address>/<user>/<password> then adds that host through the add window, as a person would
//                             (types the three boxes, confirms), and prints "added"
//   HOSTRUNE_TYPE_HOST=<address>/<user>/<password> then opens the add window again, types that host and leaves the
//                             window open unconfirmed; prints "typed"
//   HOSTRUNE_REPORT_ROWS=1    once the window is up prints "rows <count>", then "row <address> <x> <y>" for each row
//                             in list order (the middle of its address cell in screen pixels, for a double-click from
//                             outside), "fonts <families>" (the fonts that have Chinese), "buttons <OK> <Cancel>" (Qt's
//                             standard buttons in the run's language) and "status <address> <text>" for each row;
//                             afterwards the same each time a row's status cell changes

#include "hosts/HostListModel.h"
#include "shell/MainWindow.h"
#include "shell/StartProgram.h"
#include "ui/WidgetPrompts.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// With the processor time spent so far (all threads), which a busy machine stretches far less than the wall time.
void printShownTime() {
    std::printf("shown %lld %.1f\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
    std::fflush(stdout);
}

// Prints the time once the window has been exposed and its first frame handled.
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

// Message boxes go to standard output, answered at once; every other question is the real dialog.
class PrintedMessages : public hostrune::WidgetPrompts {
public:
    explicit PrintedMessages(int answer) : m_answer(answer) {}
    int messageBox(const QString& text, Buttons buttons) override {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        std::printf("message %s\n", line.toUtf8().constData());
        std::fflush(stdout);
        return buttons == Buttons::Ok ? Ok : m_answer;
    }

private:
    int m_answer;
};

void say(const char* word) {
    std::printf("%s\n", word);
    std::fflush(stdout);
}

// Opens "添加主机" and, once its window is up, types `host` ("address/user/password") into it; confirms it when
// `confirm`. Runs `done` once the host is typed (confirmed: after the window has closed).
void addHostByHand(hostrune::MainWindow& window, const QString& host, bool confirm, const std::function<void()>& done) {
    const QStringList fields = host.split(QLatin1Char('/'));
    QTimer::singleShot(100, &window, [&window, fields, confirm, done] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("AddHostWindow")) {
            say("no add window");
            return;
        }
        const char* boxes[] = {"编辑框1", "编辑框2", "编辑框3"};
        for (int i = 0; i < 3; ++i) {
            if (auto* edit = dialog->findChild<QLineEdit*>(QString::fromUtf8(boxes[i]))) {
                edit->setText(fields.value(i));
            }
        }
        if (confirm) {
            if (auto* button = dialog->findChild<QPushButton*>(QStringLiteral("按钮1"))) {
                button->click();
            }
        } else {
            done();
        }
    });
    if (auto* action = window.findChild<QAction*>(QStringLiteral("添加主机"))) {
        // Returns once the add window has closed.
        action->trigger();
        if (confirm) {
            done();
        }
    }
}

void printLine(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The rows as the list shows them, where they are on the screen, and every change of their status cells.
void reportRows(hostrune::MainWindow& window) {
    using hostrune::HostListModel;
    QTreeView* list = window.hostList();
    const QAbstractItemModel* shown = list->model();
    printLine(QStringLiteral("rows %1").arg(shown->rowCount()));
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QModelIndex cell = shown->index(row, HostListModel::AddressColumn);
        const QPoint middle = list->viewport()->mapToGlobal(list->visualRect(cell).center());
        printLine(QStringLiteral("row %1 %2 %3").arg(cell.data().toString()).arg(middle.x()).arg(middle.y()));
    }
    printLine(QStringLiteral("fonts ") + QFontDatabase::families(QFontDatabase::SimplifiedChinese).join(u','));
    // Qt's own buttons as its translation words them (确定 取消 when Qt's Chinese texts were found). Looked up in Qt's
    // texts, not the program's: the context is no literal, so the program's translation files never take them in.
    const char* const qtTheme = "QPlatformTheme";
    printLine(QStringLiteral("buttons %1 %2").arg(QCoreApplication::translate(qtTheme, "OK"),
                                                  QCoreApplication::translate(qtTheme, "Cancel")));
    HostListModel* model = &window.model();
    // The monitor's first pass may be over already.
    for (int row = 0; row < model->rowCount(); ++row) {
        printLine(QStringLiteral("status %1 %2").arg(model->readCell(row, HostListModel::AddressColumn),
                                                     model->readCell(row, HostListModel::StatusColumn)));
    }
    QObject::connect(model, &QAbstractItemModel::dataChanged, &window,
                     [model](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         if (topLeft.column() > HostListModel::StatusColumn ||
                             bottomRight.column() < HostListModel::StatusColumn) {
                             return;
                         }
                         for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                             printLine(QStringLiteral("status %1 %2").arg(
                                 model->readCell(row, HostListModel::AddressColumn),
                                 model->readCell(row, HostListModel::StatusColumn)));
                         }
                     });
}

void attachHooks(hostrune::MainWindow& window) {
    if (qEnvironmentVariable("HOSTRUNE_REPORT_SHOWN") == QLatin1String("1") && window.windowHandle()) {
        // The window may already be exposed on platforms that map it synchronously.
        if (window.windowHandle()->isExposed()) {
            QTimer::singleShot(0, &printShownTime);
        } else {
            window.windowHandle()->installEventFilter(new ShownReporter(&window));
        }
    }
    const QString command = qEnvironmentVariable("HOSTRUNE_TRIGGER");
    if (!command.isEmpty()) {
        QTimer::singleShot(500, &window, [&window, command] {
            if (auto* action = window.findChild<QAction*>(command)) {
                action->trigger();
            }
        });
    }
    if (qEnvironmentVariable("HOSTRUNE_REPORT_ROWS") == QLatin1String("1")) {
        QTimer::singleShot(500, &window, [&window] { reportRows(window); });
    }
    const QString added = qEnvironmentVariable("HOSTRUNE_ADD_HOST");
    const QString typed = qEnvironmentVariable("HOSTRUNE_TYPE_HOST");
    if (!added.isEmpty() || !typed.isEmpty()) {
        QTimer::singleShot(500, &window, [&window, added, typed] {
            if (!added.isEmpty()) {
                addHostByHand(window, added, true, [] { say("added"); });
            }
            if (!typed.isEmpty()) {
                addHostByHand(window, typed, false, [] { say("typed"); });
            }
        });
    }
}

} // namespace

int main(int argc, char** argv) {
    const QString messages = qEnvironmentVariable("HOSTRUNE_MESSAGES");
    if (messages == QLatin1String("ok") || messages == QLatin1String("cancel")) {
        PrintedMessages printed(messages == QLatin1String("ok") ? hostrune::Prompts::Ok : hostrune::Prompts::Cancel);
        return hostrune::startProgram(argc, argv, &attachHooks, &printed);
    }
    return hostrune::startProgram(argc, argv, &attachHooks);
}
