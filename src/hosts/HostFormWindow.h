#pragma once

#include "core/HostEntry.h"
#include "ui/DialogHelpers.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace hostrune {

// True when none of the three texts is empty or exactly one space (two spaces, or a space before a name, count).
bool hostFieldsComplete(const QString& address, const QString& userName, const QString& password);

// Keeps typing in `edit` to `limit` characters while a longer text put there by the program is shown whole.
void limitTyping(QLineEdit* edit, int limit);
// Puts `text` into an edit box limited by limitTyping without cutting it.
void setWholeText(QLineEdit* edit, const QString& text);

// The form shared by the add and edit windows: 380 x 275 with its title bar, the banner, the address, user name and
// password boxes and the confirm button `按钮1`. Confirming re-arms the monitor timer and, when the boxes are
// complete, accepts the dialog; the caller then takes entry() and stores it.
class HostFormWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFieldLimit = kTypedTextLimit;

    // The typed address, user name and password, with the status of the entry the window was opened on.
    HostEntry entry() const;

protected:
    HostFormWindow(QWidget* mainWindow, QTimer* monitorTimer, const QString& caption, const QPoint& bannerPos,
                   int userNameTop);

    // Re-arms the monitor, then checks the boxes; accepts when they are complete, otherwise tells the user.
    void confirm();

    QTimer* m_monitorTimer = nullptr;
    HostStatus m_status = HostStatus::Unchecked;
    QLabel* m_banner = nullptr;
    QGroupBox* m_group = nullptr;
    QLineEdit* m_addressEdit = nullptr;
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_confirmButton = nullptr;
};

} // namespace hostrune
