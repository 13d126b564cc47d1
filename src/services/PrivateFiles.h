#pragma once

#include <QByteArrayView>
#include <QString>

namespace hostrune {

// The folder connection files go to, ending in "/": the user's temporary folder on Windows, a folder of
// the user's own elsewhere, the same in every run (made without following links, refused when someone else planted
// it; then a folder for this run alone).
// False with a reason when no such folder can be had.
bool connectionFileFolder(QString& folder, QString& error);
// At the end of the run: a folder connectionFileFolder had to make for this run alone goes, when it is empty.
void releaseConnectionFileFolder();

// Creates or empties `path` and writes `bytes`, readable by the owner only where the system has modes;
// never follows a link at the last component. False with a reason.
bool writeOwnerOnlyFile(const QString& path, QByteArrayView bytes, QString& error);

} // namespace hostrune
