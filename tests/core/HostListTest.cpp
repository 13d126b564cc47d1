#include "core/HostList.h"

#include "common/TestPrinters.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

using namespace hostrune;

TEST(HostList, RowsKeepTheirIdsThroughDeletesAndIdsAreNeverReused) {
    HostList list;
    EXPECT_EQ(list.append(HostEntry{"a", "u", {}, "p"}), 0);
    list.append({HostEntry{"b"}, HostEntry{"c"}, HostEntry{"d"}});
    const quint64 idOfC = list.idOf(2);
    EXPECT_NE(idOfC, 0u);
    EXPECT_EQ(list.rowOf(idOfC), 2);

    const quint64 idOfA = list.idOf(0);
    list.remove(0);
    list.remove(9); // no such row: nothing happens
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list.rowOf(idOfC), 1);
    EXPECT_EQ(list.at(1).address, "c");
    EXPECT_EQ(list.rowOf(idOfA), -1);

    EXPECT_TRUE(list.replace(1, HostEntry{"c2"}));
    EXPECT_FALSE(list.replace(3, HostEntry{"x"}));
    EXPECT_EQ(list.rowOf(idOfC), 1); // a changed row keeps its id

    const quint64 idOfD = list.idOf(2);
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    list.append(HostEntry{"e"});
    EXPECT_GT(list.idOf(0), idOfD);
    EXPECT_EQ(list.rowOf(idOfD), -1);
    EXPECT_EQ(list.idOf(1), 0u);
    EXPECT_TRUE(list.entry(-1).address.isEmpty());
}

// A status goes with its row through appends, deletes and replaces; changing it leaves the rows' texts alone, so a copy
// of them taken for a save stays shared instead of being copied whole.
TEST(HostList, StatusesGoWithTheirRowsAndLeaveTheTextsShared) {
    HostList list;
    list.append({HostEntry{"a", "u", HostStatus::Checking, "p"}, HostEntry{"b"}, HostEntry{"c"}});
    const HostList copy = list;
    EXPECT_TRUE(list.setStatus(1, HostStatus::Online));
    EXPECT_FALSE(list.setStatus(1, HostStatus::Online));
    EXPECT_FALSE(list.setStatus(3, HostStatus::Online));
    EXPECT_EQ(&list.at(0), &copy.at(0));
    EXPECT_EQ(&list.at(2), &copy.at(2));
    EXPECT_EQ(copy.status(1), HostStatus::Unchecked);

    list.remove(0);
    EXPECT_EQ(list.status(0), HostStatus::Online);
    EXPECT_EQ(list.entry(0).status, HostStatus::Online);
    EXPECT_EQ(list.entry(0).address, "b");
    EXPECT_TRUE(list.replace(1, HostEntry{"c2", {}, HostStatus::Offline, {}}));
    EXPECT_EQ(list.status(1), HostStatus::Offline);
    EXPECT_EQ(list.status(2), HostStatus::Unchecked);
    QList<HostStatus> statuses;
    list.forEachStatus([&](HostStatus status) { statuses.append(status); });
    EXPECT_EQ(statuses, (QList<HostStatus>{HostStatus::Online, HostStatus::Offline}));
}

