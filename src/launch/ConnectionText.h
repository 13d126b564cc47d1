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

// The template filled from `settings` (its launch target included). No value is checked or escaped.
QString buildConnectionText(const ConnectionSettings& settings);

} // namespace hostrune
