#pragma once

// Starting programs on POSIX systems (not compiled elsewhere).

#include <string>
#include <sys/resource.h>
#include <vector>

namespace hostrune::platform {

// True when `name` is an executable regular file in one of the folders of PATH (an empty entry is the
// current folder; without PATH the usual system folders).
bool findOnPath(const std::string& name);

// Starts `program` with `args` in a new session whose parent is gone at once, so no zombie is left and no
// terminal reaches it. True once exec succeeded; false with the reason otherwise.
// `keepOpen`, when not -1, is a descriptor the program inherits (every other one beyond the standard three is closed).
// The soft limit it had before the raise is what a started program gets.
bool startDetached(const std::string& program, const std::vector<std::string>& args, std::string& error,
                   int keepOpen = -1);

// Raises the soft open-file limit to the hard one (at most 2^20), for the connect engine's many sockets, and keeps
// the soft limit it replaced. Programs started from here get that one back: a client written for the usual 1,024
// may use select(), which breaks on descriptors past it, or close every possible descriptor at its start.
void raiseOpenFileLimit();
// The soft and hard limit before the last raise; false while no raise took place.
bool openFileLimitBeforeRaise(rlimit& limit);

} // namespace hostrune::platform
