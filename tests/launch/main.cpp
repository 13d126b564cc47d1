#include "services/ProcessSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the program does: a size limit fails a write instead of ending the process.
    hostrune::prepareProcess();
    // The tests make keys, connection files and FreeRDP logs: keep them away from the user's own folders.
    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        return 1;
    }
    QDir(sandbox.path()).mkpath(QStringLiteral("config"));
    QDir(sandbox.path()).mkpath(QStringLiteral("tmp"));
    QDir(sandbox.path()).mkpath(QStringLiteral("state"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path() + QStringLiteral("/config")));
    qputenv("TMPDIR", QFile::encodeName(sandbox.path() + QStringLiteral("/tmp")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(sandbox.path() + QStringLiteral("/state")));
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
