#include "hosts/HostListProxy.h"
#include "hosts/HostCommands.h"

#include "core/HostEntry.h"
#include "hosts/HostListModel.h"

#include <functional>
#include <gtest/gtest.h>

namespace hostrune {
namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(CompareAddresses, DottedIpv4ByNumberThenPortThenNamesAsText) {
    const struct {
        const char* left;
        const char* right;
        int order; // -1: left first
    } cases[] = {
        {"127.0.1.2", "127.0.1.10", -1}, // by number, not by text
        {"127.0.1.10", "127.0.2.1", -1},
        {"127.0.0.255", "127.0.1.0", -1},
        {"9.0.0.1", "10.0.0.1", -1},
        {"255.255.255.255", "0.0.0.0", 1},
        {"127.0.0.1:3390", "127.0.0.1:13389", -1}, // the same host: by port number
        {"127.0.0.1", "127.0.0.1:3390", -1},       // no port is 3389
        {"127.0.0.1", "127.0.0.1:3389", -1},       // equal as addresses: the shorter text first, so the order is fixed
        {"127.0.0.1", "127.0.0.1", 0},
        {"127.0.0.1:abc", "127.0.0.1:1", -1}, // a port that is no number orders as 0
        {"255.255.255.255", "alpha", -1},     // addresses before names
        {"alpha", "Beta", -1},                // names as text, letters in either case
        {"HOST", "host", -1},                 // equal but for case: still a fixed order
        {"127.0.0.256", "127.0.0.3", 1},      // a part above 255: a name, after every address
        {"127.0.0.1.5", "128.0.0.1", 1},      // five parts: a name, after every address
        {"127.0.0", "1.1.1.1", 1},            // three parts: a name
        {"1234.0.0.1", "1.1.1.1", 1},         // four digits in a part: a name
        {"127..0.1", "1.1.1.1", 1},           // an empty part: a name
        {"", "127.0.0.1", 1},                 // the empty address is a name
        {"服务器:3390", "127.0.0.1", 1},
    };
    for (const auto& c : cases) {
        const QString left = QString::fromUtf8(c.left);
        const QString right = QString::fromUtf8(c.right);
        EXPECT_EQ(sign(compareAddresses(left, right)), c.order) << c.left << " vs " << c.right;
        EXPECT_EQ(sign(compareAddresses(right, left)), -c.order) << c.right << " vs " << c.left;
    }
}

// The proxy answers the index of a top-level row without its base's look-up: after every kind of change, each index
// it gives is the one its base gives, also when something asked for an index just before the change (as a view does
// while it gets ready for it), and rows or columns out of range give none.
TEST(HostListProxy, IndexesStayThoseOfItsBaseThroughEveryChange) {
    HostListModel model;
    HostListProxy proxy;
    proxy.setSourceModel(&model);
    const auto askFirst = [&proxy] { (void)proxy.index(0, 0); };
    for (const auto signal : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved}) {
        QObject::connect(&proxy, signal, askFirst);
    }
    QObject::connect(&proxy, &QAbstractItemModel::layoutAboutToBeChanged, askFirst);
    QObject::connect(&proxy, &QAbstractItemModel::modelAboutToBeReset, askFirst);
    HostListModel other;
    other.appendRows({HostEntry{QStringLiteral("127.0.9.1"), {}, {}, {}}});

    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"first rows",
         [&] {
             model.appendRows({HostEntry{QStringLiteral("127.0.0.5"), QStringLiteral("e"), {}, {}},
                               HostEntry{QStringLiteral("127.0.0.3"), QStringLiteral("c"), {}, {}}});
         }},
        {"more at the end",
         [&] {
             model.appendRows({HostEntry{QStringLiteral("127.0.0.9"), QStringLiteral("a"), {}, {}}});
         }},
        {"sorted by address", [&] { proxy.sort(HostListModel::AddressColumn); }},
        {"a row added among the sorted",
         [&] {
             model.appendRows({HostEntry{QStringLiteral("127.0.0.4"), {}, {}, {}}});
         }},
        {"a sorted cell changed",
         [&] { model.writeCell(0, HostListModel::AddressColumn, QStringLiteral("127.0.0.1")); }},
        {"filtered", [&] { proxy.setFilterText(QStringLiteral("127.0.0.")); }},
        {"filtered to fewer", [&] { proxy.setFilterText(QStringLiteral(".9")); }},
        {"filter taken back", [&] { proxy.setFilterText({}); }},
        {"sorted by user, descending", [&] { proxy.sort(HostListModel::UserNameColumn, Qt::DescendingOrder); }},
        {"a row deleted", [&] { model.deleteRow(1); }},
        {"unsorted", [&] { proxy.sort(-1); }},
        {"another model", [&] { proxy.setSourceModel(&other); }},
        {"the first model again", [&] { proxy.setSourceModel(&model); }},
        {"every row deleted", [&] { model.deleteAll(); }},
        {"rows again",
         [&] {
             model.appendRows({HostEntry{QStringLiteral("127.0.0.7"), {}, {}, {}}});
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        (void)proxy.index(0, 0);
        change.make();
        const int rows = proxy.QSortFilterProxyModel::rowCount();
        for (int row = -1; row <= rows; ++row) {
            for (int column = -1; column <= HostListModel::ColumnCount; ++column) {
                EXPECT_EQ(proxy.index(row, column), proxy.QSortFilterProxyModel::index(row, column))
                    << row << ", " << column;
            }
        }
    }
    EXPECT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.index(0, HostListModel::AddressColumn).data().toString(), QStringLiteral("127.0.0.7"));
}

TEST(DeleteQuestion, NamesTheHostByAddressAndUser) {
    EXPECT_EQ(deleteQuestion(HostEntry{QStringLiteral("127.0.0.2:3390"), QStringLiteral("运维"), {}, {}}),
              QStringLiteral("确定删除 127.0.0.2:3390（运维）？"));
    // An imported row may have no user name.
    EXPECT_EQ(deleteQuestion(HostEntry{QStringLiteral("127.0.0.2"), {}, {}, {}}),
              QStringLiteral("确定删除 127.0.0.2？"));
}

} // namespace
} // namespace hostrune
