#include "shell/StartupLock.h"

#include "core/ConnectionSettings.h"
#include "ui/Prompts.h"

#include <QCoreApplication>

namespace hostrune {

// Whoever can log in as this system user can read Remote.db anyway; the lock keeps others at the screen out, so
// the same user may turn it off from a terminal.
QString recoveryText() {
    return QCoreApplication::translate(
        "StartupLock", "如您忘记启动密码：请先退出本程序，然后以同一系统用户在终端运行\r\n\r\n"
                       "hostrune --reset-startup-password\r\n\r\n"
                       "按提示输入 y 确认后即取消启动密码，主机和其他设置保持不变，再次启动程序即可进入。"
                       "\r\nby_Tavrel");
}

bool checkStartupPassword(const ConnectionSettings& settings) {
    if (!isStartupLockOn(settings)) {
        return true;
    }
    // Cancelling leaves the entry empty, which opens a lock whose password is empty too.
    QString entry;
    prompts().inputBox(QCoreApplication::translate("StartupLock", "请输入启动密码"),
                       QCoreApplication::translate("StartupLock", "请输入启动密码"), entry, true);
    if (entry == settings.startupPassword) {
        return true;
    }
    prompts().messageBox(QCoreApplication::translate("StartupLock", "密码错误"), Prompts::Buttons::Ok);
    return false;
}

void cancelStartupPassword(ConnectionSettings& settings) {
    if (isStartupLockOn(settings)) {
        setStartupLock(settings, false);
        prompts().messageBox(QCoreApplication::translate("StartupLock", "已经取消密码登录！程序重启后生效！"),
                             Prompts::Buttons::Ok);
    } else {
        prompts().messageBox(QCoreApplication::translate("StartupLock", "您还没有设置过密码，不需要取消密码启动！"),
                             Prompts::Buttons::Ok);
    }
}

void showRecoveryMessage() {
    prompts().messageBox(recoveryText(), Prompts::Buttons::Ok);
}

} // namespace hostrune
