#include "hosts/AddHostWindow.h"

#include "core/HostListModel.h"

#include <QLineEdit>

namespace hostrune {

AddHostWindow::AddHostWindow(const HostListContext& context)
    : HostFormWindow(context, QStringLiteral("添加主机"), QPoint(2, 7), 152) {
    setObjectName(QStringLiteral("AddHostWindow"));
}

void AddHostWindow::confirm() {
    if (!rearmAndCheck()) {
        return;
    }
    if (m_context.model != nullptr) {
        const int row = m_context.model->appendRow();
        // Stored exactly as typed: no trimming, no test for a port. The status stays empty until the next pass.
        m_context.model->writeCell(row, HostListModel::AddressColumn, m_addressEdit->text());
        m_context.model->writeCell(row, HostListModel::UserNameColumn, m_userNameEdit->text());
        m_context.model->writeCell(row, HostListModel::PasswordColumn, m_passwordEdit->text());
    }
    accept();
}

} // namespace hostrune
