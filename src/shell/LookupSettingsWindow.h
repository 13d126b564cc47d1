#pragma once

#include <QDialog>

class QLineEdit;

namespace hostrune {

// The window "查询服务设置": the two look-up services of Hostrune.ini (the domain look-up and the public-IP look-up),
// each "host" or "host:port", read when it opens and written by "保存". An empty box means no service: the domain
// look-up then asks the system's resolver, the public-IP look-up says that none is set.
class LookupSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit LookupSettingsWindow(QWidget* mainWindow);

private:
    void onSave();

    QLineEdit* m_domainEdit = nullptr;
    QLineEdit* m_publicIpEdit = nullptr;
};

} // namespace hostrune
