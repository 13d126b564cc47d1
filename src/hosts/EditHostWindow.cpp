#include "hosts/EditHostWindow.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace hostrune {

EditHostWindow::EditHostWindow(QWidget* mainWindow, QTimer* monitorTimer, const HostEntry& host)
    : HostFormWindow(mainWindow, monitorTimer, QCoreApplication::translate("EditHostWindow", "修改主机"), QPoint(3, 8),
                     153) {
    setObjectName(QStringLiteral("EditHostWindow"));
    // An imported address may be longer than the typing limit; it is shown whole.
    setWholeText(m_addressEdit, host.address);
    setWholeText(m_userNameEdit, host.userName);
    m_passwordEdit->setText(host.password);
    m_status = host.status;
}

} // namespace hostrune
