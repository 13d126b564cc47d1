#include "shell/StartupLock.h"

#include "core/ConnectionSettings.h"
#include "ui/Prompts.h"

namespace hostrune {

const QString kHostHelpText = QStringLiteral(
    "【主机管理使用方法】\r\n\r\n1.添加主机直接带上端口号如192.168.0.100:3389，不加端口号自动识别为3389\r\n"
    "2.鼠标左键双击需要远程的主机即可实现连接\r\n"
    "3.检测主机是否在线，默认为30秒检测一次，如添加导入修改主机则立即进行检测");

const QString kImportHelpText =
    QStringLiteral("【批量导入主机】\r\n格式必须为：IP/帐号/密码，如：\r\n\r\n192.168.0.100/administrator/480917\r\n"
                   "192.168.0.200:3389/administrator/907582\r\n\r\n端口号不写默认为3389");

const QString kAboutText = QStringLiteral("【关于本软件】\r\n\r\n1.采用RC4混合加密，保证数据的基础安全性\r\n"
                                          "2.本程序不操作注册表，不进行网络上传通讯，只调用系统自带mstsc可内网使用\r\n"
                                          "3.程序正常关闭才会写出Remote.db配置文件，请勿结束进程，以免数据不保存");

// Whoever can log in as this system user can read Remote.db anyway; the lock keeps others at the screen out, so
// the same user may turn it off from a terminal.
QString recoveryText() {
    return QStringLiteral("如您忘记启动密码：请先退出本程序，然后以同一系统用户在终端运行\r\n\r\n"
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

void showHostHelp() {
    prompts().messageBox(kHostHelpText, Prompts::Buttons::Ok);
}

void showImportHelp() {
    prompts().messageBox(kImportHelpText, Prompts::Buttons::Ok);
}

void showAbout() {
    prompts().messageBox(kAboutText, Prompts::Buttons::Ok);
}

} // namespace hostrune
