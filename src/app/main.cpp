#include "shell/CommandLine.h"
#include "shell/Language.h"
#include "shell/StartProgram.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // Answered before anything else starts where no window is needed: no display, no second-copy check.
    using Kind = hostrune::CommandLineRequest::Kind;
    const hostrune::CommandLineRequest request = hostrune::readCommandLine(argc, argv);
    switch (request.kind) {
    case Kind::Version:
        std::printf("hostrune %s\n", HOSTRUNE_VERSION);
        return 0;
    case Kind::Help:
        hostrune::printToTerminal(hostrune::commandLineHelp(), false);
        return 0;
    case Kind::Invalid: {
        // The reason is worded in the language of the run; read again once that language is in place.
        QCoreApplication application(argc, argv);
        hostrune::useLanguage(hostrune::chooseLanguage(request.language));
        hostrune::printToTerminal(hostrune::readCommandLine(argc, argv).error + QLatin1Char('\n'), true);
        return 2;
    }
    case Kind::ResetStartupPassword:
        return hostrune::resetStartupPassword(argc, argv);
    case Kind::Connect: // the window's start handles it
    case Kind::StartWindow:
        break;
    }
    return hostrune::startProgram(argc, argv);
}
