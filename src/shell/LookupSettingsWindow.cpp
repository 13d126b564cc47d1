#include "shell/LookupSettingsWindow.h"

#include "nettools/IpLookups.h"
#include "shell/Skin.h"
#include "ui/DialogHelpers.h"
#include "ui/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hostrune {

namespace {

QLineEdit* addRow(QWidget* parent, const char* name, const QString& caption, int y) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(12, y, 120, 24);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(132, y, 236, 24);
    return edit;
}

// A service is a host name or address, optionally with ":" and a port: anything with a blank or a "/" is not one.
bool isServiceText(const QString& text) {
    for (const QChar c : text) {
        if (c.isSpace() || c == u'/' || c == u'\\' || c == u'?' || c == u'#' || c == u'@') {
            return false;
        }
    }
    return true;
}

} // namespace

LookupSettingsWindow::LookupSettingsWindow(QWidget* mainWindow) : QDialog(mainWindow) {
    adjustSkinAero(this);
    setObjectName(QStringLiteral("LookupSettingsWindow"));
    setWindowTitle(QCoreApplication::translate("LookupSettingsWindow", "查询服务设置"));
    setFixedSize(380, 176);
    setModal(true);

    const LookupHosts hosts = readLookupHosts();
    m_domainEdit =
        addRow(this, "域名查询服务_编辑框", QCoreApplication::translate("LookupSettingsWindow", "域名查询服务："), 12);
    m_domainEdit->setText(hosts.domainHost);
    m_publicIpEdit = addRow(this, "公网IP查询服务_编辑框",
                            QCoreApplication::translate("LookupSettingsWindow", "公网IP查询服务："), 44);
    m_publicIpEdit->setText(hosts.publicIpHost);
    auto* hint = new QLabel(QCoreApplication::translate("LookupSettingsWindow",
                                                        "填写服务的主机名，可带端口（如 ip.example.com:8080）。\n"
                                                        "域名查询留空时使用本机的域名解析；公网IP查询留空则不查询。"),
                            this);
    hint->setObjectName(QStringLiteral("说明_标签"));
    hint->setGeometry(12, 76, 356, 44);
    hint->setWordWrap(true);

    auto* save = new QPushButton(QCoreApplication::translate("LookupSettingsWindow", "保存"), this);
    save->setObjectName(QStringLiteral("保存_按钮"));
    save->setGeometry(200, 132, 80, 28);
    save->setDefault(true);
    auto* cancel = new QPushButton(QCoreApplication::translate("LookupSettingsWindow", "取消"), this);
    cancel->setObjectName(QStringLiteral("取消_按钮"));
    cancel->setGeometry(288, 132, 80, 28);
    connect(save, &QPushButton::clicked, this, &LookupSettingsWindow::onSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    centreOverMainWindow(this, mainWindow);
}

void LookupSettingsWindow::onSave() {
    const LookupHosts hosts{m_domainEdit->text().trimmed(), m_publicIpEdit->text().trimmed()};
    for (const QString& host : {hosts.domainHost, hosts.publicIpHost}) {
        if (!isServiceText(host)) {
            prompts().messageBox(
                QCoreApplication::translate("LookupSettingsWindow",
                                            "“%1”不是服务地址：只填主机名，可带“:端口”，不要空格或“/”。")
                    .arg(host),
                Prompts::Buttons::Ok);
            return;
        }
    }
    QString error;
    if (!writeLookupHosts(hosts, error)) {
        prompts().messageBox(QCoreApplication::translate("LookupSettingsWindow", "无法保存查询服务设置到“%1”：%2")
                                 .arg(QDir::toNativeSeparators(lookupSettingsPath()), error),
                             Prompts::Buttons::Ok);
        return;
    }
    accept();
}

} // namespace hostrune
