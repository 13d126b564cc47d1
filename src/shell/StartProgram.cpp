#include "shell/StartProgram.h"

#include "core/ConnectionSettings.h"
#include "core/RemoteDb.h"
#include "core/RemoteDbLocation.h"
#include "core/HostStore.h"
#include "core/RemoteDbPreread.h"
#include "services/ProcessSetup.h"
#include "shell/CommandLine.h"
#include "shell/Language.h"
#include "shell/MainWindow.h"
#include "shell/ProgramEnd.h"
#include "shell/SingleInstance.h"
#include "shell/Skin.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QPointer>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace hostrune {

namespace {

QString notAFileText(const QString& what, const QString& path) {
    return QCoreApplication::translate(
               "StartProgram", "%1“%2”不是普通文件（可能是管道、设备或文件夹），Hostrune不会打开它，程序将退出。\r\n"
                               "请把它移走或改名后再启动。")
        .arg(what, QDir::toNativeSeparators(path));
}

QString lockTime(const LockHolder& holder) {
    return holder.since.isValid() ? holder.since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  : QCoreApplication::translate("StartProgram", "未知");
}

QString foreignLockText(const LockHolder& holder, const QString& remoteDbPath) {
    const QString file = QDir::toNativeSeparators(remoteDbPath);
    if (!holder.known) {
        return QCoreApplication::translate(
                   "StartProgram",
                   "配置文件的锁文件无法识别（可能是程序写入它时被中断），不知道是哪台电脑在使用：\r\n%1\r\n"
                   "锁文件的时间：%2\r\n\r\n"
                   "如果没有别的Hostrune在使用这个文件，可以接管并打开它。\r\n"
                   "确定：接管并打开；取消：退出程序。")
            .arg(file, lockTime(holder));
    }
    const QString host =
        holder.host.isEmpty() ? QCoreApplication::translate("StartProgram", "（未记录名称）") : holder.host;
    return QCoreApplication::translate(
               "StartProgram", "配置文件正由另一台电脑上的Hostrune使用，或那台电脑上的Hostrune没有正常退出：\r\n%1\r\n"
                               "电脑：%2（进程号 %3）\r\n开始使用的时间：%4\r\n\r\n"
                               "如果那台电脑上的Hostrune已经关闭，可以接管并打开这个文件；如果它还在运行，"
                               "两边保存时后保存的一方会覆盖另一方的修改。\r\n"
                               "确定：接管并打开；取消：退出程序。")
        .arg(file, host)
        .arg(holder.pid)
        .arg(lockTime(holder));
}

// The running copy can still be used; only a later start cannot bring it forward.
void reportServerProblem(const SingleInstance& instance) {
    if (instance.problem().isEmpty()) {
        return;
    }
    prompts().messageBox(QCoreApplication::translate("StartProgram",
                                                     "用于唤醒窗口的本地通信无法建立：\r\n%1\r\n\r\n"
                                                     "程序照常运行；但再次启动Hostrune时，无法把这个窗口调到前面。")
                             .arg(instance.problem()),
                         Prompts::Buttons::Ok);
}

// `hostrune --where`: the places without a window, for the start script.
int printRemoteDbPlace(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const RemoteDbLocation location = locateRemoteDb();
    std::printf("%s\n%s\n", QDir::toNativeSeparators(location.loadPath).toLocal8Bit().constData(),
                QDir::toNativeSeparators(location.savePath).toLocal8Bit().constData());
    return 0;
}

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
        printToTerminal(QCoreApplication::translate(
                            "StartProgram", "正在运行的Hostrune还在等待输入启动密码，请在它的窗口中输入后再连接。\n"),
                        true);
        return 3;
    case SingleInstance::ConnectAnswer::Unreachable:
        break;
    }
    printToTerminal(
        QCoreApplication::translate("StartProgram", "Hostrune已经在运行，但没有应答，没有连接。它正在使用：%1\n")
            .arg(QDir::toNativeSeparators(dbPath)),
        true);
    return 1;
}

} // namespace

bool acceptRemoteDbFiles(const RemoteDbLocation& location) {
    for (const QString& path : {location.loadPath, location.savePath}) {
        if (isRemoteDbNotAFile(path)) {
            prompts().messageBox(notAFileText(QCoreApplication::translate("StartProgram", "配置文件"), path),
                                 Prompts::Buttons::Ok);
            return false;
        }
    }
    return true;
}

