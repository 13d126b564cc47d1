#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace hostrune {

// The encodings a text file written by another program is read in.
enum class TextEncoding { Gb18030, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Utf16Le, Utf16Be };

// A byte-order mark decides first. Without one, UTF-16 shows in its zero bytes (every ASCII character has one);
// otherwise lines that hold valid UTF-8 with non-ASCII characters make the text UTF-8 when they are the majority of
// such lines, and everything else is GBK/GB18030.
TextEncoding detectTextEncoding(QByteArrayView bytes);

// Strict UTF-8, as Qt's decoder reads it: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off
// sequence.
bool isValidUtf8(QByteArrayView bytes);

// The text of `bytes` in UTF-8 (strict, as above) or else in code page 936 (decodeCodePage936); nothing when any
// sequence is bad or cut off. A byte-order mark at the start is dropped.
std::optional<QString> decodeEightBitText(QByteArrayView bytes, bool utf8);

// Calls `fn` with each line of `text` (bytes or characters); CR LF, LF and CR each end a line. A last line without
// a break counts too.
template <typename View, typename Fn> void forEachLine(View text, Fn&& fn) {
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = text[i];
        if (c == u'\r' || c == u'\n') {
            fn(text.sliced(start, i - start));
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < size) {
        fn(text.sliced(start));
    }
}

} // namespace hostrune
