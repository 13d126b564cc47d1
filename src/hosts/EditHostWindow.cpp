#include "hosts/EditHostWindow.h"

#include "core/HostListModel.h"

#include <QLineEdit>

namespace hostrune {

EditHostWindow::EditHostWindow(const HostListContext& context)
    : HostFormWindow(context, QStringLiteral("修改主机"), QPoint(3, 8), 153) {
    setObjectName(QStringLiteral("EditHostWindow"));
    if (m_context.model != nullptr) {
        const int row = selectedRow(m_context.list);
        // An imported address may be longer than the typing limit; it is shown whole.
        setWholeText(m_addressEdit, m_context.model->readCell(row, HostListModel::AddressColumn));
        setWholeText(m_userNameEdit, m_context.model->readCell(row, HostListModel::UserNameColumn));
        m_passwordEdit->setText(m_context.model->readCell(row, HostListModel::PasswordColumn));
    }
}

void EditHostWindow::confirm() {
    if (!rearmAndCheck()) {
        return;
    }
    if (m_context.model != nullptr) {
        // The status column keeps its last result until the next pass.
        m_context.model->writeCell(selectedRow(m_context.list), HostListModel::AddressColumn, m_addressEdit->text());
        m_context.model->writeCell(selectedRow(m_context.list), HostListModel::UserNameColumn, m_userNameEdit->text());
        m_context.model->writeCell(selectedRow(m_context.list), HostListModel::PasswordColumn, m_passwordEdit->text());
    }
    accept();
}

} // namespace hostrune
