#include "services/ProcessSetup.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the program does: a size limit fails a write instead of ending the process.
    hostrune::prepareProcess();
    QApplication app(argc, argv); // the built-in prompts are real dialogs
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
