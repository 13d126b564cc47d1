#pragma once

#include <QDateTime>
#include <functional>

namespace hostrune {

// The current local date and time. Tests put a fixed clock in place of the system's.
QDateTime currentLocalTime();
// Replaces the clock; an empty function goes back to the system clock.
void setClock(std::function<QDateTime()> clock);

} // namespace hostrune
