#pragma once

#include <QString>

namespace hostrune {

// Where Remote.db is read from and written to. The file that exists wins over the folder that is writable: a
// Remote.db beside the program in a read-only folder is still the user's list.
struct RemoteDbLocation {
    QString loadPath; // the file to read (it may not exist)
    QString savePath; // where saves go: the same file whenever it can be written
    // The file that holds the hosts cannot be written, so saves go to savePath instead; the user is told once,
    // at the start that first reads the file from loadPath.
    bool savedElsewhere = false;
};

// Where a new Remote.db is made when there is none yet.
enum class NewRemoteDbPlace {
    BesideProgram, // Windows: beside the program when that folder takes files, else the user's folder
    UserFolder,    // Linux and other POSIX systems: the user's configuration folder, which no rebuild or
                   // "rm -rf build" touches; beside the program only when the user folder takes no files
};
// The place this system uses.
NewRemoteDbPlace newRemoteDbPlace();

// Beside the program first, then the user's configuration folder:
// - a Remote.db beside the program that can be written is read and written there (portable use, a file
//   brought from Windows);
// - one that cannot be written is read (unless the user folder holds a newer copy, saved there earlier for this
//   reason) and saves go to the user folder;
// - otherwise a Remote.db in the user folder is read and written there (or, when it cannot be written, saved
//   beside the program if that folder is writable);
// - with no file at all, `newFile` decides.
RemoteDbLocation locateRemoteDbIn(const QString& programDir, const QString& configDir,
                                  NewRemoteDbPlace newFile = newRemoteDbPlace());
// The same for this program's folder and the user's configuration folder (created only when it is needed).
RemoteDbLocation locateRemoteDb();

// True when `path` can be replaced: the file (if any) is writable and its folder takes new files.
bool isRemoteDbWritable(const QString& path);

} // namespace hostrune
