#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace hostrune {

struct ConnectionSettings;

// "启动密码": sets the start-up password. The lock and the password change in memory only and reach
// Remote.db with the next save.
class PasswordWindow : public QDialog {
    Q_OBJECT
public:
    explicit PasswordWindow(ConnectionSettings& settings, QWidget* parent = nullptr);

    // Handler of the button "设置密码".
    void setPassword();

private:
    ConnectionSettings& m_settings;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_setButton = nullptr;
};

} // namespace hostrune
