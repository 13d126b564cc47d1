#pragma once

#include <QString>

class QDateTime;

namespace hostrune {

// The clock label's text: "2015年3月7日" followed directly by the time, shortened from the right: seconds
// only when not 0, minutes when they or the seconds are not 0, the hour when anything of the time is not 0.
// No leading zeros anywhere.
QString clockText(const QDateTime& time);

} // namespace hostrune
