#pragma once

#include <QString>

namespace hostrune {

// The texts of the menu "使用方法", shown as they stand (in the language of the run).
QString hostHelpText();
QString importHelpText();
QString aboutText();

// Handlers of the menu "使用方法": each shows its text in a message box.
void showHostHelp();
void showImportHelp();
void showAbout();

} // namespace hostrune
