#pragma once

#include "core/HostEntry.h"

#include <QList>

namespace hostrune {

// The host rows while the program runs, in the order of loading and adding, which is the order of saving.
// Each row also has an id of its own for the run (never saved): results worked out in the background find
// their row by it even after rows above were deleted. Ids start at 1 and are never reused.
// A row's status lives beside its texts, so that the monitor's results never change the list of texts: a copy of it
// taken for a save off the window's thread stays shared, not copied, while the statuses change.
class HostList {
public:
    int size() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(int row) const { return row >= 0 && row < m_entries.size(); }

    // The texts of row `row`, which must exist; its status field is the one it was added with (see status).
    const HostEntry& at(int row) const { return m_entries.at(row); }
    // Row `row` with its status; every text empty for a row that does not exist.
    HostEntry entry(int row) const;
    // The rows' texts, as at().
    const QList<HostEntry>& entries() const { return m_entries; }
    // The status of row `row` (Unchecked for none), and of every row.
    HostStatus status(int row) const { return contains(row) ? m_statuses.at(row) : HostStatus::Unchecked; }
    const QList<HostStatus>& statuses() const { return m_statuses; }
    // False when the row does not exist or already has that status.
    bool setStatus(int row, HostStatus status);

    // The id of a row (0 for none) and the row of an id (-1 when it is gone).
    quint64 idOf(int row) const;
    int rowOf(quint64 id) const;

    // Returns the new row.
    int append(const HostEntry& entry);
    void append(const QList<HostEntry>& entries);
    // Room for `size` rows in all, for a list whose length is known before it arrives in pieces.
    void reserve(qsizetype size);
    // False when the row does not exist. The status too is taken from `entry`.
    bool replace(int row, const HostEntry& entry);
    // The texts of a row, to change in place (its status through setStatus).
    HostEntry* find(int row) { return contains(row) ? &m_entries[row] : nullptr; }
    // Later rows move up by one; nothing happens for a row that does not exist.
    void remove(int row);
    void clear();

private:
    QList<HostEntry> m_entries;
    QList<HostStatus> m_statuses;
    QList<quint64> m_ids;
    quint64 m_nextId = 1;
};

// Lets go of `rows` on a worker thread: a million rows take a while to let go of, and the window's thread need not wait.
void releaseOffThread(QList<HostEntry>&& rows);

} // namespace hostrune
