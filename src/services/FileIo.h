#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace hostrune {

// The file's bytes; nothing when it cannot be read (missing, no permission) or is not a regular file (a folder, a
// pipe, a device): those are never opened in a way that could wait, so a pipe named like a file cannot hang the caller.
std::optional<QByteArray> readWholeFile(const QString& path);
// Creates the file or empties and rewrites it in place. True when every byte was written.
bool writeWholeFile(const QString& path, QByteArrayView bytes);
enum class FileAccess {
    Default,   // the system's default mode for a new file; a replaced file keeps its mode
    OwnerOnly, // read and write for the owner only, already while the new content is being written
};
// Writes the new content to a file beside `path` and then puts it in place, so a failed or interrupted
// write leaves the previous file whole. True when the new content is in place.
// `beforeReplace`, when given, runs once the new content is written in full, just before it replaces the old file
// (for keeping a copy of the old file only when the replacement is sure to be whole).
bool writeFileAtomic(const QString& path, QByteArrayView bytes, FileAccess access = FileAccess::Default,
                     const std::function<void()>& beforeReplace = {});
// True when the file is gone afterwards; a missing file is no error.
bool deleteFile(const QString& path);
// Read and write for the owner only (files holding secrets). Best effort where the system has no such bits.
bool setOwnerOnlyPermissions(const QString& path);

} // namespace hostrune
