#include "shell/HelpTexts.h"

#include "ui/Prompts.h"

#include <QCoreApplication>

namespace hostrune {

QString hostHelpText() {
    return QCoreApplication::translate(
        "HelpTexts",
        "【主机管理使用方法】\r\n\r\n1.添加主机直接带上端口号如192.168.0.100:3389，不加端口号自动识别为3389\r\n"
        "2.鼠标左键双击需要远程的主机即可实现连接\r\n"
        "3.检测主机是否在线，默认为30秒检测一次，如添加导入修改主机则立即进行检测");
}

QString importHelpText() {
    return QCoreApplication::translate(
        "HelpTexts", "【批量导入主机】\r\n格式必须为：IP/帐号/密码，如：\r\n\r\n192.168.0.100/administrator/480917\r\n"
                     "192.168.0.200:3389/administrator/907582\r\n\r\n端口号不写默认为3389");
}

QString aboutText() {
    return QCoreApplication::translate("HelpTexts",
                                       "【关于本软件】\r\n\r\n1.采用RC4混合加密，保证数据的基础安全性\r\n"
                                       "2.本程序不操作注册表，不进行网络上传通讯，只调用系统自带mstsc可内网使用\r\n"
                                       "3.程序正常关闭才会写出Remote.db配置文件，请勿结束进程，以免数据不保存");
}

void showHostHelp() {
    prompts().messageBox(hostHelpText(), Prompts::Buttons::Ok);
}

void showImportHelp() {
    prompts().messageBox(importHelpText(), Prompts::Buttons::Ok);
}

void showAbout() {
    prompts().messageBox(aboutText(), Prompts::Buttons::Ok);
}

} // namespace hostrune
