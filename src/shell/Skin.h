#pragma once

class QApplication;
class QWidget;

namespace hostrune {

// The program's own flat style sheet, carried as a resource: attached once before the main window loads,
// adjusted at the start of the main window's and the parameters window's creation.
void attachSkin(QApplication& application);
void adjustSkinAero(QWidget* window);

} // namespace hostrune
