#include "shell/CommandLine.h"

#include "core/ConnectionSettings.h"
#include "core/HostList.h"
#include "core/RemoteDb.h"
#include "core/RemoteDbLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <cstdio>
#include <cstring>

namespace hostrune {

CommandLineRequest readCommandLine(int argc, const char* const* argv) {
    CommandLineRequest request;
    QString mistake; // the first one, told after all arguments are read
    const auto noteMistake = [&mistake](const QString& text) {
        if (mistake.isEmpty()) {
            mistake = text;
        }
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--version") == 0) {
            return {CommandLineRequest::Kind::Version, {}, {}};
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            return {CommandLineRequest::Kind::Help, {}, {}};
        }
        if (std::strcmp(arg, "--reset-startup-password") == 0) {
            request.kind = CommandLineRequest::Kind::ResetStartupPassword;
        } else if (std::strcmp(arg, "--connect") == 0 || std::strncmp(arg, "--connect=", 10) == 0) {
            const char* value = arg[9] == '=' ? arg + 10 : (i + 1 < argc ? argv[++i] : nullptr);
            if (!value || !*value) {
                noteMistake(QCoreApplication::translate(
                    "CommandLine", "--connect 后面要写主机的地址，例如：hostrune --connect 127.0.0.1:3389"));
                continue;
            }
            request.kind = CommandLineRequest::Kind::Connect;
            request.address = QString::fromLocal8Bit(value);
        } else if (std::strcmp(arg, "--lang") == 0 || std::strncmp(arg, "--lang=", 7) == 0) {
            const char* value = arg[6] == '=' ? arg + 7 : (i + 1 < argc ? argv[++i] : nullptr);
            request.language = languageFromName(QString::fromLocal8Bit(value ? value : ""));
            if (!request.language) {
                noteMistake(QCoreApplication::translate("CommandLine", "--lang 后面要写 zh（中文）或 en（英文）"));
            }
        }
    }
    // Told in the language asked for, wherever --lang stands.
    if (!mistake.isEmpty()) {
        request.kind = CommandLineRequest::Kind::Invalid;
        request.error = mistake;
    }
    return request;
}

QString commandLineHelp() {
    return QStringLiteral(
        "Usage: hostrune [--lang zh|en] [--help | --version | --where | --connect ADDRESS | --reset-startup-password]\n"
        "Keeps many Windows servers in one list and connects to them over Remote Desktop.\n"
        "\n"
        "  --help                    print this text and exit\n"
        "  --version                 print the version and exit\n"
        "  --where                   print where the hosts are kept (the file read, then the file saved to)\n"
        "  --connect ADDRESS         connect to the stored host with this address (host or host:port),\n"
        "                            through the copy of the program already running when there is one\n"
        "  --reset-startup-password  turn the start-up password off after a question in the terminal;\n"
        "                            hosts and settings stay as they are\n"
        "  --lang zh|en              Chinese or English texts for this run, whatever the system's language\n"
        "                            and the \"language\" setting in Hostrune.ini\n"
        "\n"
        "Qt's own options (such as -platform NAME) are passed on to Qt.\n");
}

void printToTerminal(const QString& text, bool error) {
    FILE* stream = error ? stderr : stdout;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int resetStartupPassword(int argc, char** argv) {
    // Only for the program's folder; nothing here draws a window.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Hostrune"));
    useLanguage(chooseLanguage(readCommandLine(argc, argv).language));
    const RemoteDbLocation location = locateRemoteDb();
    const QString shownPath = QDir::toNativeSeparators(location.loadPath);

    // The copy that runs on the file would write its own lock back when it saves.
    QLockFile lock(location.savePath + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
        printToTerminal(QCoreApplication::translate(
                            "CommandLine",
                            "Hostrune正在运行，它正在使用：%1\n请先退出程序（托盘菜单“退出程序”），再重置启动密码。\n")
                            .arg(shownPath),
                        true);
        return 1;
    }

    HostList hosts;
    ConnectionSettings settings;
    applySettingsDefaults(settings);
    const RemoteDbLoadResult loaded = loadRemoteDb(location.loadPath, hosts, settings);
    if (loaded.status == RemoteDbLoadResult::Status::Unreadable) {
        printToTerminal(
            QCoreApplication::translate("CommandLine", "配置文件Remote.db无法读取，未做任何修改：%1\n").arg(shownPath) +
                (loaded.setAsidePath.isEmpty() ? QString()
                                               : QCoreApplication::translate("CommandLine", "它已另存为：%1\n")
                                                     .arg(QDir::toNativeSeparators(loaded.setAsidePath))),
            true);
        return 1;
    }
    if (!isStartupLockOn(settings)) {
        printToTerminal(QCoreApplication::translate("CommandLine", "启动密码没有开启，不需要重置：%1\n").arg(shownPath),
                        false);
        return 0;
    }

    printToTerminal(QCoreApplication::translate(
                        "CommandLine", "将取消 %1 的启动密码，主机和其他设置保持不变。\n确定取消启动密码吗？[y/N] ")
                        .arg(shownPath),
                    false);
    char answer[64] = {};
    const bool read = std::fgets(answer, sizeof answer, stdin) != nullptr;
    const QByteArray word = QByteArray(answer).trimmed().toLower();
    if (!read || (word != "y" && word != "yes")) {
        printToTerminal(QCoreApplication::translate("CommandLine", "%1未做任何修改。\n")
                            .arg(read ? QString() : QStringLiteral("\n")),
                        false);
        return 1;
    }

    setStartupLock(settings, false);
    const RemoteDbSaveResult saved = saveRemoteDb(location.savePath, hosts, settings);
    if (!saved.ok) {
        printToTerminal(QCoreApplication::translate("CommandLine", "保存失败：%1\n%2\n")
                            .arg(saved.error, QDir::toNativeSeparators(saved.path)),
                        true);
        return 1;
    }
    printToTerminal(QCoreApplication::translate("CommandLine", "启动密码已取消，下次启动Hostrune不再询问密码。\n"),
                    false);
    return 0;
}

} // namespace hostrune
