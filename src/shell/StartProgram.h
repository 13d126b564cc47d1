#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace hostrune {

struct ConnectionSettings;
class MainWindow;
class Prompts;
class RemoteDbPreread;
struct RemoteDbLocation;
class SingleInstance;

// The process entry: creates the application, installs the Chinese texts of the standard buttons
// and the skin, loads the main window and runs the message loop until the main window is destroyed.
// `onWindowLoaded` runs once the main window is up, before the loop starts; `prompts`, when given, answers in
// place of the real dialogs, which are the default (the scripted program's hook).
// With the one argument "--where" it prints where the hosts are kept instead (the file read, then the file saved
// to, one a line) and ends.
int startProgram(int argc, char** argv, const std::function<void(MainWindow&)>& onWindowLoaded = {},
                 Prompts* prompts = nullptr);

// Refuses a Remote.db that is not a regular file: says so and returns false. Both places count (the file read and
// the file saved to).
bool acceptRemoteDbFiles(const RemoteDbLocation& location);
// Takes `remoteDbPath` for this copy through `instance`, saying what stands in the way: a running copy here is
// brought to the front; a lock from another machine (or one that cannot be read) is taken over once the user
// agrees; a lock file that is not a file is refused. True when this copy may go on. `handToRunningCopy`, when
// given, is tried first on a copy running here; true means it took the request and nothing more is to be done.
bool claimRemoteDb(SingleInstance& instance, const QString& remoteDbPath,
                   const std::function<bool()>& handToRunningCopy = {});

// Creates the main window over `settings` and runs its creation handler. Null when the start-up password was
// wrong: the window is then already on its way out, after writing Remote.db back.
// `preread`, when given, is the early read of the file that the window's load takes if the file still holds it.
MainWindow* loadMainWindow(ConnectionSettings& settings, const QString& remoteDbPath);
MainWindow* loadMainWindow(ConnectionSettings& settings, const RemoteDbLocation& location,
                           std::shared_ptr<RemoteDbPreread> preread = {});

} // namespace hostrune
