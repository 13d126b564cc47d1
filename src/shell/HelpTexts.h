#pragma once

#include <QString>

namespace hostrune {

// The texts of the menu "使用方法", shown as they stand.
extern const QString kHostHelpText;
extern const QString kImportHelpText;
extern const QString kAboutText;

// Handlers of the menu "使用方法": each shows its text in a message box.
void showHostHelp();
void showImportHelp();
void showAbout();

} // namespace hostrune
