#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace hostrune {

// The stored file's form: a value file whose value "主机参数" is the document, enciphered with the program's fixed
// key and written as hex, and whose second value "校验" is the SHA-256 of the document (lower-case hex). A flipped
// bit in the enciphered text flips the same bit of the document, which may still read as hosts; the check value
// tells such a file from a sound one. Files without it (older ones, ones written elsewhere) are read as before.

// The whole file's bytes around `document`.
QByteArray remoteDbFileForm(QByteArrayView document);
// The check value of a document.
QByteArray remoteDbCheckValue(QByteArrayView document);

// What a file's bytes hold.
struct RemoteDbFileContent {
    // Damaged: the document does not match the file's check value.
    enum class Kind { Blank, Document, Broken, Damaged };
    Kind kind = Kind::Blank;
    QByteArray document; // the deciphered document, for Kind::Document
};
RemoteDbFileContent readRemoteDbFileForm(QByteArrayView fileBytes);

} // namespace hostrune
