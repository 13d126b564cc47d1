#include "shell/WindowMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hostrune {
namespace {

TEST(WindowMemory, FitsTheRememberedPlaceToTheScreensOfNow) {
    const QSize minimum(770, 597);
    const QPoint fallback(50, 50);
    const QRect left(0, 0, 1920, 1040);
    const QRect right(1920, 0, 1280, 984);
    const struct {
        const char* what;
        QRect remembered;
        QList<QRect> screens;
        QRect placed;
    } cases[] = {
        {"as remembered", {100, 80, 1000, 700}, {left}, {100, 80, 1000, 700}},
        {"on the second screen", {2000, 10, 900, 700}, {left, right}, {2000, 10, 900, 700}},
        {"partly off the left edge, its title bar still to hand", {-300, 20, 900, 700}, {left}, {-300, 20, 900, 700}},
        {"never below the default size", {100, 80, 300, 200}, {left}, {100, 80, 770, 597}},
        {"the second screen is gone", {2000, 10, 900, 700}, {left}, {50, 50, 900, 700}},
        {"its title bar above every screen", {100, -500, 900, 700}, {left}, {50, 50, 900, 700}},
        {"larger than the screen it is on", {0, 0, 2500, 1400}, {left}, {0, 0, 1920, 1040}},
        {"a screen smaller than the default size", {0, 0, 1000, 700}, {{0, 0, 640, 480}}, {0, 0, 770, 597}},
        {"no screen known", {3000, 3000, 900, 700}, {}, {50, 50, 900, 700}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitToScreens(c.remembered, minimum, c.screens, fallback), c.placed) << c.what;
    }
}

TEST(WindowMemory, WrittenValuesComeBackAndNonsenseReadsAsNothingRemembered) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Hostrune.ini"));
    WindowMemory written;
    written.normalGeometry = QRect(12, 34, 900, 700);
    written.maximized = true;
    written.sortColumn = 2;
    written.sortOrder = Qt::DescendingOrder;
    ASSERT_TRUE(writeWindowMemory(path, written));
    const WindowMemory read = readWindowMemory(path, 3);
    EXPECT_EQ(read.normalGeometry, written.normalGeometry);
    EXPECT_TRUE(read.maximized);
    EXPECT_EQ(read.sortColumn, 2);
    EXPECT_EQ(read.sortOrder, Qt::DescendingOrder);
    // The order of loading again: the column is dropped from the file.
    written.sortColumn = -1;
    ASSERT_TRUE(writeWindowMemory(path, written));
    EXPECT_EQ(readWindowMemory(path, 3).sortColumn, -1);

    const struct {
        const char* text;
        bool geometry;
        int sortColumn;
    } cases[] = {
        {"", false, -1},
        {"[window]\nleft=1\ntop=2\nwidth=800\nheight=600\n[list]\nsortColumn=1\nsortOrder=descending\n", true, 1},
        {"[window]\nleft=1\ntop=2\nwidth=800\n", false, -1},             // no height
        {"[window]\nleft=x\ntop=2\nwidth=800\nheight=600\n", false, -1}, // no number
        {"[window]\nleft=1\ntop=2\nwidth=0\nheight=600\n", false, -1},   // no width
        {"[window]\nleft=1\ntop=2\nwidth=-800\nheight=600\n", false, -1},
        {"[list]\nsortColumn=3\nsortOrder=ascending\n", false, -1}, // the hidden password column
        {"[list]\nsortColumn=-2\nsortOrder=ascending\n", false, -1},
        {"[list]\nsortColumn=0\nsortOrder=sideways\n", false, -1},
        {"[list]\nsortColumn=0\n", false, -1},
    };
    for (const auto& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        const WindowMemory memory = readWindowMemory(path, 3);
        EXPECT_EQ(memory.normalGeometry.isValid(), c.geometry) << c.text;
        EXPECT_EQ(memory.sortColumn, c.sortColumn) << c.text;
        EXPECT_FALSE(memory.maximized) << c.text;
    }
}

} // namespace
} // namespace hostrune
