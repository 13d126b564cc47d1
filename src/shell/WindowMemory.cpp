#include "shell/WindowMemory.h"

#include <QSettings>

namespace hostrune {

namespace {

// A title bar is about this high; this much of it must be on a screen to drag the window.
constexpr int kGripHeight = 24;
constexpr int kGripWidth = 100;

} // namespace

WindowMemory readWindowMemory(const QString& path, int sortableColumns) {
    const QSettings settings(path, QSettings::IniFormat);
    WindowMemory memory;
    bool ok[4] = {};
    const QRect geometry(settings.value(QStringLiteral("window/left")).toInt(&ok[0]),
                         settings.value(QStringLiteral("window/top")).toInt(&ok[1]),
                         settings.value(QStringLiteral("window/width")).toInt(&ok[2]),
                         settings.value(QStringLiteral("window/height")).toInt(&ok[3]));
    if (ok[0] && ok[1] && ok[2] && ok[3] && geometry.width() > 0 && geometry.height() > 0) {
        memory.normalGeometry = geometry;
    }
    memory.maximized = settings.value(QStringLiteral("window/maximized")).toString() == QLatin1String("true");

    bool columnOk = false;
    const int column = settings.value(QStringLiteral("list/sortColumn")).toInt(&columnOk);
    const QString order = settings.value(QStringLiteral("list/sortOrder")).toString();
    if (columnOk && column >= 0 && column < sortableColumns &&
        (order == QLatin1String("ascending") || order == QLatin1String("descending"))) {
        memory.sortColumn = column;
        memory.sortOrder = order == QLatin1String("ascending") ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    return memory;
}

bool writeWindowMemory(const QString& path, const WindowMemory& memory) {
    QSettings settings(path, QSettings::IniFormat);
    if (memory.normalGeometry.isValid()) {
        settings.setValue(QStringLiteral("window/left"), memory.normalGeometry.x());
        settings.setValue(QStringLiteral("window/top"), memory.normalGeometry.y());
        settings.setValue(QStringLiteral("window/width"), memory.normalGeometry.width());
        settings.setValue(QStringLiteral("window/height"), memory.normalGeometry.height());
    }
    settings.setValue(QStringLiteral("window/maximized"), memory.maximized ? "true" : "false");
    if (memory.sortColumn >= 0) {
        settings.setValue(QStringLiteral("list/sortColumn"), memory.sortColumn);
        settings.setValue(QStringLiteral("list/sortOrder"),
                          memory.sortOrder == Qt::AscendingOrder ? "ascending" : "descending");
    } else {
        settings.remove(QStringLiteral("list"));
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QRect fitToScreens(QRect geometry, QSize minimum, const QList<QRect>& screens, QPoint fallback) {
    geometry.setSize(geometry.size().expandedTo(minimum));
    const QRect* home = nullptr;
    for (const QRect& screen : screens) {
        const QRect grip = screen.intersected(QRect(geometry.topLeft(), QSize(geometry.width(), kGripHeight)));
        if (grip.width() >= qMin(kGripWidth, geometry.width()) && grip.height() >= kGripHeight / 2) {
            home = &screen;
            break;
        }
    }
    if (home == nullptr) {
        geometry.moveTopLeft(fallback);
        for (const QRect& screen : screens) {
            if (screen.contains(fallback)) {
                home = &screen;
                break;
            }
        }
    }
    if (home != nullptr) {
        geometry.setSize(geometry.size().boundedTo(home->size()).expandedTo(minimum));
    }
    return geometry;
}

} // namespace hostrune
