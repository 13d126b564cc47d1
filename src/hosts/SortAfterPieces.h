#pragma once

#include <QPointer>
#include <QtGlobal>

class QAbstractItemView;
class QSortFilterProxyModel;
class QTreeView;

namespace hostrune {

// Holds the list's order while many rows go into it in pieces (a load, an import). A list sorted by a column would
// place each new row among all the rows before it: a piece's rows scattered over a list of a million, each place
// moving every row after it. Meanwhile the rows stand in their stored order under no sort (no column shows one, and
// none can be chosen), and finish() sorts the list once by the column the header had.
class SortAfterPieces {
public:
    // Over a tree view whose model is a sorting proxy, for `rowsToCome` rows. Nothing is held for any other view or
    // an unsorted list, nor for a few rows going into a list that has rows: placing them one by one costs less than
    // sorting it all again.
    SortAfterPieces(QAbstractItemView* view, qsizetype rowsToCome);
    // Sorts by the header's column and order, and lets the header be chosen again. Without it (the window is going)
    // the list stays unsorted; the header still names the column the window remembers. A list of many rows over the
    // host list's proxy is sorted once the places of its rows have been worked out on a worker thread
    // (HostListProxy::sortInBackground): it keeps its order until then and the window keeps turning.
    void finish();
    // The number of rows from which the places are worked out on a worker (tests make it small).
    static void setBackgroundRows(int rows);

private:
    QPointer<QTreeView> m_view;
    QPointer<QSortFilterProxyModel> m_proxy;
};

} // namespace hostrune
