#pragma once

#include <QCollator>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hostrune {

class HostListModel;

// How the address column orders two address texts: hosts written as dotted IPv4 addresses by their number
// (127.0.1.2 before 127.0.1.10), then every other host as text, letters in either case; the same host orders by
// its port, a missing port counting as 3389. Negative, zero or positive, as a comparison.
int compareAddresses(const QString& left, const QString& right);

// An address text taken apart once, for sorting many rows.
struct AddressSortKey {
    QString text;
    qsizetype hostLength = 0; // the host is the text before the first ":"
    bool isIpv4 = false;
    quint32 ipv4 = 0;
    qint64 port = 3389;
};
AddressSortKey addressSortKey(const QString& address);
int compareAddressKeys(const AddressSortKey& left, const AddressSortKey& right);

// What the host list shows of the host list model: the rows whose address or user name contain the filter text,
// ordered by the column the person chose. It is a view only: the model keeps its rows and their (saved) order,
// the monitor works on the model, and a command finds its row in the model through mapToSource.
class HostListProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit HostListProxy(QObject* parent = nullptr);
    ~HostListProxy() override;

    void setSourceModel(QAbstractItemModel* model) override;
    // The tree view asks for the index of every row each time it lays its rows out (after every piece of a load):
    // rows of the top level are answered without looking up their parent's mapping, which was most of that cost.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Sorts as sort() does once the place of every row in the order of `column` has been worked out on a worker
    // thread, from a copy of the rows taken now: the window's thread then only compares two numbers a pair (a million
    // rows sorted by address held it most of a second). Until then the rows keep their order and the window keeps
    // turning; rows that change meanwhile are taken again. `done` runs on the window's thread once the rows are
    // sorted, or once a sort(), a new request or another model came first; never after the proxy has gone. Over
    // anything but a host list model, and for the status column (its order is that of four values), it sorts at
    // once.
    void sortInBackground(int column, Qt::SortOrder order, std::function<void()> done);
    bool isSortingInBackground() const { return m_pending.has_value(); }
    // Runs on the worker before it works out the places (tests hold it there); empty: nothing.
    static void setRankingGate(std::function<void()> gate);
    // Every row's flags are the same: answered without finding the row in the model (the tree view asks for each
    // row whenever rows come).
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Shows only rows whose address or user name contain `text` anywhere, letters in either case; the empty text
    // shows every row.
    void setFilterText(const QString& text);
    QString filterText() const { return m_filter; }

    // Rows shown and rows in the model.
    int shownCount() const { return rowCount(); }
    int totalCount() const { return sourceModel() != nullptr ? sourceModel()->rowCount() : 0; }

signals:
    // The shown or the total count may have changed; once per filter change, not once per row.
    void countsChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    struct RankJob;
    struct PendingSort {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        std::function<void()> done;
        std::shared_ptr<RankJob> job;
        quint64 version = 0; // of the ranks of the column, when the copy of the rows was taken
        int tries = 0;
    };
    void startRanking();
    void ranksArrived(const std::shared_ptr<RankJob>& job, std::vector<int>& ranks);
    // Stops the worker of a sort in the background, if any, and hands back what is to run when it ends.
    std::function<void()> dropPending();
    void ranksChanged(int firstColumn, int lastColumn);

    // What every index of a top-level row carries: the base's record of the top level, and its size. Forgotten at
    // every change of rows, columns or layout, and looked up again by the next index.
    void forgetTopLevel() const { m_topLevelRows = -1; }
    mutable void* m_topLevel = nullptr;
    mutable int m_topLevelRows = -1;
    mutable int m_topLevelColumns = 0;

    // The sort keys of each model row, made for a column when a sort needs them, kept up to date as cells change and
    // dropped when rows come or go: a sort of 10,000 rows compares some 130,000 pairs, and every keystroke in the
    // filter sorts the rows it shows.
    const AddressSortKey& addressKey(int sourceRow) const;
    const QCollatorSortKey& textKey(int sourceRow, int column) const;
    void updateSortKeys(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void addSortKeys(int first, int last);
    void dropSortKeys();

    QString m_filter;
    QList<QMetaObject::Connection> m_sourceConnections;
    QCollator m_collator;
    mutable QList<AddressSortKey> m_addressKeys;
    mutable bool m_addressKeysValid = false;
    struct TextKeys {
        std::vector<QCollatorSortKey> keys;
        bool valid = false;
    };
    mutable TextKeys m_textKeys[2]; // user name, status
    // The place of each row's user name in the order of all user names: a keystroke's sort compares numbers. Made
    // anew after a user name changes, which is rare (a status changes often and keeps comparing keys).
    int userNameRank(int sourceRow) const;
    mutable std::vector<int> m_userNameRanks;
    mutable bool m_userNameRanksValid = false;
    // The same for addresses: their keys are as large as their text, and a million of them miss the caches.
    int addressRank(int sourceRow) const;
    mutable std::vector<int> m_addressRanks;
    mutable bool m_addressRanksValid = false;
    // Counts the changes that made the places of the addresses and user names out of date, so that places worked out
    // in the background from an older copy of the rows are known for what they are.
    quint64 m_rankVersions[2] = {0, 0};
    // Over the host list model: its status values, ordered as the system's language orders their texts (worked out
    // at each sort), stand for the status texts and their keys; a status changes often.
    int statusRank(int sourceRow) const;
    const HostListModel* m_hosts = nullptr;
    mutable std::array<int, 4> m_statusRanks = {0, 0, 0, 0};
    mutable bool m_statusRanksValid = false;

    std::optional<PendingSort> m_pending;
};

} // namespace hostrune
