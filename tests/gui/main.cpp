#include "services/ProcessSetup.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the program does: a size limit fails a write instead of ending the process.
    hostrune::prepareProcess();
    // The main window remembers its place in Hostrune.ini: never in the user's own folder. Each shell test gets a
    // folder of its own below this one.
    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        return 1;
    }
    QDir(sandbox.path()).mkpath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path() + QStringLiteral("/config")));
    QApplication application(argc, argv);
    // Hiding the main window in the tray must not end anything between tests.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
