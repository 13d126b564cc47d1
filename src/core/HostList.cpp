#include "core/HostList.h"

#include <QThreadPool>
#include <algorithm>

namespace hostrune {

HostEntry HostList::entry(int row) const {
    if (!contains(row)) {
        return {};
    }
    HostEntry entry = m_entries.at(row);
    entry.status = m_statuses.at(row);
    return entry;
}

bool HostList::setStatus(int row, HostStatus status) {
    if (!contains(row) || m_statuses.at(row) == status) {
        return false;
    }
    m_statuses[row] = status;
    return true;
}

quint64 HostList::idOf(int row) const {
    return contains(row) ? m_ids.at(row) : 0;
}

int HostList::rowOf(quint64 id) const {
    // Ids rise with the row, so the row is found by halving.
    const auto it = std::lower_bound(m_ids.cbegin(), m_ids.cend(), id);
    return it != m_ids.cend() && *it == id ? static_cast<int>(it - m_ids.cbegin()) : -1;
}

int HostList::append(const HostEntry& entry) {
    m_entries.append(entry);
    m_statuses.append(entry.status);
    m_ids.append(m_nextId++);
    return size() - 1;
}

void HostList::append(const QList<HostEntry>& entries) {
    // Room for many more at once, not just for these: a list that arrives in pieces is not copied whole each time.
    const qsizetype needed = m_entries.size() + entries.size();
    if (needed > m_entries.capacity()) {
        m_entries.reserve(qMax(needed, m_entries.capacity() * 2));
    }
    if (needed > m_ids.capacity()) {
        m_ids.reserve(qMax(needed, m_ids.capacity() * 2));
        m_statuses.reserve(m_ids.capacity());
    }
    for (const HostEntry& entry : entries) {
        m_entries.append(entry);
        m_statuses.append(entry.status);
        m_ids.append(m_nextId++);
    }
}

void HostList::reserve(qsizetype size) {
    m_entries.reserve(size);
    m_statuses.reserve(size);
    m_ids.reserve(size);
}

bool HostList::replace(int row, const HostEntry& entry) {
    if (!contains(row)) {
        return false;
    }
    m_entries[row] = entry;
    m_statuses[row] = entry.status;
    return true;
}

void HostList::remove(int row) {
    if (!contains(row)) {
        return;
    }
    m_entries.removeAt(row);
    m_statuses.removeAt(row);
    m_ids.removeAt(row);
}

void HostList::clear() {
    m_entries.clear();
    m_statuses.clear();
    m_ids.clear();
}

void releaseOffThread(QList<HostEntry>&& rows) {
    if (rows.size() < 10000) {
        return;
    }
    QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows = QList<HostEntry>(); });
}

} // namespace hostrune
