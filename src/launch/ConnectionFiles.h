#pragma once

#include <QString>

namespace hostrune {

// The connection files of this run, so that none outlives it: each holds an address, a user name and a protected
// password. The bridge removes a file as soon as it has read it; what is left (a client that did not start, or the
// Windows client, which reads the file in its own time) goes when the run ends.

// Remembers a file this run wrote.
void noteConnectionFile(const QString& path);
// Removes every file this run wrote that is still there, and a folder made for this run alone once it is empty.
// The number of files removed.
int removeConnectionFilesLeft();

} // namespace hostrune
