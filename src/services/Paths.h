#pragma once

#include <QString>

namespace hostrune {

// Directory of the running program, without a trailing separator.
QString programDirectory();
// The system's temporary folder ending in "/"; empty when there is none to use.
QString temporaryFolder();
// The user's desktop folder ending in "/" (the home folder when the system names no desktop).
QString desktopFolder();
// The user's own configuration folder for Hostrune, created on demand; no trailing separator.
QString userConfigFolder();
// Hostrune.ini in that folder: the settings the person may change outside Remote.db (look-up services, the window's
// place and the list's order).
QString settingsFilePath();
// True when a new file can really be created in `path` (permission bits alone can mislead).
bool isDirectoryWritable(const QString& path);

} // namespace hostrune
