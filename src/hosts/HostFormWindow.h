#pragma once

#include "hosts/HostCommands.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hostrune {

// Moves `window` so that it is centred over `mainWindow`, each half-difference truncated toward zero.
void centreOverMainWindow(QWidget* window, const QWidget* mainWindow);

// True when none of the three texts is empty or exactly one space (two spaces, or a space before a name, count).
bool hostFieldsComplete(const QString& address, const QString& userName, const QString& password);

// Shows the program's banner picture in `pictureBox`.
void showBanner(QLabel* pictureBox);

// Keeps typing in `edit` to `limit` characters while a longer text put there by the program is shown whole.
void limitTyping(QLineEdit* edit, int limit);
// Puts `text` into an edit box limited by limitTyping without cutting it.
void setWholeText(QLineEdit* edit, const QString& text);

// The form shared by the add and edit windows: 380 x 275 with its title bar, the banner, the address, user name and
// password boxes and the confirm button `按钮1`. Subclasses fill it and say what confirming does.
class HostFormWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFieldLimit = 30;

protected:
    HostFormWindow(const HostListContext& context, const QString& caption, const QPoint& bannerPos, int userNameTop);

    // Re-arms the monitor, then checks the boxes; true when they are complete, otherwise the user has been told.
    bool rearmAndCheck();
    virtual void confirm() = 0;

    HostListContext m_context;
    QLabel* m_banner = nullptr;
    QGroupBox* m_group = nullptr;
    QLineEdit* m_addressEdit = nullptr;
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_confirmButton = nullptr;
};

} // namespace hostrune
