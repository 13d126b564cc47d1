#pragma once

#include <QString>

namespace hostrune {

// The full name a QLocalServer of this user's listens on for `name`: a path in a folder only this user can enter
// (the login's runtime folder, else a private folder of the user's in the temporary folder) on POSIX systems, the
// name itself (a named pipe) on Windows. Empty with a reason, in Chinese for the user, when that folder belongs to
// someone else or others can reach into it.
QString privateLocalServerName(const QString& name, QString& error);

// False with a reason when something other than this user's own socket stands at `serverName` (another user's
// socket, a link, a file); nothing there is fine. Looked at without following links.
bool isOwnSocketOrNothing(const QString& serverName, QString& error);

// False with a reason when the process at the other end of the connected local socket `descriptor` runs as
// another user or the system cannot say who it is.
bool peerIsThisUser(qintptr descriptor, QString& error);

} // namespace hostrune
