#pragma once

#include "core/HostStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class QProgressDialog;
class QWidget;

namespace hostrune {

// The person's side of the host store: the words for what it reports, and the questions when a save fails.

// What a load tells the person, in the order shown; nothing for a plain load.
QStringList loadMessages(const HostStoreLoad& load);
// "保存失败：" with the reason and the file.
QString saveFailureText(const HostStoreSave& saved);

// Shows what the load found.
void tellLoadOutcome(const HostStoreLoad& load);
// The question after a load that found Remote.db damaged: whether to load `backup` instead.
QString backupOffer(const HostStoreLoad& load, const QString& backup);
// Shows what a load found; a damaged file comes with the offer of its backups (as loadTelling).
void tellLoadOfferingBackups(HostStore& store, const HostStoreLoad& load);
// Loads the store and shows what the load found. A damaged file (set aside) comes with the offer to load its newest
// backup instead, then the next one if that one does not read either.
void loadTelling(HostStore& store);
// "立即保存": saves now and tells a failure.
HostStoreSave saveNowTelling(HostStore& store);
// The status bar's word after "立即保存" wrote the file at `at`: "已保存 N 个主机" and the time.
QString savedNote(const HostStoreSave& saved, const QDateTime& at);
// The save at exit. When it fails the person chooses: try again, save the hosts to another file, leave without
// saving (after a second question), or go back to the window. True when the program may end.
bool saveBeforeExitAsking(HostStore& store);
// A save that takes longer than this shows a progress window.
constexpr int kSaveProgressDelayMs = 1000;
// The progress window of a save: "正在保存主机列表...", without a way to cancel.
std::unique_ptr<QProgressDialog> saveProgressWindow(QWidget* parent);
// From now on the store's saves that the person waits for (at exit, the session's end, a save elsewhere) are written
// off the window's thread while an event loop turns here; `window` takes no input meanwhile, and a progress window
// appears after kSaveProgressDelayMs.
void waitForSavesWithProgress(HostStore& store, QWidget* window);
// The last save as the window goes (unless the end is settled); a failure is told.
void saveAtEndTelling(HostStore& store);

} // namespace hostrune
