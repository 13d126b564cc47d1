#include <windows.h>

#include "services/platform/EndRequestsPlatform.h"

#include <atomic>

namespace hostrune::platform {

namespace {

std::atomic<void (*)(int)> g_notify{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event) {
    void (*notify)(int) = g_notify.load();
    if (!notify) {
        return FALSE;
    }
    notify(static_cast<int>(event));
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Returning lets the system end the process at once; the GUI thread saves and ends it itself meanwhile
        // (the system allows a few seconds).
        ::Sleep(20000);
    }
    return TRUE;
}

} // namespace

int startEndRequests(void (*notify)(int)) {
    g_notify.store(notify);
    ::SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
    return -1;
}

void stopEndRequests() {
    ::SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
    g_notify.store(nullptr);
}

int takeEndRequest(int) {
    return 0;
}

const char* endRequestName(int kind) {
    switch (kind) {
    case CTRL_C_EVENT:
        return "CTRL_C_EVENT";
    case CTRL_BREAK_EVENT:
        return "CTRL_BREAK_EVENT";
    case CTRL_CLOSE_EVENT:
        return "CTRL_CLOSE_EVENT";
    case CTRL_LOGOFF_EVENT:
        return "CTRL_LOGOFF_EVENT";
    case CTRL_SHUTDOWN_EVENT:
        return "CTRL_SHUTDOWN_EVENT";
    default:
        return "console event";
    }
}

} // namespace hostrune::platform
