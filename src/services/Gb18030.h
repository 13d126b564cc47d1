#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace hostrune {

// Every byte edge of the program (stored file, connection file, import files, web pages) goes through
// this one codec. GB18030 is a superset of GBK, so GBK files read the same and every character a user
// can type survives a save.
struct DecodedText {
    QString text;
    bool ok = true;             // false when the bytes held an invalid or cut-off sequence
    qsizetype errorOffset = -1; // byte offset of the first bad sequence, -1 when ok
};

DecodedText decodeGb18030(QByteArrayView bytes);
// Text written by Windows programs in code page 936: GB18030, or where that refuses a byte that code page
// reads (0x80 is the euro sign there), the code page's own reading. Bad bytes become replacement characters,
// and the result is not ok, only when neither reading takes them.
DecodedText decodeCodePage936(QByteArrayView bytes);
QByteArray encodeGb18030(QStringView text);

} // namespace hostrune
