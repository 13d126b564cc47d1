#pragma once

#include "core/ConnectionSettings.h"

#include <QString>
#include <array>
#include <utility>

namespace hostrune {

using ReplacePair = std::pair<QString, QString>; // text to find, replacement

// Replaces every occurrence of each find text by its replacement, pair after pair on the result of the
// previous one. ASCII letters match without regard to case, everything else exactly; a match starts only
// at a character boundary, a replacement is never scanned again by its own pair, and an empty find text
// does nothing.
QString replacePairs(const QString& text, const std::array<ReplacePair, 5>& pairs);

// The 38-line connection file template, lines joined by "\r\n", no line break at the end.
const QString& connectionTemplate();

// Where one launch connects: the host and port of its address, the user name and the protected password as hex
// text. The launch's own values; the settings record never holds them.
struct LaunchTarget {
    QString address;
    QString port;
    QString userName;
    QString passwordBlob;
};

// The template filled from the saved `settings` and the launch `target`. No value is checked or escaped.
QString buildConnectionText(const ConnectionSettings& settings, const LaunchTarget& target);

} // namespace hostrune
