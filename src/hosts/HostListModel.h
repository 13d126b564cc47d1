#pragma once

#include "core/HostList.h"

#include <QAbstractTableModel>
#include <QList>
#include <optional>

namespace hostrune {

class HostStore;

// Text and background colour of one cell, as Windows colour values 0x00BBGGRR.
struct CellColour {
    qint32 row = 0;
    qint32 column = 0;
    qint32 textColour = 0;
    qint32 backColour = 0;
};

// The host list as the list view shows it: column captions, the status colours of each cell, and the rows of the
// host store (the one store of host rows while the program runs), which it edits in place. Cell colours live with
// their row, so they move with it when rows above are deleted. The password is a column for reading and writing rows
// but is never served to the view.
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
    // a cell's own colours.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows, for saving and for reading a whole row.
    const HostList& hosts() const { return m_hosts; }

    // List operations. A row or column out of range reads as the empty text and writes nothing.
    int appendRow();                                  // empty cells; returns the new index
    void appendRows(const QList<HostEntry>& entries); // one insertion for many rows (loading, import)
    QString readCell(int row, int column) const;
    void writeCell(int row, int column, const QString& text);
    HostEntry entry(int row) const; // all four columns; empty for a row out of range
    // Writes the address, user name and password of `row` and leaves its status.
    void updateHost(int row, const HostEntry& host);
    void deleteRow(int row); // later rows move up by one
    void deleteAll();

    // Cell colours. Absent means the list's own colours.
    void setCellColour(int row, int column, qint32 textColour, qint32 backColour);
    void clearCellColour(int row, int column);
    std::optional<CellColour> cellColour(int row, int column) const;
    QList<CellColour> cellColours() const; // every entry, ordered by row then column

private:
    HostList m_ownRows; // the rows of a model made without a store
    HostList& m_hosts;
    // Per row, usually empty; column/colours only, the row taken from the position.
    QList<QList<CellColour>> m_colours;
};

// The texts of one row; every text is empty for the index -1 or any row that does not exist.
HostEntry readHostEntry(const HostListModel& model, int row);

} // namespace hostrune