namespace {

constexpr int kBlock = HostList::kBlockRows;

HostEntry host(int n, HostStatus status = HostStatus::Checking) {
    return HostEntry{QStringLiteral("127.0.%1.%2").arg(n / 250 % 250).arg(n % 250 + 1), QStringLiteral("u%1").arg(n),
                     status, QStringLiteral("p%1").arg(n)};
}

// What a row of the list should be, kept in a plain list beside it.
struct Row {
    HostEntry entry;
    HostStatus status = HostStatus::Unchecked;
    quint64 id = 0;
};

std::string describe(int row, const char* what, const QString& got, const QString& wanted) {
    return "row " + std::to_string(row) + " " + what + ": " + got.toStdString() + " instead of " +
           wanted.toStdString();
}

// The first way in which `list` differs from `rows`, through every way of reading it; nothing when they agree.
std::optional<std::string> firstDifference(const HostList& list, const QList<Row>& rows) {
    const int size = static_cast<int>(rows.size());
    if (list.size() != size) {
        return "size " + std::to_string(list.size()) + " instead of " + std::to_string(size);
    }
    QList<HostStatus> walked;
    list.forEachStatus([&](HostStatus status) { walked.append(status); });
    if (walked.size() != size) {
        return "forEachStatus gave " + std::to_string(walked.size()) + " statuses";
    }
    int row = 0;
    for (const HostEntry& entry : list) {
        if (row >= size || entry.address != rows[row].entry.address) {
            return row >= size ? std::string("the walk goes past the end")
                               : describe(row, "walked address", entry.address, rows[row].entry.address);
        }
        ++row;
    }
    if (row != size) {
        return "the walk ends at row " + std::to_string(row);
    }
    // Rows in a scattered order too, so that looking up a block does not only go from one to the next.
    for (int step = 0; step < size; ++step) {
        const int r = static_cast<int>((qint64(step) * 7919) % size);
        const Row& want = rows[r];
        const HostEntry& got = list.at(r);
        if (got.address != want.entry.address || got.userName != want.entry.userName ||
            got.password != want.entry.password) {
            return describe(r, "texts", got.address + "/" + got.userName + "/" + got.password,
                            want.entry.address + "/" + want.entry.userName + "/" + want.entry.password);
        }
        if (list.status(r) != want.status || walked[r] != want.status || list.entry(r).status != want.status) {
            return "row " + std::to_string(r) + " has another status";
        }
        if (list.idOf(r) != want.id || list.rowOf(want.id) != r) {
            return "row " + std::to_string(r) + ": id " + std::to_string(list.idOf(r)) + " (row " +
                   std::to_string(list.rowOf(want.id)) + ") instead of " + std::to_string(want.id);
        }
    }
    return std::nullopt;
}

} // namespace

