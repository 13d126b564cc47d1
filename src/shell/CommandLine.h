#pragma once

#include "shell/Language.h"

#include <QString>
#include <optional>

namespace hostrune {

// What the command line asks for. Options the program does not know (Qt's own, such as -platform NAME) are left
// to Qt.
struct CommandLineRequest {
    enum class Kind { StartWindow, Help, Version, Connect, ResetStartupPassword, Invalid };
    Kind kind = Kind::StartWindow;
    QString address; // Connect: the stored host's address
    QString error;   // Invalid: what is wrong, for the terminal
    std::optional<Language> language; // --lang zh|en, beside any of the others
};
CommandLineRequest readCommandLine(int argc, const char* const* argv);

// The text of --help.
QString commandLineHelp();

// "hostrune --reset-startup-password": turns the start-up lock of this user's Remote.db off after a yes on
// standard input, keeping hosts, settings and the password itself. Refused while a copy of the program runs on
// the file (its save at exit would put the lock back). Returns the exit code.
int resetStartupPassword(int argc, char** argv);

// Text for the terminal, in the encoding the terminal reads.
void printToTerminal(const QString& text, bool error);

} // namespace hostrune
