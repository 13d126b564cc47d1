#pragma once

#include "core/HostEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace hostrune {

enum class ImportEncoding { Gb18030, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom };

// The text of an import file. A byte-order mark decides first; without one, bytes that are valid UTF-8 and hold at
// least one non-ASCII character are UTF-8; everything else is GBK/GB18030. The text ends at the first zero character.
struct ImportText {
    QString text;
    ImportEncoding encoding = ImportEncoding::Gb18030;
    bool ok = true;          // false when the bytes do not form text in the chosen encoding
    qsizetype errorLine = 0; // 1-based line of the first bad bytes (counted by line feeds), 0 when ok
};

ImportText decodeImportBytes(const QByteArray& bytes);

// One host per line (CR LF or LF), fields address/user name/password; lines with fewer than three pieces are
// skipped, pieces after the third are ignored, nothing is trimmed.
// Every entry has the status "检测中".
QList<HostEntry> parseImportText(const QString& text);

struct ImportResult {
    QList<HostEntry> entries;
    ImportText decoded;
};

// Bytes of an import file to host entries (nothing when the bytes are not text).
ImportResult parseImportFile(const QByteArray& bytes);

} // namespace hostrune