// Random adds, deletes, edits and status changes on lists that span many blocks, checked against a plain list after
// every few steps; copies taken along the way must keep the rows they had.
TEST(HostList, AgreesWithAPlainListThroughRandomChangesAcrossBlocks) {
    struct Case {
        const char* name;
        unsigned seed;
        int startRows;
        int steps;
        int longestPiece; // rows added at once
        int addWeight, removeWeight, changeWeight; // how often each kind of step comes
        int checkEvery;
        int deleteAmong; // deletes pick among the first rows this many, or anywhere (0)
    };
    const Case cases[] = {
        {"grows from empty, a row or a few at a time", 1, 0, 6000, 12, 6, 1, 2, 500, 0},
        {"pieces longer than a block", 4, 0, 120, kBlock * 3 / 2, 2, 1, 1, 20, 0},
        {"deleted down to nothing: blocks join", 2, 2 * kBlock + 100, 16000, 20, 1, 24, 1, 500, 0},
        {"edits and deletes spread over several blocks", 3, 5 * kBlock + 7, 5000, 100, 1, 3, 4, 500, 0},
        {"deletes at the top: the first block joins the next again and again", 5, 6 * kBlock, 12000, 30, 1, 10, 1,
         500, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        const auto below = [&](int n) { return n <= 0 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        HostList list;
        QList<Row> rows;
        quint64 lastId = 0;
        int made = 0;
        // Appends bring new ids, rising and never used before.
        const auto noteAppended = [&](int from) {
            for (int row = from; row < list.size(); ++row) {
                ASSERT_GT(list.idOf(row), lastId);
                lastId = list.idOf(row);
                rows[row].id = lastId;
            }
        };
        QList<HostEntry> start;
        for (int i = 0; i < c.startRows; ++i) {
            start.append(host(made++));
            rows.append({start.last(), HostStatus::Checking, 0});
        }
        list.append(start);
        noteAppended(0);
        HostList source;
        for (int i = 0; i < 3 * kBlock; ++i) {
            source.append(host(made++, i % 3 == 0 ? HostStatus::Offline : HostStatus::Checking));
        }
        QList<std::pair<HostList, QList<Row>>> copies;
        QList<quint64> goneIds;

        for (int step = 0; step < c.steps; ++step) {
            const int size = list.size();
            int kind = below(c.addWeight + c.removeWeight + c.changeWeight);
            if (kind < c.addWeight) {
                switch (below(4)) {
                case 0:
                case 1: {
                    const HostEntry added = host(made++, HostStatus(below(4)));
                    ASSERT_EQ(list.append(added), size);
                    rows.append({added, added.status, 0});
                    break;
                }
                case 2: {
                    QList<HostEntry> piece;
                    for (int n = below(c.longestPiece) + 1; n > 0; --n) {
                        piece.append(host(made++, HostStatus(below(4))));
                        rows.append({piece.last(), piece.last().status, 0});
                    }
                    list.append(piece);
                    break;
                }
                default: {
                    const int first = below(source.size());
                    // Now and then more than there is.
                    const int count = below(qMin(c.longestPiece, source.size() - first) + 10);
                    list.append(source, first, count);
                    for (int row = first; row < qMin(first + count, source.size()); ++row) {
                        rows.append({source.at(row), source.status(row), 0});
                    }
                    break;
                }
                }
                noteAppended(size);
            } else if ((kind -= c.addWeight) < c.removeWeight) {
                // Now and then one that does not exist.
                const int row = c.deleteAmong > 0 && size > c.deleteAmong ? below(c.deleteAmong) : below(size + 2) - 1;
                if (row >= 0 && row < size) {
                    goneIds.append(rows[row].id);
                    rows.removeAt(row);
                }
                list.remove(row);
            } else if (size > 0) {
                const int row = below(size);
                const HostEntry changed = host(made++, HostStatus(below(4)));
                switch (below(3)) {
                case 0:
                    ASSERT_TRUE(list.replace(row, changed));
                    rows[row].entry = changed;
                    rows[row].status = changed.status;
                    break;
                case 1:
                    list.find(row)->userName = changed.userName;
                    rows[row].entry.userName = changed.userName;
                    break;
                default:
                    EXPECT_EQ(list.setStatus(row, changed.status), rows[row].status != changed.status);
                    rows[row].status = changed.status;
                    break;
                }
            }
            ASSERT_EQ(list.blockProblem(), QString()) << "after step " << step;
            if (below(400) == 0) {
                copies.append({list, rows});
            }
            if (step % c.checkEvery == 0 || step + 1 == c.steps) {
                ASSERT_EQ(firstDifference(list, rows).value_or(""), "") << "after step " << step;
            }
        }
        for (const auto& [copy, copiedRows] : copies) {
            EXPECT_EQ(firstDifference(copy, copiedRows).value_or(""), "") << "a copy";
        }
        for (const quint64 id : goneIds) {
            ASSERT_EQ(list.rowOf(id), -1);
        }
        EXPECT_EQ(list.idOf(list.size()), 0u);
        EXPECT_EQ(list.status(-1), HostStatus::Unchecked);
        EXPECT_EQ(list.find(list.size()), nullptr);
    }
}

// A copy taken before changes (a save's) keeps its rows while the list is edited, deleted from and added to; the
// blocks no change touched stay shared between the two rather than copied.
TEST(HostList, ACopyKeepsItsRowsAndSharesEveryBlockNoChangeTouched) {
    HostList list;
    QList<HostEntry> start;
    for (int i = 0; i < 5 * kBlock; ++i) {
        start.append(host(i));
    }
    list.append(start);
    const HostList copy = list;

    ASSERT_TRUE(list.replace(5, host(100005)));
    list.find(kBlock + 1)->userName = QStringLiteral("changed");
    list.remove(2 * kBlock + 3);
    ASSERT_TRUE(list.setStatus(4 * kBlock, HostStatus::Online));
    list.append(host(100006));

    ASSERT_EQ(copy.size(), 5 * kBlock);
    for (int row = 0; row < copy.size(); ++row) {
        ASSERT_EQ(copy.at(row).address, start[row].address) << row;
        ASSERT_EQ(copy.at(row).userName, start[row].userName) << row;
        ASSERT_EQ(copy.status(row), HostStatus::Checking) << row;
    }
    EXPECT_EQ(list.at(5).address, host(100005).address);
    EXPECT_EQ(list.at(kBlock + 1).userName, QStringLiteral("changed"));
    EXPECT_EQ(list.at(2 * kBlock + 3).address, start[2 * kBlock + 4].address);
    EXPECT_EQ(list.status(4 * kBlock), HostStatus::Online);
    EXPECT_EQ(list.size(), 5 * kBlock);
    EXPECT_EQ(copy.rowOf(list.idOf(list.size() - 1)), -1);

    // The fourth block was not touched (the delete only moved its rows up by one): its rows are the copy's own.
    for (int row = 3 * kBlock; row < 4 * kBlock; ++row) {
        ASSERT_EQ(&list.at(row - 1), &copy.at(row)) << row;
    }
    // In the fifth only a status changed, which leaves the texts shared too; the first had its texts changed.
    EXPECT_EQ(&list.at(4 * kBlock), &copy.at(4 * kBlock + 1));
    EXPECT_NE(&list.at(0), &copy.at(0));

    // Moved away, a list is left empty and usable.
    HostList moved = std::move(list);
    EXPECT_EQ(moved.size(), 5 * kBlock);
    EXPECT_TRUE(list.isEmpty()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(list.begin() == list.end());
    list.append(host(1));
    EXPECT_GT(list.idOf(0), moved.idOf(moved.size() - 1));
}
