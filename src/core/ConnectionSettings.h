#pragma once

#include <QString>

#include <optional>

namespace hostrune {

// The one record of settings for the whole run: what Remote.db keeps. Every field is text, numbers included, and
// stored values are taken as they stand. (Where a launch connects is the launch's own: LaunchTarget.)
struct ConnectionSettings {
    // Remote Desktop preferences, saved in Remote.db.
    QString screenMode;
    QString desktopWidth;
    QString desktopHeight;
    QString colorDepth;
    QString keyboardHook;
    QString drivesToRedirect;
    QString audioMode;
    QString connectionMode;
    // Start-up lock, saved in Remote.db.
    QString startupAuth;
    QString startupPassword;

    bool operator==(const ConnectionSettings&) const = default;
};

// The two on/off settings, read and written here only. A stored value other than the "on" digit reads as off
// and stays as it was until the setting is changed.
// The start-up lock is on for the stored "1"; off is written "0".
bool isStartupLockOn(const ConnectionSettings& settings);
void setStartupLock(ConnectionSettings& settings, bool on);
// Full screen for the stored "2"; a window is written "1".
bool isFullScreenMode(const ConnectionSettings& settings);
void setFullScreenMode(ConnectionSettings& settings, bool on);

// The multi-valued preferences as values. The record keeps the stored text: a view gives nothing for a text it
// does not know, and that text is written back unchanged until a setter replaces it. Only the setters pick the
// digits that are stored.
enum class ColorDepth { Bits15, Bits16, Bits24, Bits32 };  // "15" "16" "24" "32"
enum class KeyboardHook { Local, Remote, FullScreenOnly }; // "0" "1" "2"
enum class AudioMode { Local, Remote, Off };               // "0" "1" "2"
enum class DriveRedirect { All, None };                    // "*" "0"
enum class ConnectionMode { Console, Admin };              // "Console" "Admin"; older files hold them in lower case

std::optional<ColorDepth> colorDepthOf(const ConnectionSettings& settings);
void setColorDepth(ConnectionSettings& settings, ColorDepth value);
std::optional<KeyboardHook> keyboardHookOf(const ConnectionSettings& settings);
void setKeyboardHook(ConnectionSettings& settings, KeyboardHook value);
std::optional<AudioMode> audioModeOf(const ConnectionSettings& settings);
void setAudioMode(ConnectionSettings& settings, AudioMode value);
std::optional<DriveRedirect> driveRedirectOf(const ConnectionSettings& settings);
void setDriveRedirect(ConnectionSettings& settings, DriveRedirect value);
std::optional<ConnectionMode> connectionModeOf(const ConnectionSettings& settings);
void setConnectionMode(ConnectionSettings& settings, ConnectionMode value);

// The desktop size when the stored text is plain decimal digits (no sign, no spaces) that fit an int.
std::optional<int> desktopWidthOf(const ConnectionSettings& settings);
std::optional<int> desktopHeightOf(const ConnectionSettings& settings);
void setDesktopSize(ConnectionSettings& settings, int width, int height);

// Sets the saved preferences and startupAuth to their defaults; leaves startupPassword as it is.
void applySettingsDefaults(ConnectionSettings& settings);

} // namespace hostrune
