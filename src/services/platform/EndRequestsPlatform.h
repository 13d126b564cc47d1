#pragma once

// The ordinary ends of the process that come from outside it, turned into a notice the GUI thread can wait on.
// Plain C++ types only, so the Windows file compiles without Qt.
//
// POSIX: SIGTERM, SIGHUP and SIGINT (a logout, a service stop, a closed terminal, Ctrl+C). The handler only writes
// one byte, the signal's number, into a socket pair; the other end is watched by the event loop.
// Windows: a console control handler (Ctrl+C, Ctrl+Break, the console window closed, logoff, shutdown) calls
// `notify` on the system's handler thread; for the last three it then waits, since the process is ended as soon as
// the handler returns.

namespace hostrune::platform {

// Starts watching. Returns the descriptor that becomes readable on an end (POSIX), or -1 when the ends arrive
// through `notify` instead (Windows) or the watch could not be set up.
int startEndRequests(void (*notify)(int kind));
// Puts the default handling back and closes the descriptor.
void stopEndRequests();
// Reads what is waiting on the descriptor; the number of the last signal, 0 when none was waiting.
int takeEndRequest(int fd);
// A short name for the notice: "SIGTERM", "CTRL_CLOSE_EVENT", ...
const char* endRequestName(int kind);

} // namespace hostrune::platform
