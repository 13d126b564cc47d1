#include "core/HostList.h"

#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace hostrune {

namespace {

// Below this a block is joined to a neighbour.
constexpr int kFewestRows = HostList::kBlockRows / 4;

} // namespace

HostList::HostList(HostList&& other) noexcept
    : m_blocks(std::exchange(other.m_blocks, {})), m_firstRows(std::exchange(other.m_firstRows, {})),
      m_chunkBlocks(std::exchange(other.m_chunkBlocks, {})), m_size(std::exchange(other.m_size, 0)),
      m_nextId(other.m_nextId) {}

HostList& HostList::operator=(HostList&& other) noexcept {
    if (this != &other) {
        m_blocks = std::exchange(other.m_blocks, {});
        m_firstRows = std::exchange(other.m_firstRows, {});
        m_chunkBlocks = std::exchange(other.m_chunkBlocks, {});
        m_size = std::exchange(other.m_size, 0);
        m_nextId = other.m_nextId;
    }
    return *this;
}

void HostList::indexChunks(int block) {
    const qsizetype chunks = (m_size + kChunkRows - 1) / kChunkRows;
    m_chunkBlocks.resize(chunks);
    if (m_blocks.isEmpty()) {
        return;
    }
    block = qBound(0, block, int(m_blocks.size()) - 1);
    // The chunks before this block's first row lie in earlier blocks, which did not change.
    for (qsizetype chunk = (m_firstRows.at(block) + kChunkRows - 1) / kChunkRows; chunk < chunks; ++chunk) {
        const qsizetype first = chunk * kChunkRows;
        while (block + 1 < m_firstRows.size() && m_firstRows.at(block + 1) <= first) {
            ++block;
        }
        m_chunkBlocks[chunk] = block;
    }
}

HostEntry HostList::entry(int row) const {
    if (!contains(row)) {
        return {};
    }
    const int block = blockOf(row);
    const qsizetype index = row - m_firstRows.at(block);
    HostEntry entry = m_blocks.at(block).entries.at(index);
    entry.status = m_blocks.at(block).statuses.at(index);
    return entry;
}

HostStatus HostList::status(int row) const {
    if (!contains(row)) {
        return HostStatus::Unchecked;
    }
    const int block = blockOf(row);
    return m_blocks.at(block).statuses.at(row - m_firstRows.at(block));
}

bool HostList::setStatus(int row, HostStatus status) {
    if (!contains(row)) {
        return false;
    }
    const int block = blockOf(row);
    const qsizetype index = row - m_firstRows.at(block);
    // Read first: writing would copy a block a save shares, even for the status it already has.
    if (m_blocks.at(block).statuses.at(index) == status) {
        return false;
    }
    m_blocks[block].statuses[index] = status;
    return true;
}

quint64 HostList::idOf(int row) const {
    if (!contains(row)) {
        return 0;
    }
    const int block = blockOf(row);
    return m_blocks.at(block).ids.at(row - m_firstRows.at(block));
}

int HostList::rowOf(quint64 id) const {
    // Ids rise with the row, so the block and then the row are found by halving.
    const auto after = std::upper_bound(m_blocks.cbegin(), m_blocks.cend(), id,
                                        [](quint64 wanted, const Block& block) { return wanted < block.ids.constFirst(); });
    if (after == m_blocks.cbegin()) {
        return -1;
    }
    const qsizetype block = after - m_blocks.cbegin() - 1;
    const QList<quint64>& ids = m_blocks.at(block).ids;
    const auto it = std::lower_bound(ids.cbegin(), ids.cend(), id);
    return it != ids.cend() && *it == id ? m_firstRows.at(block) + static_cast<int>(it - ids.cbegin()) : -1;
}

void HostList::appendRow(const HostEntry& entry, HostStatus status, qsizetype coming) {
    if (m_blocks.isEmpty() || m_blocks.constLast().entries.size() >= kBlockRows) {
        m_firstRows.append(m_size);
        Block& block = m_blocks.emplaceBack();
        // A block filled by one piece is made at its size at once; one that grows row by row grows as lists do.
        const qsizetype room = qMin<qsizetype>(coming, kBlockRows);
        block.entries.reserve(room);
        block.statuses.reserve(room);
        block.ids.reserve(room);
    }
    Block& block = m_blocks.last();
    block.entries.append(entry);
    block.statuses.append(status);
    block.ids.append(m_nextId++);
    if (m_size % kChunkRows == 0) {
        m_chunkBlocks.append(int(m_blocks.size()) - 1);
    }
    ++m_size;
}

int HostList::append(const HostEntry& entry) {
    appendRow(entry, entry.status, 1);
    return m_size - 1;
}

void HostList::append(const QList<HostEntry>& entries) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const HostEntry& entry = entries.at(i);
        appendRow(entry, entry.status, entries.size() - i);
    }
}

void HostList::append(const HostList& other, int first, int count) {
    Q_ASSERT(&other != this);
    first = qMax(0, first);
    count = qMin(count, other.size() - first);
    if (count <= 0) {
        return;
    }
    int block = other.blockOf(first);
    qsizetype index = first - other.m_firstRows.at(block);
    for (int done = 0; done < count; ++done) {
        const Block& from = other.m_blocks.at(block);
        appendRow(from.entries.at(index), from.statuses.at(index), count - done);
        if (++index == from.entries.size()) {
            ++block;
            index = 0;
        }
    }
}

