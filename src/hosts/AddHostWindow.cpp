#include "hosts/AddHostWindow.h"

#include <QCoreApplication>

namespace hostrune {

AddHostWindow::AddHostWindow(QWidget* mainWindow, QTimer* monitorTimer)
    : HostFormWindow(mainWindow, monitorTimer, QCoreApplication::translate("AddHostWindow", "添加主机"), QPoint(2, 7),
                     152) {
    setObjectName(QStringLiteral("AddHostWindow"));
}

} // namespace hostrune
