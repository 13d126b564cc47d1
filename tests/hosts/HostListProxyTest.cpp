#include "hosts/HostListProxy.h"
#include "hosts/HostCommands.h"

#include "common/RankingLatch.h"
#include "core/HostEntry.h"
#include "hosts/HostListModel.h"

#include <QCollator>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace hostrune {
namespace {

using test::RankingLatch;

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

// The model rows a proxy shows, top to bottom.
QList<int> shownRows(const HostListProxy& proxy) {
    QList<int> rows;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        rows << proxy.mapToSource(proxy.index(row, 0)).row();
    }
    return rows;
}

// What the list shows, worked out without the proxy: the rows the filter keeps, in their stored order, sorted stably
// by the texts the cells show (a descending sort keeps equal rows in their stored order too).
QList<int> expectedRows(const HostListModel& model, int column, Qt::SortOrder order, const QString& filter) {
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, HostListModel::AddressColumn).data().toString().contains(filter, Qt::CaseInsensitive) ||
            model.index(row, HostListModel::UserNameColumn).data().toString().contains(filter, Qt::CaseInsensitive)) {
            rows << row;
        }
    }
    // Texts order as their collation keys do, which is what the list sorts by. (Where the system's collation is
    // Wine's, its keys and its direct comparison disagree on some texts; on Linux and Windows they agree.)
    QCollator collator;
    const auto text = [&](int row) { return model.index(row, column).data().toString(); };
    const auto less = [&](int a, int b) {
        return column == HostListModel::AddressColumn
                   ? compareAddresses(text(a), text(b)) < 0
                   : collator.sortKey(text(a)).compare(collator.sortKey(text(b))) < 0;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return order == Qt::AscendingOrder ? less(a, b) : less(b, a); });
    return rows;
}

