#include "shell/StartProgram.h"

#include "core/ConnectionSettings.h"
#include "core/RemoteDb.h"
#include "core/RemoteDbLocation.h"
#include "services/ProcessSetup.h"
#include "shell/CommandLine.h"
#include "shell/MainWindow.h"
#include "shell/SingleInstance.h"
#include "shell/Skin.h"
#include "ui/Prompts.h"
#include "ui/WidgetPrompts.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <optional>

namespace hostrune {

namespace {

// The exit code of "hostrune --connect" handed to the copy already running on the file.
int answerConnectThroughRunningCopy(SingleInstance::ConnectAnswer answer, const std::function<void()>& noSuchHost,
                                    const QString& dbPath) {
    switch (answer) {
    case SingleInstance::ConnectAnswer::Started:
        return 0;
    case SingleInstance::ConnectAnswer::NoSuchHost:
        noSuchHost();
        return 2;
    case SingleInstance::ConnectAnswer::NotReady:
        printToTerminal(QStringLiteral("正在运行的Hostrune还在等待输入启动密码，请在它的窗口中输入后再连接。\n"), true);
        return 3;
    case SingleInstance::ConnectAnswer::Unreachable:
        break;
    }
    printToTerminal(QStringLiteral("Hostrune已经在运行，但没有应答，没有连接。它正在使用：%1\n")
                        .arg(QDir::toNativeSeparators(dbPath)),
                    true);
    return 1;
}

} // namespace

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

    QTranslator standardTexts;
    if (standardTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&standardTexts);
    }

    WidgetPrompts widgetPrompts;
    setPrompts(&widgetPrompts);

    static ConnectionSettings settings;
    attachSkin(application);

    const RemoteDbLocation location = locateRemoteDb();
    const QString dbPath = location.savePath;
    const CommandLineRequest request = readCommandLine(argc, argv);
    const std::optional<QString> connectTo =
        request.kind == CommandLineRequest::Kind::Connect ? std::make_optional(request.address) : std::nullopt;
    const auto noSuchHost = [&] {
        printToTerminal(QStringLiteral("Remote.db中没有地址为 %1 的主机：%2\n")
                            .arg(*connectTo, QDir::toNativeSeparators(location.loadPath)),
                        true);
    };
    // Held until the end, past the save at exit.
    SingleInstance instance(dbPath);
    if (!instance.claim()) {
        if (connectTo) {
            setPrompts(nullptr);
            return answerConnectThroughRunningCopy(instance.askRunningCopyToConnect(*connectTo), noSuchHost, dbPath);
        }
        if (!instance.wakeRunningCopy()) {
            prompts().messageBox(QStringLiteral("Hostrune已经在运行，它正在使用：\r\n") +
                                     QDir::toNativeSeparators(dbPath),
                                 Prompts::Buttons::Ok);
        }
        setPrompts(nullptr);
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

    instance.setConnectHandler([](const QString& address) {
        MainWindow* main = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!main) {
                main = qobject_cast<MainWindow*>(widget);
            }
        }
        switch (main ? main->connectToAddress(address) : MainWindow::ConnectRequest::NotReady) {
        case MainWindow::ConnectRequest::Started:
            return SingleInstance::ConnectAnswer::Started;
        case MainWindow::ConnectRequest::NoSuchHost:
            return SingleInstance::ConnectAnswer::NoSuchHost;
        case MainWindow::ConnectRequest::NotReady:
            break;
        }
        return SingleInstance::ConnectAnswer::NotReady;
    });

    QPointer<MainWindow> window = loadMainWindow(settings, location);
    int result = 0;
    if (window) {
        if (onWindowLoaded) {
            onWindowLoaded(*window);
        }
        QObject::connect(window, &QObject::destroyed, &application, &QCoreApplication::quit);
        // Asked for a host this file does not hold: say so and end, as a start that only came to connect.
        bool refused = false;
        if (connectTo && window->connectToAddress(*connectTo) == MainWindow::ConnectRequest::NoSuchHost) {
            noSuchHost();
            refused = true;
            window->destroyWindow();
        }
        result = application.exec();
        if (refused) {
            result = 2;
        }
    }
    // A window still alive here (the session ended the loop) is destroyed now, which saves Remote.db.
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setPrompts(nullptr);
    return result;
}

} // namespace hostrune