void HostList::reserve(qsizetype size) {
    // Only the table: blocks are made at their size as rows arrive.
    const qsizetype blocks = size / kBlockRows + 1;
    if (blocks > m_blocks.capacity()) {
        m_blocks.reserve(blocks);
        m_firstRows.reserve(blocks);
        m_chunkBlocks.reserve(size / kChunkRows + 1);
    }
}

bool HostList::replace(int row, const HostEntry& entry) {
    if (!contains(row)) {
        return false;
    }
    const int block = blockOf(row);
    const qsizetype index = row - m_firstRows.at(block);
    Block& changed = m_blocks[block];
    changed.entries[index] = entry;
    changed.statuses[index] = entry.status;
    return true;
}

HostEntry* HostList::find(int row) {
    if (!contains(row)) {
        return nullptr;
    }
    const int block = blockOf(row);
    return &m_blocks[block].entries[row - m_firstRows.at(block)];
}

void HostList::remove(int row) {
    if (!contains(row)) {
        return;
    }
    const int block = blockOf(row);
    const qsizetype index = row - m_firstRows.at(block);
    Block& changed = m_blocks[block];
    changed.entries.removeAt(index);
    changed.statuses.removeAt(index);
    changed.ids.removeAt(index);
    const bool empty = changed.entries.isEmpty();
    const bool small = changed.entries.size() < kFewestRows;
    --m_size;
    for (qsizetype later = block + 1; later < m_firstRows.size(); ++later) {
        --m_firstRows[later];
    }
    if (empty) {
        m_blocks.removeAt(block);
        m_firstRows.removeAt(block);
    } else if (small) {
        rebalance(block);
    }
    // A join may have reached back one block.
    indexChunks(block - 1);
}

void HostList::rebalance(int block) {
    if (m_blocks.size() < 2) {
        return;
    }
    // The block and the one after it, or the one before it for the last block.
    const int first = block + 1 < m_blocks.size() ? block : block - 1;
    Block& joined = m_blocks[first];
    const Block next = m_blocks.at(first + 1);
    joined.entries.append(next.entries);
    joined.statuses.append(next.statuses);
    joined.ids.append(next.ids);
    const qsizetype rows = joined.entries.size();
    if (rows <= kBlockRows) {
        m_blocks.removeAt(first + 1);
        m_firstRows.removeAt(first + 1);
        return;
    }
    // Too many for one: the upper half goes back into the second block, so both hold over half a block.
    const qsizetype half = rows / 2;
    Block upper{joined.entries.mid(half), joined.statuses.mid(half), joined.ids.mid(half)};
    joined.entries.resize(half);
    joined.statuses.resize(half);
    joined.ids.resize(half);
    m_blocks[first + 1] = std::move(upper);
    m_firstRows[first + 1] = m_firstRows.at(first) + static_cast<int>(half);
}

void HostList::clear() {
    m_blocks.clear();
    m_firstRows.clear();
    m_chunkBlocks.clear();
    m_size = 0;
}

QString HostList::blockProblem() const {
    if (m_firstRows.size() != m_blocks.size()) {
        return QStringLiteral("%1 first rows for %2 blocks").arg(m_firstRows.size()).arg(m_blocks.size());
    }
    int rows = 0;
    for (qsizetype b = 0; b < m_blocks.size(); ++b) {
        const Block& block = m_blocks.at(b);
        const qsizetype size = block.entries.size();
        if (block.statuses.size() != size || block.ids.size() != size) {
            return QStringLiteral("block %1 has %2 rows, %3 statuses and %4 ids")
                .arg(b)
                .arg(size)
                .arg(block.statuses.size())
                .arg(block.ids.size());
        }
        const bool last = b + 1 == m_blocks.size();
        if (size > kBlockRows || size == 0 || (!last && size < kFewestRows)) {
            return QStringLiteral("block %1 of %2 has %3 rows").arg(b).arg(m_blocks.size()).arg(size);
        }
        if (m_firstRows.at(b) != rows) {
            return QStringLiteral("block %1 starts at row %2, not %3").arg(b).arg(m_firstRows.at(b)).arg(rows);
        }
        rows += int(size);
    }
    if (rows != m_size) {
        return QStringLiteral("the blocks hold %1 rows, not %2").arg(rows).arg(m_size);
    }
    if (m_chunkBlocks.size() != (m_size + kChunkRows - 1) / kChunkRows) {
        return QStringLiteral("%1 chunks for %2 rows").arg(m_chunkBlocks.size()).arg(m_size);
    }
    for (qsizetype chunk = 0; chunk < m_chunkBlocks.size(); ++chunk) {
        const int block = m_chunkBlocks.at(chunk);
        const qsizetype first = chunk * kChunkRows;
        if (block < 0 || block >= m_blocks.size() || m_firstRows.at(block) > first ||
            first >= m_firstRows.at(block) + m_blocks.at(block).entries.size()) {
            return QStringLiteral("chunk %1 names block %2").arg(chunk).arg(block);
        }
    }
    return {};
}

void releaseOffThread(QList<HostEntry>&& rows) {
    if (rows.size() < 10000) {
        return;
    }
    QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows = QList<HostEntry>(); });
}

void releaseOffThread(HostList&& rows) {
    if (rows.size() < 10000) {
        return;
    }
    QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows = HostList(); });
}

} // namespace hostrune
