#include "ui/Prompts.h"

#include "ui/WidgetPrompts.h"

#include <atomic>

namespace hostrune {

namespace {

WidgetPrompts& builtIn() {
    static WidgetPrompts instance;
    return instance;
}

std::atomic<Prompts*> g_installed{nullptr};

} // namespace

Prompts& prompts() {
    Prompts* installed = g_installed.load();
    return installed ? *installed : builtIn();
}

void setPrompts(Prompts* impl) {
    g_installed.store(impl);
}

} // namespace hostrune
