#include "shell/PasswordWindow.h"

#include "core/ConnectionSettings.h"
#include "ui/DialogHelpers.h"
#include "ui/Prompts.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hostrune {

PasswordWindow::PasswordWindow(ConnectionSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("启动密码"));
    setWindowTitle(QCoreApplication::translate("PasswordWindow", "启动密码"));
    // 275 high with its title bar; the client ends just below the group box.
    setFixedSize(380, 248);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setGeometry(3, 6, 368, 88);
    showBanner(picture);

    auto* group = new QGroupBox(QCoreApplication::translate("PasswordWindow", "设置程序启动密码："), this);
    group->setObjectName(QStringLiteral("分组框1"));
    group->setGeometry(0, 104, 376, 136);

    auto* label = new QLabel(QCoreApplication::translate("PasswordWindow", "启动密码："), group);
    label->setObjectName(QStringLiteral("透明标签1"));
    label->setGeometry(57, 36, 80, 24);

    m_passwordEdit = new QLineEdit(group);
    m_passwordEdit->setObjectName(QStringLiteral("编辑框1"));
    m_passwordEdit->setGeometry(137, 37, 192, 24);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setMaxLength(kTypedTextLimit);

    m_setButton = new QPushButton(QCoreApplication::translate("PasswordWindow", "设置密码"), group);
    m_setButton->setObjectName(QStringLiteral("按钮1"));
    m_setButton->setGeometry(140, 73, 80, 32);
    m_setButton->setDefault(true);
    connect(m_setButton, &QPushButton::clicked, this, &PasswordWindow::setPassword);

    m_passwordEdit->setFocus();
}

void PasswordWindow::setPassword() {
    setStartupLock(m_settings, true);
    m_settings.startupPassword = m_passwordEdit->text();
    prompts().messageBox(QCoreApplication::translate("PasswordWindow", "密码已经设置成功！程序重启后生效！"),
                         Prompts::Buttons::Ok);
    accept();
}

} // namespace hostrune
