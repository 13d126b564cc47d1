#pragma once

#include "core/HostEntry.h"

#include <QList>
#include <cstddef>
#include <iterator>

namespace hostrune {

// The host rows while the program runs, in the order of loading and adding, which is the order of saving.
// Each row also has an id of its own for the run (never saved): results worked out in the background find
// their row by it even after rows above were deleted. Ids start at 1 and are never reused.
// A row's status lives beside its texts, so that the monitor's results never change the list of texts: a copy of it
// taken for a save off the window's thread stays shared, not copied, while the statuses change.
// The rows are kept in blocks of a few thousand, each shared on its own: a copy of the list (a save's) shares every
// block, and an edit, delete or add afterwards copies only the block it touches and the small table of blocks, never
// the whole list.
class HostList {
    struct Block {
        QList<HostEntry> entries;
        QList<HostStatus> statuses; // apart from the texts, so that a new status leaves them shared
        QList<quint64> ids;         // rising, from block to block too
    };

public:
    // The most rows a block holds. A block that deletes leave with fewer than a quarter of this is joined to its
    // neighbour, so the table stays short and every block but the last is at least that full.
    static constexpr int kBlockRows = 4096;

    // The rows' texts in order, as at(); changing the list invalidates it.
    class ConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = HostEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const HostEntry*;
        using reference = const HostEntry&;

        ConstIterator() = default;
        reference operator*() const { return m_block->entries.at(m_index); }
        pointer operator->() const { return &m_block->entries.at(m_index); }
        ConstIterator& operator++() {
            // Blocks are never empty, so the next one has a first row.
            if (++m_index == m_block->entries.size()) {
                ++m_block;
                m_index = 0;
            }
            return *this;
        }
        ConstIterator operator++(int) {
            const ConstIterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const ConstIterator& other) const = default;

    private:
        friend class HostList;
        explicit ConstIterator(const Block* block) : m_block(block) {}
        const Block* m_block = nullptr;
        qsizetype m_index = 0;
    };

    HostList() = default;
    HostList(const HostList&) = default;
    HostList& operator=(const HostList&) = default;
    // The list moved from is left empty.
    HostList(HostList&& other) noexcept;
    HostList& operator=(HostList&& other) noexcept;

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool contains(int row) const { return row >= 0 && row < m_size; }

    // The texts of row `row`, which must exist; its status field is the one it was added with (see status).
    const HostEntry& at(int row) const {
        const int block = blockOf(row);
        return m_blocks.at(block).entries.at(row - m_firstRows.at(block));
    }
    // Row `row` with its status; every text empty for a row that does not exist.
    HostEntry entry(int row) const;
    // The rows' texts, as at(), without looking each row up.
    ConstIterator begin() const { return ConstIterator(m_blocks.constData()); }
    ConstIterator end() const { return ConstIterator(m_blocks.constData() + m_blocks.size()); }
    // The status of row `row` (Unchecked for none).
    HostStatus status(int row) const;
    // Calls fn(HostStatus) for every row in order.
    template <typename Fn> void forEachStatus(Fn&& fn) const {
        for (const Block& block : m_blocks) {
            for (const HostStatus status : block.statuses) {
                fn(status);
            }
        }
    }
    // False when the row does not exist or already has that status.
    bool setStatus(int row, HostStatus status);

    // The id of a row (0 for none) and the row of an id (-1 when it is gone).
    quint64 idOf(int row) const;
    int rowOf(quint64 id) const;

    // Returns the new row.
    int append(const HostEntry& entry);
    void append(const QList<HostEntry>& entries);
    // Rows first..first + count - 1 of another list, with their statuses; they get ids of this list.
    void append(const HostList& other, int first, int count);
    // Room for `size` rows in all, for a list whose length is known before it arrives in pieces.
    void reserve(qsizetype size);
    // False when the row does not exist. The status too is taken from `entry`.
    bool replace(int row, const HostEntry& entry);
    // The texts of a row, to change in place (its status through setStatus); valid until the list next changes.
    HostEntry* find(int row);
    // Later rows move up by one; nothing happens for a row that does not exist.
    void remove(int row);
    void clear();

    // For tests: what is wrong with the blocks and their tables (sizes, bounds, first rows, chunk index), or nothing.
    QString blockProblem() const;

private:
    // Rows per entry of the chunk index, no more than the fewest rows a block holds but the last.
    static constexpr int kChunkRows = 1024;
    // The block that holds row `row`, which must exist: the one that holds the first row of its chunk, or (as blocks
    // but the last hold at least a chunk's rows) mostly the one after it.
    int blockOf(int row) const {
        int block = m_chunkBlocks.at(row / kChunkRows);
        while (block + 1 < m_firstRows.size() && m_firstRows.at(block + 1) <= row) {
            ++block;
        }
        return block;
    }
    // Redoes the chunk index from block `block` on, after blocks changed there.
    void indexChunks(int block);
    // Appends one row to the last block, opening a new one (with room for `coming` rows) when that is full.
    void appendRow(const HostEntry& entry, HostStatus status, qsizetype coming);
    // Joins block `block`, grown too small, with a neighbour, splitting the two evenly when they are too many for one.
    void rebalance(int block);

    QList<Block> m_blocks;
    QList<int> m_firstRows; // of each block
    // For every kChunkRows rows, the block of the first of them: a row's block is found in a step or two.
    QList<int> m_chunkBlocks;
    int m_size = 0;
    quint64 m_nextId = 1;
};

// Lets go of `rows` on a worker thread: a million rows take a while to let go of, and the window's thread need not wait.
void releaseOffThread(QList<HostEntry>&& rows);
void releaseOffThread(HostList&& rows);

} // namespace hostrune
