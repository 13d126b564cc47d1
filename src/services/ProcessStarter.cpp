#include "services/ProcessStarter.h"

#include "services/Paths.h"
#include "services/platform/LaunchPlatform.h"

#include <atomic>

namespace hostrune {

namespace {

SystemProcessStarter g_system;
std::atomic<ProcessStarter*> g_installed{nullptr};

} // namespace

bool SystemProcessStarter::start(const QString& commandLine, QString& error) {
    std::string reason;
    if (!platform::startClientCommandLine(commandLine.toStdString(), programDirectory().toStdString(), reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

ProcessStarter& processStarter() {
    ProcessStarter* impl = g_installed.load();
    return impl ? *impl : g_system;
}

void setProcessStarter(ProcessStarter* impl) {
    g_installed.store(impl);
}

} // namespace hostrune
