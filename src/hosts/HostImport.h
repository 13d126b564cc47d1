#pragma once

#include "core/HostEntry.h"
#include "core/HostList.h"
#include "hosts/HostFields.h"
#include "services/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace hostrune {

// Files larger than this are refused: no host list comes near it, and everything read is held in memory.
constexpr qint64 kImportSizeLimit = qint64(64) * 1024 * 1024;

// One host line: fields address/user name/password; a line with fewer than three pieces (a last empty piece does
// not count) gives nothing, pieces after the third are ignored, nothing is trimmed. The host waits for its first check.
std::optional<HostEntry> parseImportLine(QStringView line);
// Lines end in CR LF, LF or CR alone (a field cannot hold a line break).
QList<HostEntry> parseImportText(QStringView text);

struct ImportResult {
    QList<HostEntry> entries;
    TextEncoding encoding = TextEncoding::Gb18030; // detectTextEncoding
    // 1-based numbers of the lines whose bytes are not text in the file's encoding or hold a zero; they were skipped.
    QList<qsizetype> skippedLines;
    // 1-based numbers of the host lines whose address or user name is longer than kHostFieldMaxLength; skipped.
    QList<qsizetype> tooLongLines;
    // 1-based numbers of the lines that read but hold no host (fewer than three fields); empty lines do not count.
    QList<qsizetype> incompleteLines;
    bool cancelled = false;
};

// Told how many of the file's bytes are done, now and then; returning false stops the work (cancelled).
using ImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Bytes of an import file to host entries. Every line that reads gives its host, and the lines that do not (bytes
// that are no text in the file's encoding, a zero character) are named instead of refusing the whole file.
ImportResult parseImportFile(QByteArrayView bytes, const ImportProgress& progress = {});

// How many of `imported` are a host already there when it is added: one of `existing`, or one imported before it.
// The same host is the same target (findHostByAddress's rule) with the same user name, letters in either case.
int countSameHosts(const HostList& existing, const QList<HostEntry>& imported);

struct ImportFile {
    enum class Status { Read, NotAFile, TooLarge, Unreadable };
    Status status = Status::Unreadable;
    QByteArray bytes;
};

// The bytes of an import file. Only a regular file is opened (a pipe would wait for a writer for ever and a
// device never ends), and only up to kImportSizeLimit.
ImportFile readImportFile(const QString& path);

} // namespace hostrune
