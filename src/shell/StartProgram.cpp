#include "shell/StartProgram.h"

#include "core/ConnectionSettings.h"
#include "core/RemoteDb.h"
#include "core/RemoteDbLocation.h"
#include "services/ProcessSetup.h"
#include "shell/MainWindow.h"
#include "shell/ProgramEnd.h"
#include "shell/SingleInstance.h"
#include "shell/Skin.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace hostrune {

MainWindow* loadMainWindow(ConnectionSettings& settings, const QString& remoteDbPath) {
    return loadMainWindow(settings, RemoteDbLocation{remoteDbPath, remoteDbPath, false});
}

MainWindow* loadMainWindow(ConnectionSettings& settings, const RemoteDbLocation& location) {
    auto* window = new MainWindow(settings, location);
    if (!window->initMainWindow()) {
        return nullptr;
    }
    return window;
}

int startProgram(int argc, char** argv, const std::function<void(MainWindow&)>& onWindowLoaded) {
    prepareProcess();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hostrune"));
    // Hiding in the tray and closing a message box must not end the program; only the main window does.
    QApplication::setQuitOnLastWindowClosed(false);
    // A signal, the session's end or the display going away ends the run the ordinary way, saving the hosts.
    auto* end = new ProgramEnd(application);

    QTranslator standardTexts;
    if (standardTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&standardTexts);
    }

    static ConnectionSettings settings;
    attachSkin(application);

    const RemoteDbLocation location = locateRemoteDb();
    const QString dbPath = location.savePath;
    // Held until the end, past the save at exit.
    SingleInstance instance(dbPath);
    if (!instance.claim()) {
        if (!instance.wakeRunningCopy()) {
            prompts().messageBox(QStringLiteral("Hostrune已经在运行，它正在使用：\r\n") +
                                     QDir::toNativeSeparators(dbPath),
                                 Prompts::Buttons::Ok);
        }
        return 0;
    }

    // Connected before the window is made: a start during the start-up password brings that question forward.
    QObject::connect(&instance, &SingleInstance::wakeRequested, &application, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<MainWindow*>(widget)) {
                main->showMainWindow();
                return;
            }
        }
    });

    QPointer<MainWindow> window = loadMainWindow(settings, location);
    int result = 0;
    if (window) {
        end->watchStore(window->store());
        if (onWindowLoaded) {
            onWindowLoaded(*window);
        }
        QObject::connect(window, &QObject::destroyed, &application, &QCoreApplication::quit);
        result = application.exec();
    }
    // A window still alive here (the session ended the loop) is destroyed now, which saves Remote.db.
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

} // namespace hostrune
