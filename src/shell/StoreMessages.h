#pragma once

#include "core/HostStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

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
// The last save as the window goes (unless the end is settled); a failure is told.
void saveAtEndTelling(HostStore& store);

} // namespace hostrune
