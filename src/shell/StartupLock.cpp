#include "shell/StartupLock.h"

#include "core/ConnectionSettings.h"
#include "ui/Prompts.h"

namespace hostrune {

// A reserved domain: nobody's real mailbox.
const QString kSupportAddress = QStringLiteral("support@hostrune.invalid");

QString recoveryText() {
    return QStringLiteral("如您忘记密码，请把程序配置文件Remote.db，发送邮件致:") + kSupportAddress +
           QStringLiteral("\r\nby_Tavrel");
}

bool checkStartupPassword(const ConnectionSettings& settings) {
    if (!isStartupLockOn(settings)) {
        return true;
    }
    // Cancelling leaves the entry empty, which opens a lock whose password is empty too.
    QString entry;
    prompts().inputBox(QStringLiteral("请输入启动密码"), QStringLiteral("请输入启动密码"), entry, true);
    if (entry == settings.startupPassword) {
        return true;
    }
    prompts().messageBox(QStringLiteral("密码错误"), Prompts::Buttons::Ok);
    return false;
}

void cancelStartupPassword(ConnectionSettings& settings) {
    if (isStartupLockOn(settings)) {
        setStartupLock(settings, false);
        prompts().messageBox(QStringLiteral("已经取消密码登录！程序重启后生效！"), Prompts::Buttons::Ok);
    } else {
        prompts().messageBox(QStringLiteral("您还没有设置过密码，不需要取消密码启动！"), Prompts::Buttons::Ok);
    }
}

void showRecoveryMessage() {
    prompts().messageBox(recoveryText(), Prompts::Buttons::Ok);
}

} // namespace hostrune
