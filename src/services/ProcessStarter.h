#pragma once

#include <QString>

namespace hostrune {

// Starts a program from a command line without waiting for it to end. A seam: tests install a fake that
// records the command line.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // True once the process runs; false with a reason (in Chinese where it is meant for the user).
    virtual bool start(const QString& commandLine, QString& error) = 0;
};

// The system's way: on Windows the command line as it is (waiting at most 1000 ms for the new process to
// become ready for input); elsewhere a client command line is carried out by the Remote Desktop bridge
// that lies beside the program.
class SystemProcessStarter : public ProcessStarter {
public:
    bool start(const QString& commandLine, QString& error) override;
};

// The installed implementation; the system one until something else is installed.
ProcessStarter& processStarter();
// Installs `impl` (not owned; nullptr goes back to the system one).
void setProcessStarter(ProcessStarter* impl);

} // namespace hostrune
