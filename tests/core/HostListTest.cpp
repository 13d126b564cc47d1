#include "core/HostList.h"

#include "common/TestPrinters.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(list.entries().constData(), copy.entries().constData());
    EXPECT_EQ(copy.status(1), HostStatus::Unchecked);

    list.remove(0);
    EXPECT_EQ(list.status(0), HostStatus::Online);
    EXPECT_EQ(list.entry(0).status, HostStatus::Online);
    EXPECT_EQ(list.entry(0).address, "b");
    EXPECT_TRUE(list.replace(1, HostEntry{"c2", {}, HostStatus::Offline, {}}));
    EXPECT_EQ(list.status(1), HostStatus::Offline);
    EXPECT_EQ(list.status(2), HostStatus::Unchecked);
    EXPECT_EQ(list.statuses(), (QList<HostStatus>{HostStatus::Online, HostStatus::Offline}));
}
