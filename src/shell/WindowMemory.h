#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>

namespace hostrune {

// What the main window remembers between runs in Hostrune.ini: its place and size when not maximised, whether it
// was maximised, and the column and order of the host list.
struct WindowMemory {
    QRect normalGeometry; // the window's inside, without the frame; invalid when nothing is remembered
    bool maximized = false;
    int sortColumn = -1; // -1: the order of loading and adding
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};

// Values that are missing or make no sense read as nothing remembered; `sortableColumns` is the number of columns
// the list may be sorted by.
WindowMemory readWindowMemory(const QString& path, int sortableColumns);
// False when the file could not be written.
bool writeWindowMemory(const QString& path, const WindowMemory& memory);

// The remembered place made to fit the screens of now: at least `minimum` and at most the screen it lands on, and
// moved to `fallback` when too little of its top edge would be on any screen to take hold of it (the screen it
// stood on may be gone).
QRect fitToScreens(QRect geometry, QSize minimum, const QList<QRect>& screens, QPoint fallback);

} // namespace hostrune
