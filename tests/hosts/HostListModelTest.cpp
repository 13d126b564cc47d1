#include "hosts/HostListModel.h"

#include "common/TestPrinters.h"

#include <gtest/gtest.h>

#include <QColor>

using namespace hostrune;

namespace {

HostEntry host(const QString& address, const QString& user = {}, const QString& password = {}) {
    return HostEntry{address, user, {}, password};
}

QStringList addresses(const HostListModel& model) {
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        result << model.readCell(row, HostListModel::AddressColumn);
    }
    return result;
}

} // namespace

TEST(HostListModel, ColumnsAndCaptions) {
    HostListModel model;
    EXPECT_EQ(model.columnCount(), 4);
    const QStringList captions = {"服务器IP地址", "用户名", "在线状态", "密码"};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), captions[column]);
    }
}

TEST(HostListModel, CellsReadWriteAndOutOfRange) {
    HostListModel model;
    EXPECT_EQ(model.appendRow(), 0);
    EXPECT_EQ(model.appendRow(), 1);
    QList<QModelIndex> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { changed << from; });
    model.writeCell(1, HostListModel::AddressColumn, "127.0.0.5:3390");
    model.writeCell(1, HostListModel::UserNameColumn, "administrator");
    model.setStatus(1, HostStatus::Checking);
    model.writeCell(1, HostListModel::PasswordColumn, "pw");
    ASSERT_EQ(changed.size(), 4);
    EXPECT_EQ(changed[2], model.index(1, 2));
    EXPECT_EQ(changed[3], model.index(1, 3));

    const HostEntry e = readHostEntry(model, 1);
    EXPECT_EQ(e.address, "127.0.0.5:3390");
    EXPECT_EQ(e.userName, "administrator");
    EXPECT_EQ(e.status, HostStatus::Checking);
    EXPECT_EQ(model.readCell(1, HostListModel::StatusColumn), "检测中");
    EXPECT_EQ(e.password, "pw");
    // The password is kept in the row, never served to a view.
    EXPECT_FALSE(model.data(model.index(1, 3)).isValid());
    EXPECT_FALSE(model.data(model.index(1, 3), Qt::EditRole).isValid());

    // Rows and columns that do not exist read as empty and take no writes.
    model.writeCell(5, 0, "x");
    model.writeCell(-1, 0, "x");
    model.writeCell(0, 4, "x");
    model.writeCell(1, HostListModel::StatusColumn, "在线"); // the status is a value, never a text
    model.setStatus(1, HostStatus::Checking);                // unchanged: nothing to redraw
    model.setStatus(5, HostStatus::Online);
    EXPECT_EQ(changed.size(), 4);
    EXPECT_EQ(model.status(1), HostStatus::Checking);
    EXPECT_EQ(model.readCell(-1, 0), "");
    EXPECT_EQ(model.readCell(2, 0), "");
    EXPECT_EQ(model.readCell(1, 7), "");
    const HostEntry none = readHostEntry(model, -1);
    EXPECT_TRUE(none.address.isEmpty() && none.userName.isEmpty() && none.status == HostStatus::Unchecked &&
                none.password.isEmpty());
}

TEST(HostListModel, AppendRowsIsOneInsertionAndKeepsOrder) {
    HostListModel model;
    model.appendRows({host("a")});
    int inserts = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        ++inserts;
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last, 3);
    });
    model.appendRows({host("b", "u"), host("c"), host("d", "", "p")});
    model.appendRows({});
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(addresses(model), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(model.readCell(1, 1), "u");
    EXPECT_EQ(model.readCell(3, 3), "p");
}

