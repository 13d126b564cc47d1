#pragma once

#include "core/HostList.h"

#include <QAbstractTableModel>
#include <QList>

namespace hostrune {

class HostStore;

// A status for the row with this id (HostList::idOf).
struct RowStatus {
    quint64 rowId = 0;
    HostStatus status = HostStatus::Unchecked;
};

// The host list as the list view shows it: column captions, the rows of the host store (the one store of host rows
// while the program runs), which it edits in place, and the status column drawn from each row's status value (its
// text and its colours, which therefore move with the row). The password is a column for reading and writing rows but
// is never served to the view.
class HostListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { AddressColumn = 0, UserNameColumn = 1, StatusColumn = 2, PasswordColumn = 3, ColumnCount = 4 };

    // Over rows of its own (tests, tools).
    explicit HostListModel(QObject* parent = nullptr);
    // Over the store's rows: shows the rows its load appends, and reports each edit of a saved column, row added or
    // row removed to it (HostStore::markModified).
    explicit HostListModel(HostStore& store, QObject* parent = nullptr);

    // Qt model interface; DisplayRole gives the cell text (nothing for the password), ForegroundRole/BackgroundRole
    // the colours of a status cell that has them (nothing: the list's own colours).
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Made without asking rowCount and columnCount through the model's interface: a sort of a million rows asks for
    // some forty million indexes.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows, for saving and for reading a whole row.
    const HostList& hosts() const { return m_hosts; }

    // List operations. A row or column out of range reads as the empty text and writes nothing. The status column
    // reads as its text and is written only through setStatus.
    int appendRow();                                  // empty cells; returns the new index
    void appendRows(const QList<HostEntry>& entries); // one insertion for many rows (loading, import)
    // Room for `more` rows to come, before they are appended in pieces.
    void reserveRows(qsizetype more) { m_hosts.reserve(m_hosts.size() + more); }
    QString readCell(int row, int column) const;
    void writeCell(int row, int column, const QString& text);
    void setStatus(int row, HostStatus status);
    // The status of the row with this id (HostList::idOf); nothing when that row is gone.
    void setStatusOfRow(quint64 rowId, HostStatus status);
    // Many at once (a slice of the monitor's results): rows that are gone are passed over, and the rows that changed
    // are announced in runs of neighbours rather than one by one, which the views and the sorting view above handle
    // in far less time.
    void setStatusesOfRows(const QList<RowStatus>& statuses);
    HostStatus status(int row) const;

    // What the status column shows for a status: "检测中", "在线", "离线", or nothing before any check.
    static QString statusText(HostStatus status);
    // What a cell of the address or user name column shows of its text (a very long text is cut short).
    static QString shownText(const QString& text);

    HostEntry entry(int row) const; // all four columns; empty for a row out of range
    // Writes the address, user name and password of `row` and leaves its status.
    void updateHost(int row, const HostEntry& host);
    void deleteRow(int row); // later rows move up by one
    void deleteAll();

private:
    HostList m_ownRows; // the rows of a model made without a store
    HostList& m_hosts;
};

// The texts of one row; every text is empty for the index -1 or any row that does not exist.
HostEntry readHostEntry(const HostListModel& model, int row);

} // namespace hostrune
