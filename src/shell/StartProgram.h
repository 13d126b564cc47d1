#pragma once

#include <QString>
#include <functional>

namespace hostrune {

struct ConnectionSettings;
class MainWindow;
struct RemoteDbLocation;

// The process entry: creates the application, installs the Chinese texts of the standard buttons and the skin
// (the dialogs are the default prompts, the widget ones), loads the main window and runs the message loop until the
// main window is destroyed.
// `onWindowLoaded` runs once the main window is up, before the loop starts.
int startProgram(int argc, char** argv, const std::function<void(MainWindow&)>& onWindowLoaded = {});

// Creates the main window over `settings` and runs its creation handler. Null when the start-up password was
// wrong: the window is then already on its way out, after writing Remote.db back.
MainWindow* loadMainWindow(ConnectionSettings& settings, const QString& remoteDbPath);
MainWindow* loadMainWindow(ConnectionSettings& settings, const RemoteDbLocation& location);

} // namespace hostrune