// The status column's texts and colours, as values: a wrong colour anywhere in the program fails here.
TEST(HostListModel, StatusTextsAndColours) {
    const QColor blue(0, 0, 255);
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const struct {
        HostStatus status;
        const char* text;
        QColor foreground; // invalid: the list's own colours
        QColor background;
    } cases[] = {
        {HostStatus::Unchecked, "", {}, {}},
        {HostStatus::Checking, "检测中", {}, {}},
        {HostStatus::Online, "在线", blue, white},
        {HostStatus::Offline, "离线", black, white},
    };
    HostListModel model;
    model.appendRows({host("a", "u", "p")});
    for (const auto& c : cases) {
        model.setStatus(0, c.status);
        const QModelIndex cell = model.index(0, HostListModel::StatusColumn);
        EXPECT_EQ(model.data(cell).toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(HostListModel::statusText(c.status), QString::fromUtf8(c.text));
        EXPECT_EQ(model.data(cell, Qt::ForegroundRole).value<QColor>(), c.foreground) << c.text;
        EXPECT_EQ(model.data(cell, Qt::BackgroundRole).value<QColor>(), c.background) << c.text;
        // The other cells always keep the list's own colours.
        for (int column : {0, 1, 3}) {
            EXPECT_FALSE(model.data(model.index(0, column), Qt::ForegroundRole).isValid());
            EXPECT_FALSE(model.data(model.index(0, column), Qt::BackgroundRole).isValid());
        }
    }
}

TEST(HostListModel, DeleteMovesLaterRowsAndTheirStatus) {
    HostListModel model;
    model.appendRows({host("a"), host("b"), host("c")});
    model.setStatus(2, HostStatus::Online);
    model.setStatus(0, HostStatus::Offline);
    const quint64 idOfC = model.hosts().idOf(2);
    model.deleteRow(1);
    model.deleteRow(9);
    EXPECT_EQ(addresses(model), (QStringList{"a", "c"}));
    EXPECT_EQ(model.status(1), HostStatus::Online);
    EXPECT_EQ(model.data(model.index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));

    // A result reported by row id lands on the row that moved; one for a deleted row on nothing.
    const quint64 idOfA = model.hosts().idOf(0);
    model.setStatusOfRow(idOfC, HostStatus::Offline);
    model.deleteRow(0);
    model.setStatusOfRow(idOfA, HostStatus::Online);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.status(0), HostStatus::Offline);

    // After deleting everything, new rows start unchecked, in the list's own colours.
    model.deleteAll();
    EXPECT_EQ(model.rowCount(), 0);
    model.appendRows({host("d")});
    EXPECT_EQ(model.readCell(0, HostListModel::StatusColumn), "");
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::ForegroundRole).isValid());
}

// A slice of the monitor's results: a row that is gone gets nothing, a row whose status stays is not announced, and
// the rows that changed are announced in runs of neighbours.
TEST(HostListModel, StatusesOfManyRowsComeInRunsOfNeighbours) {
    HostListModel model;
    model.appendRows({host("a"), host("b"), host("c"), host("d"), host("e"), host("f")});
    model.setStatus(2, HostStatus::Online);
    const auto id = [&](int row) { return model.hosts().idOf(row); };
    const quint64 gone = id(5);
    model.deleteRow(5);
    QList<std::pair<int, int>> announced;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         EXPECT_EQ(topLeft.column(), HostListModel::StatusColumn);
                         EXPECT_EQ(bottomRight.column(), HostListModel::StatusColumn);
                         announced.append({topLeft.row(), bottomRight.row()});
                     });
    model.setStatusesOfRows({{id(4), HostStatus::Offline},
                             {id(1), HostStatus::Online},
                             {gone, HostStatus::Online},
                             {id(2), HostStatus::Online},
                             {id(0), HostStatus::Offline},
                             {id(3), HostStatus::Online}});
    EXPECT_EQ(announced, (QList<std::pair<int, int>>{{0, 1}, {3, 4}}));
    EXPECT_EQ(model.readCell(0, HostListModel::StatusColumn), "离线");
    EXPECT_EQ(model.readCell(1, HostListModel::StatusColumn), "在线");
    EXPECT_EQ(model.readCell(3, HostListModel::StatusColumn), "在线");
    EXPECT_EQ(model.readCell(4, HostListModel::StatusColumn), "离线");
    EXPECT_EQ(model.rowCount(), 5);
}

TEST(HostListModel, LongFieldsAreShownCutAndKeptWhole) {
    const QString megabyte(1 << 20, u'x');
    // A surrogate pair across the cut: the cell never shows half of it.
    const QString pairAtCut = QString(299, u'a') + QString::fromUtf16(u"\U0001F600") + QStringLiteral("tail");
    HostListModel model;
    model.appendRows({host(megabyte, megabyte, megabyte), host("127.0.0.1", pairAtCut), host(QString(300, u'b'))});

    for (int column : {0, 1}) {
        const QString shown = model.data(model.index(0, column)).toString();
        EXPECT_EQ(shown.size(), 301);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << column;
        EXPECT_EQ(model.readCell(0, column), megabyte);
    }
    EXPECT_EQ(model.entry(0).password, megabyte);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString(299, u'a') + QChar(0x2026));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QString(300, u'b')); // at the limit: shown whole
}
