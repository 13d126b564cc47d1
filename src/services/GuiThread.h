#pragma once

#include <functional>

namespace hostrune {

// Runs `work` on the GUI thread and returns when it is done. Called on the GUI thread it runs at once;
// called from a worker it is queued to the GUI thread and the worker waits for it.
void runOnGuiThread(const std::function<void()>& work);

} // namespace hostrune
