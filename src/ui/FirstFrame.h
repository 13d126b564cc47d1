#pragma once

#include <functional>

class QWidget;

namespace hostrune {

// Runs `work` once, on the turn of the event loop after `window` painted its first frame: for set-up the first
// frame does not show, so that it does not hold the window back at start. Nothing runs if the window is never
// painted or goes first.
void runAfterFirstFrame(QWidget* window, std::function<void()> work);

} // namespace hostrune
