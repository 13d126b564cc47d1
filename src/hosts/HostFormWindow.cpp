#include "hosts/HostFormWindow.h"

#include "hosts/HostFields.h"
#include "hosts/MonitorTimer.h"
#include "services/TextRules.h"
#include "ui/DialogHelpers.h"
#include "ui/Prompts.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace hostrune {

bool hostFieldsComplete(const QString& address, const QString& userName, const QString& password) {
    return !isBlankField(address) && !isBlankField(userName) && !isBlankField(password);
}

void limitTyping(QLineEdit* edit, int limit) {
    edit->setMaxLength(qMax(limit, int(edit->text().size())));
    // A longer text stays whole, and shortening it lowers the ceiling again until the limit is reached.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, limit](const QString& text) { edit->setMaxLength(qMax(limit, int(text.size()))); });
}

void setWholeText(QLineEdit* edit, const QString& text) {
    edit->setMaxLength(qMax(edit->maxLength(), int(text.size())));
    edit->setText(text);
}

HostFormWindow::HostFormWindow(QWidget* mainWindow, QTimer* monitorTimer, const QString& caption,
                               const QPoint& bannerPos, int userNameTop)
    : QDialog(mainWindow), m_monitorTimer(monitorTimer) {
    setWindowTitle(caption);
    // 275 high with its title bar, like the start-up password window: the client ends just below the group box
    // instead of leaving a blank strip under it.
    setFixedSize(380, 248);
    setModal(true);

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("图片框1"));
    m_banner->setGeometry(QRect(bannerPos, QSize(368, 88)));

    m_group = new QGroupBox(QCoreApplication::translate("HostFormWindow", "主机设置："), this);
    m_group->setObjectName(QStringLiteral("分组框1"));
    m_group->setGeometry(0, 104, 376, 136);

    auto* addressLabel = new QLabel(QCoreApplication::translate("HostFormWindow", "服务器IP："), m_group);
    addressLabel->setObjectName(QStringLiteral("透明标签1"));
    addressLabel->setGeometry(57, 24, 80, 24);

    m_addressEdit = new QLineEdit(m_group);
    m_addressEdit->setObjectName(QStringLiteral("编辑框1"));
    m_addressEdit->setGeometry(137, 24, 192, 24);
    limitTyping(m_addressEdit, kFieldLimit);

    m_confirmButton = new QPushButton(caption, m_group);
    m_confirmButton->setObjectName(QStringLiteral("按钮1"));
    m_confirmButton->setGeometry(136, 97, 80, 32);

    // The user name and password rows sit on the window itself, over the group box.
    auto* userNameLabel = new QLabel(QCoreApplication::translate("HostFormWindow", "用户名："), this);
    userNameLabel->setObjectName(QStringLiteral("透明标签2"));
    userNameLabel->setGeometry(56, 152, 80, 24);

    m_userNameEdit = new QLineEdit(this);
    m_userNameEdit->setObjectName(QStringLiteral("编辑框2"));
    m_userNameEdit->setGeometry(137, userNameTop, 192, 24);
    limitTyping(m_userNameEdit, kFieldLimit);

    auto* passwordLabel = new QLabel(QCoreApplication::translate("HostFormWindow", "密码："), this);
    passwordLabel->setObjectName(QStringLiteral("透明标签3"));
    passwordLabel->setGeometry(57, 177, 80, 24);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("编辑框3"));
    m_passwordEdit->setGeometry(137, 177, 192, 24);
    m_passwordEdit->setMaxLength(std::numeric_limits<int>::max());

    for (QWidget* w : {static_cast<QWidget*>(userNameLabel), static_cast<QWidget*>(m_userNameEdit),
                       static_cast<QWidget*>(passwordLabel), static_cast<QWidget*>(m_passwordEdit)}) {
        w->raise();
    }
    // Tab goes address, user name, password, then the button.
    setTabOrder(m_addressEdit, m_userNameEdit);
    setTabOrder(m_userNameEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_confirmButton);

    connect(m_confirmButton, &QPushButton::clicked, this, [this] { confirm(); });

    showBanner(m_banner);
    m_addressEdit->setFocus();
    centreOverMainWindow(this, mainWindow);
}

HostEntry HostFormWindow::entry() const {
    // Exactly as typed: no trimming, no test for a port.
    return HostEntry{m_addressEdit->text(), m_userNameEdit->text(), m_status, m_passwordEdit->text()};
}

void HostFormWindow::confirm() {
    // The monitor is re-armed before the check, so even a refused entry brings the next pass forward.
    rearmMonitor(m_monitorTimer);
    if (!hostFieldsComplete(m_addressEdit->text(), m_userNameEdit->text(), m_passwordEdit->text())) {
        prompts().messageBox(QCoreApplication::translate("HostFormWindow", "请把主机信息输入完整!"),
                             Prompts::Buttons::Ok);
        return;
    }
    // A line break or a zero character would end a line of the connection file and let the rest of the field
    // add settings of its own; pasted or loaded text can hold them even where typing cannot.
    const std::pair<QString, const QLineEdit*> fields[] = {
        {QCoreApplication::translate("HostFormWindow", "服务器IP"), m_addressEdit},
        {QCoreApplication::translate("HostFormWindow", "用户名"), m_userNameEdit},
        {QCoreApplication::translate("HostFormWindow", "密码"), m_passwordEdit},
    };
    for (const auto& [name, edit] : fields) {
        if (hasLineBreakOrZero(edit->text())) {
            prompts().messageBox(
                QCoreApplication::translate("HostFormWindow", "%1中含有换行符或空字符，请删除后再确认。").arg(name),
                Prompts::Buttons::Ok);
            return;
        }
    }
    // Pasted text, or a host loaded from an older file, can be far longer than any host needs.
    for (const auto& [name, edit] : {fields[0], fields[1]}) {
        if (edit->text().size() > kHostFieldMaxLength) {
            prompts().messageBox(
                QCoreApplication::translate("HostFormWindow", "%1超过%2个字符，请删除多余部分后再确认。")
                    .arg(name)
                    .arg(kHostFieldMaxLength),
                Prompts::Buttons::Ok);
            return;
        }
    }
    accept();
}

} // namespace hostrune
