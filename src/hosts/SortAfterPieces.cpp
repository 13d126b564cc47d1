#include "hosts/SortAfterPieces.h"

#include "hosts/HostListProxy.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace hostrune {

namespace {

// Placing a row in a sorted list of n rows moves about n entries of its maps; sorting n rows compares about
// n log n pairs, each dozens of times dearer than moving an entry: from about this many rows sorting once is the
// cheaper.
constexpr qsizetype kManyRows = 1000;

// Below this many rows the whole sort takes a few milliseconds: sorted at once.
int g_backgroundRows = 50000;

} // namespace

SortAfterPieces::SortAfterPieces(QAbstractItemView* view, qsizetype rowsToCome)
    : m_view(qobject_cast<QTreeView*>(view)) {
    if (!m_view || !m_view->isSortingEnabled()) {
        return;
    }
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(m_view->model());
    if (proxy == nullptr || proxy->sortColumn() < 0 || proxy->sourceModel() == nullptr ||
        (rowsToCome < kManyRows && proxy->sourceModel()->rowCount() > 0)) {
        return;
    }
    m_proxy = proxy;
    m_proxy->sort(-1);
    m_view->header()->setSortIndicatorShown(false);
    m_view->header()->setSectionsClickable(false);
}

void SortAfterPieces::setBackgroundRows(int rows) {
    g_backgroundRows = rows;
}

void SortAfterPieces::finish() {
    if (!m_proxy || !m_view) {
        return;
    }
    QHeaderView* header = m_view->header();
    const auto chooseAgain = [header = QPointer<QHeaderView>(header)] {
        if (header) {
            header->setSortIndicatorShown(true);
            header->setSectionsClickable(true);
        }
    };
    auto* hosts = qobject_cast<HostListProxy*>(m_proxy.data());
    if (hosts != nullptr && hosts->totalCount() >= g_backgroundRows) {
        hosts->sortInBackground(header->sortIndicatorSection(), header->sortIndicatorOrder(), chooseAgain);
    } else {
        m_proxy->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
        chooseAgain();
    }
    m_proxy = nullptr;
}

} // namespace hostrune