bool claimRemoteDb(SingleInstance& instance, const QString& remoteDbPath,
                   const std::function<bool()>& handToRunningCopy) {
    switch (instance.claim()) {
    case SingleInstance::Claim::Claimed:
        reportServerProblem(instance);
        return true;
    case SingleInstance::Claim::NotAFile:
        prompts().messageBox(
            notAFileText(QCoreApplication::translate("StartProgram", "锁文件"), instance.lockFilePath()),
            Prompts::Buttons::Ok);
        return false;
    case SingleInstance::Claim::HeldHere:
        if (handToRunningCopy && handToRunningCopy()) {
            return false;
        }
        if (!instance.wakeRunningCopy()) {
            QString text = QCoreApplication::translate("StartProgram", "Hostrune已经在运行，它正在使用：\r\n") +
                           QDir::toNativeSeparators(remoteDbPath);
            if (!instance.problem().isEmpty()) {
                text += QCoreApplication::translate(
                            "StartProgram", "\r\n\r\n无法把它的窗口调到前面：\r\n%1\r\n没有向那里发送任何内容。")
                            .arg(instance.problem());
            }
            prompts().messageBox(text, Prompts::Buttons::Ok);
        }
        return false;
    case SingleInstance::Claim::HeldElsewhere:
        if (prompts().messageBox(foreignLockText(instance.holder(), remoteDbPath), Prompts::Buttons::OkCancel) !=
            Prompts::Ok) {
            return false;
        }
        if (!instance.takeOver()) {
            prompts().messageBox(QCoreApplication::translate("StartProgram", "无法接管锁文件，程序将退出：\r\n") +
                                     QDir::toNativeSeparators(instance.lockFilePath()),
                                 Prompts::Buttons::Ok);
            return false;
        }
        reportServerProblem(instance);
        return true;
    }
    return false;
}

MainWindow* loadMainWindow(ConnectionSettings& settings, const QString& remoteDbPath) {
    return loadMainWindow(settings, RemoteDbLocation{remoteDbPath, remoteDbPath, false});
}

MainWindow* loadMainWindow(ConnectionSettings& settings, const RemoteDbLocation& location,
                           std::shared_ptr<RemoteDbPreread> preread) {
    auto* window = new MainWindow(settings, location);
    window->store().usePreread(std::move(preread));
    if (!window->initMainWindow()) {
        return nullptr;
    }
    return window;
}

int startProgram(int argc, char** argv, const std::function<void(MainWindow&)>& onWindowLoaded,
                 Prompts* scriptedPrompts) {
    prepareProcess();
    if (argc == 2 && std::strcmp(argv[1], "--where") == 0) {
        return printRemoteDbPlace(argc, argv);
    }
    QApplication application(argc, argv);
    // The font database is filled (the font configuration read, every font listed) on a thread of its own while the
    // start goes on; the window's first text would otherwise wait for it. Its functions are safe from any thread.
    const std::jthread fontsFilled([] { QFontDatabase::families(); });
    QApplication::setApplicationName(QStringLiteral("Hostrune"));
    // Hiding in the tray and closing a message box must not end the program; only the main window does.
    QApplication::setQuitOnLastWindowClosed(false);
    // A signal, the session's end or the display going away ends the run the ordinary way, saving the hosts.
    auto* end = new ProgramEnd(application);

    useLanguage(chooseLanguage(readCommandLine(argc, argv).language));

    if (scriptedPrompts != nullptr) {
        setPrompts(scriptedPrompts);
    }

    static ConnectionSettings settings;
    attachSkin(application);

    const RemoteDbLocation location = locateRemoteDb();
    if (!acceptRemoteDbFiles(location)) {
        setPrompts(nullptr);
        return 1;
    }
    // The file is read and parsed on a thread of its own while the rest of the start runs.
    auto preread = std::make_shared<RemoteDbPreread>(location.loadPath, settings);
    const QString dbPath = location.savePath;
    const CommandLineRequest request = readCommandLine(argc, argv);
    const std::optional<QString> connectTo =
        request.kind == CommandLineRequest::Kind::Connect ? std::make_optional(request.address) : std::nullopt;
    const auto noSuchHost = [&] {
        printToTerminal(QCoreApplication::translate("StartProgram", "Remote.db中没有地址为 %1 的主机：%2\n")
                            .arg(*connectTo, QDir::toNativeSeparators(location.loadPath)),
                        true);
    };
    // Held until the end, past the save at exit.
    SingleInstance instance(dbPath);
    // With "--connect", a copy already running on the file is asked to connect instead; its answer is the exit code.
    int handedOver = -1;
    const auto handToRunningCopy = [&]() -> bool {
        if (!connectTo) {
            return false;
        }
        handedOver = answerConnectThroughRunningCopy(instance.askRunningCopyToConnect(*connectTo), noSuchHost, dbPath);
        return true;
    };
    if (!claimRemoteDb(instance, dbPath, handToRunningCopy)) {
        setPrompts(nullptr);
        return handedOver >= 0 ? handedOver : 0;
    }
    preread->fileClaimed();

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

    QPointer<MainWindow> window = loadMainWindow(settings, location, std::move(preread));
    int result = 0;
    if (window) {
        end->watchStore(window->store());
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
    // A window still alive here (a signal or the session ended the loop) goes now, which saves Remote.db while an
    // event loop still turns for it.
    if (window) {
        window->destroyWindow();
    }
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

} // namespace hostrune
