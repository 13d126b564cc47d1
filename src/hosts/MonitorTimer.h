#pragma once

class QTimer;

namespace hostrune {

// Periods of the online monitor's timer: a change to the list brings the next pass forward to about one second
// later; every pass puts the steady rhythm back.
inline constexpr int kMonitorRearmPeriod = 1000;
inline constexpr int kMonitorSteadyPeriod = 30000;

// Sets a timer's period the way the monitor relies on: the value it already has (while running) changes nothing,
// so the countdown goes on; any other value restarts the countdown with it. Safe to call from a worker thread: the
// change is carried out on the GUI thread. A null timer is ignored.
void setTimerPeriod(QTimer* timer, int milliseconds);

// Brings the monitor's next pass forward after a change to the host list (period 1000 ms).
void rearmMonitor(QTimer* timer);

} // namespace hostrune
