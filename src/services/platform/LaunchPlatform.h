#pragma once

// What differs between systems for a launch: data protection, the private folder for connection files and
// starting a program from a command line (Windows; POSIX starts are in PosixProcess.h). Plain C++ types only
// (paths and messages in UTF-8), so the Windows files compile without Qt; the Qt-typed adaptors live in the
// shared services files.

#include <string>
#include <vector>

namespace hostrune::platform {

using Bytes = std::vector<unsigned char>;

// Protects `data` for the current user. `keyFolder` is where a per-user key lives on systems without a
// user-bound protection service (created on first use); Windows ignores it. False with a reason on failure.
bool protectData(const Bytes& data, const std::string& keyFolder, Bytes& blob, std::string& error);
// The reverse of protectData; false when the blob was altered, cut or made with another key.
bool unprotectData(const Bytes& blob, const std::string& keyFolder, Bytes& data, std::string& error);

// The system's temporary folder for this user, ending in the system's separator; empty when the system
// names none.
std::string temporaryFolder();

// The folder connection files are written to, ending in a separator. `temporaryFolder` ends in one.
// On Windows the user's temporary folder itself; elsewhere a folder of the user's own (in the login's runtime
// folder, or else below the temporary folder, the same from run to run), made without following links and refused
// when another user owns it or can reach into it.
bool prepareConnectionFolder(const std::string& temporaryFolder, std::string& folder, std::string& error);
// At the end of the run: a folder prepareConnectionFolder made for this run alone goes, when it is empty.
void releaseConnectionFolder();
// Creates or empties `path` and writes `bytes`; readable by the owner only where the system has modes.
// Never follows a link at the last component.
bool writeOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& error);

// Windows: starts a program from `commandLine` taken as it stands, in a normal activated window, without
// waiting for it to end beyond at most 1000 ms for it to become ready for input. True once it runs; false with the
// system's reason.
bool startCommandLine(const std::string& commandLine, std::string& error);

} // namespace hostrune::platform
