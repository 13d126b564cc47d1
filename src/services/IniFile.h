#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace hostrune {

// INI values in files of GB18030 text. Section and key names compare case-insensitively and blanks around
// keys and values do not count, as with the Windows profile functions; CR LF and LF line ends both read.

// The whole value, whatever its length; empty when the file, the section or the key is missing.
QString readIniValue(const QString& path, const QString& section, const QString& key);
// The same, from the file's bytes already in memory.
QString readIniValueFromBytes(QByteArrayView fileBytes, const QString& section, const QString& key);
// The value's bytes as they stand in `fileBytes` (a view into it, valid as long as it is), without decoding:
// for long ASCII values such as the stored configuration's hex text. Empty when missing.
QByteArrayView readIniValueBytes(QByteArrayView fileBytes, const QString& section, const QString& key);
// Sets the value, creating the file (or section, or key) when missing and keeping every other line as it
// was. Lines are written with CR LF, and the file is replaced atomically. False when nothing was written,
// also when an existing file cannot be read (it is never overwritten blindly).
bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value);
// The exact bytes of a file holding one section with one key: "[section]\r\nkey=value\r\n" in GB18030.
QByteArray buildSingleValueIni(const QString& section, const QString& key, const QString& value);

} // namespace hostrune
