#include "ui/WidgetPrompts.h"

#include "ui/DialogHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace hostrune {

namespace {

QWidget* dialogParent() {
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

} // namespace

int WidgetPrompts::messageBox(const QString& text, Buttons buttons) {
    QMessageBox box(dialogParent());
    box.setWindowTitle(QCoreApplication::translate("WidgetPrompts", "信息："));
    box.setText(displayText(text));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (buttons == Buttons::OkCancel) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? Ok : Cancel;
}

bool WidgetPrompts::inputBox(const QString& prompt, const QString& title, QString& text, bool password) {
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(text);
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumWidth(300);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    text = dialog.textValue();
    return true;
}

int WidgetPrompts::choiceBox(const QString& text, const QStringList& buttons) {
    QMessageBox box(dialogParent());
    box.setWindowTitle(QCoreApplication::translate("WidgetPrompts", "信息："));
    box.setText(displayText(text));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Warning);
    QList<QAbstractButton*> added;
    for (const QString& caption : buttons) {
        added.append(box.addButton(caption, QMessageBox::ActionRole));
    }
    if (!added.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(added.front()));
    }
    box.exec();
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

std::optional<QString> WidgetPrompts::saveFile(const QString& title, const QString& filter, const QString& path) {
    const QString chosen = QFileDialog::getSaveFileName(dialogParent(), title, path, filter);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<QString> WidgetPrompts::openFile(const QString& title, const QString& filter, const QString& folder) {
    const QString path = QFileDialog::getOpenFileName(dialogParent(), title, folder, filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

} // namespace hostrune