// A sort whose places are worked out on a worker ends in the order a sort of the shown texts gives, for every column
// and both orders, under a filter, with equal cells (and long texts equal as far as they are shown) in their stored
// order; a row that changes or comes while the worker works has the places taken again; and the order stays right as
// cells change afterwards. Until it ends, the rows keep their order.
TEST(HostListProxy, ASortInTheBackgroundEndsAsASortOfTheShownTexts) {
    const QString longName = QString(400, u'长');
    const struct {
        int column;
        Qt::SortOrder order;
        const char* filter;
        bool changeWhileWorking; // the status column is sorted at once
    } cases[] = {
        {HostListModel::AddressColumn, Qt::AscendingOrder, "", false},
        {HostListModel::AddressColumn, Qt::DescendingOrder, "127.0.0.", true},
        {HostListModel::UserNameColumn, Qt::AscendingOrder, "", true},
        {HostListModel::UserNameColumn, Qt::DescendingOrder, "a", false},
        {HostListModel::StatusColumn, Qt::DescendingOrder, "", false},
        {HostListModel::StatusColumn, Qt::AscendingOrder, "127", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << (c.order == Qt::AscendingOrder ? " up" : " down")
                                        << ", filter " << c.filter << (c.changeWhileWorking ? ", changed" : ""));
        HostListModel model;
        const char* rows[][2] = {{"127.0.0.12", "运维"},         {"127.0.0.3", "zhang"},      {"127.0.1.1", "Admin"},
                                 {"127.0.0.100:3390", "管理员"}, {"127.0.0.3:3390", "admin"}, {"server-a", "li"},
                                 {"127.0.0.3", "运维"},          {"127.0.0.20", "b"},         {"Server-A", "zhang"}};
        for (const auto& row : rows) {
            model.appendRows({HostEntry{QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), {}, {}}});
        }
        model.appendRows({HostEntry{QStringLiteral("127.0.0.5"), longName + u'b', {}, {}},
                          HostEntry{QStringLiteral("127.0.0.4"), longName + u'a', {}, {}}});
        for (int row = 0; row < model.rowCount(); ++row) {
            model.setStatus(row, HostStatus(row % 4));
        }
        HostListProxy proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterText(QString::fromUtf8(c.filter));
        const QList<int> before = shownRows(proxy);
        int done = 0;
        {
            RankingLatch latch;
            proxy.sortInBackground(c.column, c.order, [&] { ++done; });
            if (c.column != HostListModel::StatusColumn) {
                latch.waitForWorker();
                EXPECT_TRUE(proxy.isSortingInBackground());
                EXPECT_EQ(shownRows(proxy), before);
                EXPECT_EQ(done, 0);
                if (c.changeWhileWorking) {
                    model.writeCell(0, c.column, QStringLiteral("127.0.0.1"));
                    model.appendRows({HostEntry{QStringLiteral("127.0.0.2"), QStringLiteral("Admin"), {}, {}}});
                }
            }
            latch.open();
            ASSERT_TRUE(QTest::qWaitFor([&] { return done > 0; }));
        }
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(proxy.isSortingInBackground());
        EXPECT_EQ(proxy.sortColumn(), c.column);
        EXPECT_EQ(proxy.sortOrder(), c.order);
        const QString filter = QString::fromUtf8(c.filter);
        const auto texts = [&](const QList<int>& rows) {
            QStringList shown;
            for (const int row : rows) {
                shown << model.index(row, c.column).data().toString();
            }
            return shown;
        };
#ifdef Q_OS_WIN
        // On Windows (seen under Wine) Qt's collation keys of two equal texts do not always compare equal, so equal
        // cells keep no fixed order there: the texts are compared.
        EXPECT_EQ(texts(shownRows(proxy)), texts(expectedRows(model, c.column, c.order, filter)));
#else
        EXPECT_EQ(shownRows(proxy), expectedRows(model, c.column, c.order, filter));
#endif
        // Cells of the sorted column change: each row moves to its place among the others (a row placed alone goes
        // before or after those equal to it, so the texts are compared).
        model.writeCell(2, c.column, QStringLiteral("127.0.0.0"));
        model.setStatus(3, HostStatus::Unchecked);
        model.appendRows({HostEntry{QStringLiteral("127.0.0.250"), QStringLiteral("Admin"), {}, {}}});
        EXPECT_EQ(texts(shownRows(proxy)), texts(expectedRows(model, c.column, c.order, filter)));
    }
}

// A sort in the background gives way to a sort asked for meanwhile and to another model (what was to run when it
// ended runs then), and to the proxy's end (it runs never, and the worker's places go nowhere).
TEST(HostListProxy, ASortInTheBackgroundGivesWayToASortAnotherModelOrTheProxysEnd) {
    HostListModel model;
    model.appendRows({HostEntry{QStringLiteral("127.0.0.9"), QStringLiteral("b"), {}, {}},
                      HostEntry{QStringLiteral("127.0.0.1"), QStringLiteral("c"), {}, {}},
                      HostEntry{QStringLiteral("127.0.0.5"), QStringLiteral("a"), {}, {}}});
    HostListModel other;
    const struct {
        const char* what;
        std::function<void(HostListProxy&)> make;
        int done;
        QList<int> shown;
    } cases[] = {
        {"sorted by user", [](HostListProxy& proxy) { proxy.sort(HostListModel::UserNameColumn); }, 1, {2, 0, 1}},
        {"another model", [&](HostListProxy& proxy) { proxy.setSourceModel(&other); }, 1, {}},
        {"the proxy goes", [](HostListProxy& proxy) { delete &proxy; }, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RankingLatch latch;
        auto* proxy = new HostListProxy;
        proxy->setSourceModel(&model);
        int done = 0;
        proxy->sortInBackground(HostListModel::AddressColumn, Qt::AscendingOrder, [&] { ++done; });
        latch.waitForWorker();
        c.make(*proxy);
        EXPECT_EQ(done, c.done);
        latch.open();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(done, c.done);
        if (c.done > 0) {
            EXPECT_FALSE(proxy->isSortingInBackground());
            EXPECT_EQ(shownRows(*proxy), c.shown);
            delete proxy;
        }
    }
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
