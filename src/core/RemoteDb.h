#pragma once

#include "core/ConnectionSettings.h"
#include "core/HostEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hostrune {

class HostList;

struct RemoteDbLoadResult {
    enum class Status {
        Missing,    // no file, or a blank one: nothing loaded
        Loaded,     // hosts and settings taken from the file
        Unreadable, // the file holds something that does not decipher and parse; it was set aside
    };
    Status status = Status::Missing;
    int hostCount = 0;
    QString setAsidePath; // where an unreadable file now lives (empty when it could not be moved)
    // Unreadable because the document does not match the file's check value: damaged after it was written.
    bool damaged = false;
    // Set when the file was a link planted by another user: it is set aside unread, never followed.
    std::optional<uint> foreignLinkOwner;
};

struct RemoteDbSaveResult {
    bool ok = false;
    QString path;  // the file written (or attempted)
    QString error; // a short reason when !ok
};

// The same, from the whole file's bytes in memory; never touches the disk. An Unreadable result here
// has set nothing aside (the file loader does that).
RemoteDbLoadResult loadRemoteDbFromBytes(QByteArrayView fileBytes, HostList& model, ConnectionSettings& settings);
// The exact bytes a save writes: the two-line value file holding the enciphered document.
QByteArray remoteDbFileBytes(const HostList& model, const ConnectionSettings& settings);

// Appends the stored hosts to `model` (status column left empty) and overwrites the stored settings.
// A file that exists but cannot be read is renamed "Remote.db.unreadable-<yyyyMMdd-HHmmss>" first, so
// that the next save cannot overwrite the user's hosts with an empty list. A link owned by neither this user
// nor the administrator (someone else's, in a folder others may write) is treated the same way without being read.
RemoteDbLoadResult loadRemoteDb(const QString& path, HostList& model, ConnectionSettings& settings);
// True when something other than a regular file stands at `path`: a pipe, a device, a socket, a folder, or a link
// to one of them. Such a Remote.db is never opened (a pipe with no writer would hold the program for ever; the
// loader reads through a non-waiting open anyway) and the start refuses it. A link planted by another user does not
// count here: the loader sets it aside unread.
bool isRemoteDbNotAFile(const QString& path);
// Rewrites the file whole and atomically from the rows (columns 0, 1 and 3) and the saved settings. Unless the content
// is unchanged, the file it replaces is kept as "<path>.bak", the one before that as ".bak2" and the one before that
// as ".bak3" (owner-only; the oldest is dropped).
// A link of someone else's planted since the load is set aside first, so the save never writes through it.
RemoteDbSaveResult saveRemoteDb(const QString& path, const HostList& model, const ConnectionSettings& settings);

// The owner of `path` when it is a link that neither this user nor the administrator made. In a folder others can
// write, such a link would let them point the save at any file of this user's; it is never read or written through.
std::optional<uint> foreignLinkOwner(const QString& path);

// The backups a save keeps of `path`, newest first: "<path>.bak", ".bak2", ".bak3".
QStringList remoteDbBackupPaths(const QString& path);

} // namespace hostrune
