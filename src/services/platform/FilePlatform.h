#pragma once

// Reading a file whole without ever waiting on something that is not a file, and the private place of this
// user's local servers. Plain C++ types only (paths and messages in UTF-8), so the Windows files compile
// without Qt.

#include <cstdint>
#include <string>

namespace hostrune::platform {

enum class FileRead {
    Read,     // the whole content is in `bytes`
    Missing,  // nothing by that name
    NotAFile, // a pipe, a device, a socket, a folder (or a link to one): never read
    Failed,   // a file that could not be opened or read
};
// Reads the whole regular file at `path`. The name is opened without waiting (a pipe with no writer would hold
// the caller for ever) and the opened object is looked at before a byte is read, so nothing put in the file's
// place between a check and the open can be read either.
FileRead readRegularFile(const std::string& path, std::string& bytes);

// The folder this user's local servers (the single-copy socket) live in, without a trailing separator:
// POSIX: "hostrune" in the login's runtime folder ($XDG_RUNTIME_DIR) when that is a folder of this user's that no
//        one else can enter, else "hostrune-<uid>" in `temporaryFolder`; made with mode 0700 and checked without
//        following links. False with a reason (in Chinese, for the user) when what is there belongs to someone
//        else or others can reach into it.
// Windows: empty and true; a server is a named pipe, named without a folder.
bool localServerFolder(const std::string& temporaryFolder, std::string& folder, std::string& error);

// What stands at `path`, looked at without following a link: nothing, or a socket of this user's (true); anything
// else (another user's socket, a link, a file) is false with a reason. Windows: always true.
bool isOwnSocketOrNothing(const std::string& path, std::string& error);

enum class Peer {
    ThisUser,  // the process at the other end runs as this user
    OtherUser, // it runs as someone else: `uid` says who
    Unknown,   // the system could not tell
};
// Who is at the other end of the connected local socket `descriptor` (SO_PEERCRED on Linux, getpeereid on the
// BSDs). Windows: ThisUser (a named pipe made with QLocalServer's user access option admits this user only).
Peer localPeer(std::intptr_t descriptor, long long& uid);

} // namespace hostrune::platform
