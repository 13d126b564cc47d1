#include "ui/DialogHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace hostrune {

void centreOverMainWindow(QWidget* window, const QWidget* mainWindow) {
    if (window == nullptr || mainWindow == nullptr) {
        return;
    }
    const QRect main = mainWindow->frameGeometry();
    // Integer division truncates toward zero, also when the window is larger than the main window.
    window->move(main.left() + (main.width() - window->width()) / 2,
                 main.top() + (main.height() - window->height()) / 2);
}

QString displayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void showBanner(QLabel* pictureBox) {
    // The picture carries a tagline, so each language names its own.
    const QPixmap banner(QCoreApplication::translate("DialogHelpers", ":/hostrune/banner.png"));
    if (banner.isNull()) {
        return;
    }
    // Filled to the box's width and cut to its height around the middle, so the picture never looks squeezed.
    const QSize box = pictureBox->size();
    const QPixmap scaled = banner.scaledToWidth(box.width(), Qt::SmoothTransformation);
    const int top = qMax(0, (scaled.height() - box.height()) / 2);
    pictureBox->setPixmap(scaled.copy(0, top, box.width(), qMin(box.height(), scaled.height())));
    pictureBox->setAlignment(Qt::AlignCenter);
}

} // namespace hostrune
