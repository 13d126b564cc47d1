#include "shell/StartProgram.h"

#include <cstdio>
#include <cstring>

namespace {

// Answered before anything else starts: no display, no Remote.db, no second-copy check.
bool answerCommandLine(int argc, char** argv, int& exitCode) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("hostrune %s\n", HOSTRUNE_VERSION);
            exitCode = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: hostrune [--help | --version]\n"
                        "Keeps many Windows servers in one list and connects to them over Remote Desktop.\n"
                        "\n"
                        "  --help     print this text and exit\n"
                        "  --version  print the version and exit\n"
                        "\n"
                        "Qt's own options (such as -platform NAME) are passed on to Qt.\n");
            exitCode = 0;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    if (answerCommandLine(argc, argv, exitCode)) {
        return exitCode;
    }
    return hostrune::startProgram(argc, argv);
}
