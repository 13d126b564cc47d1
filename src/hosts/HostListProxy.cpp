#include "hosts/HostListProxy.h"

#include "hosts/HostListModel.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace hostrune {

namespace {

// Four decimal parts of one to three digits, each at most 255.
std::optional<quint32> dottedIpv4(QStringView host) {
    quint32 value = 0;
    int parts = 0;
    int digits = 0;
    quint32 part = 0;
    for (const QChar c : host) {
        if (c >= u'0' && c <= u'9') {
            if (++digits > 3) {
                return std::nullopt;
            }
            part = part * 10 + (c.unicode() - u'0');
        } else if (c == u'.' && digits > 0 && parts < 3) {
            if (part > 255) {
                return std::nullopt;
            }
            value = (value << 8) | part;
            ++parts;
            digits = 0;
            part = 0;
        } else {
            return std::nullopt;
        }
    }
    if (parts != 3 || digits == 0 || part > 255) {
        return std::nullopt;
    }
    return (value << 8) | part;
}

} // namespace

AddressSortKey addressSortKey(const QString& address) {
    AddressSortKey key;
    key.text = address;
    const qsizetype colon = address.indexOf(u':');
    key.hostLength = colon < 0 ? address.size() : colon;
    if (const std::optional<quint32> ipv4 = dottedIpv4(QStringView(address).first(key.hostLength))) {
        key.isIpv4 = true;
        key.ipv4 = *ipv4;
    }
    if (colon >= 0) {
        QStringView port = QStringView(address).sliced(colon + 1);
        const qsizetype next = port.indexOf(u':');
        if (next >= 0) {
            port = port.first(next);
        }
        if (!port.isEmpty()) {
            // The leading digits; a port that is no number orders as 0.
            key.port = 0;
            for (const QChar c : port) {
                if (c < u'0' || c > u'9' || key.port > 1'000'000'000) {
                    break;
                }
                key.port = key.port * 10 + (c.unicode() - u'0');
            }
        }
    }
    return key;
}

int compareAddressKeys(const AddressSortKey& a, const AddressSortKey& b) {
    if (a.isIpv4 != b.isIpv4) {
        return a.isIpv4 ? -1 : 1;
    }
    if (a.isIpv4 && a.ipv4 != b.ipv4) {
        return a.ipv4 < b.ipv4 ? -1 : 1;
    }
    if (!a.isIpv4) {
        const int byHost = QStringView(a.text)
                               .first(a.hostLength)
                               .compare(QStringView(b.text).first(b.hostLength), Qt::CaseInsensitive);
        if (byHost != 0) {
            return byHost;
        }
    }
    if (a.port != b.port) {
        return a.port < b.port ? -1 : 1;
    }
    return a.text.compare(b.text);
}

int compareAddresses(const QString& left, const QString& right) {
    return compareAddressKeys(addressSortKey(left), addressSortKey(right));
}

HostListProxy::HostListProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortLocaleAware(true);
    setDynamicSortFilter(true);
    // Connected before anything else hears of the change, so no one gets an index made from what was there before.
    const auto forget = [this] { forgetTopLevel(); };
    connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(this, &QAbstractItemModel::rowsInserted, this, forget);
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(this, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(this, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
    connect(this, &QAbstractItemModel::rowsMoved, this, forget);
    connect(this, &QAbstractItemModel::columnsAboutToBeInserted, this, forget);
    connect(this, &QAbstractItemModel::columnsInserted, this, forget);
    connect(this, &QAbstractItemModel::columnsAboutToBeRemoved, this, forget);
    connect(this, &QAbstractItemModel::columnsRemoved, this, forget);
    connect(this, &QAbstractItemModel::columnsAboutToBeMoved, this, forget);
    connect(this, &QAbstractItemModel::columnsMoved, this, forget);
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(this, &QAbstractItemModel::modelReset, this, forget);
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    connect(this, &QAbstractItemModel::layoutChanged, this, forget);
}

QModelIndex HostListProxy::index(int row, int column, const QModelIndex& parent) const {
    if (!parent.isValid() && m_topLevelRows >= 0) {
        if (row < 0 || column < 0 || row >= m_topLevelRows || column >= m_topLevelColumns) {
            return {};
        }
        return createIndex(row, column, m_topLevel);
    }
    const QModelIndex found = QSortFilterProxyModel::index(row, column, parent);
    if (!parent.isValid() && found.isValid()) {
        m_topLevel = found.internalPointer();
        m_topLevelRows = QSortFilterProxyModel::rowCount();
        m_topLevelColumns = QSortFilterProxyModel::columnCount();
    }
    return found;
}

void HostListProxy::dropSortKeys() {
    m_addressKeysValid = false;
    m_userNameRanksValid = false;
    for (TextKeys& keys : m_textKeys) {
        keys.valid = false;
    }
}

void HostListProxy::updateSortKeys(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    const QAbstractItemModel* model = sourceModel();
    if (firstColumn <= HostListModel::UserNameColumn && lastColumn >= HostListModel::UserNameColumn) {
        m_userNameRanksValid = false;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        if (m_addressKeysValid && firstColumn <= HostListModel::AddressColumn &&
            lastColumn >= HostListModel::AddressColumn && row < m_addressKeys.size()) {
            m_addressKeys[row] = addressSortKey(model->index(row, HostListModel::AddressColumn).data().toString());
        }
        for (int column = HostListModel::UserNameColumn; column <= HostListModel::StatusColumn; ++column) {
            TextKeys& keys = m_textKeys[column - HostListModel::UserNameColumn];
            if (keys.valid && column >= firstColumn && column <= lastColumn && row < int(keys.keys.size())) {
                keys.keys[row] = m_collator.sortKey(model->index(row, column).data().toString());
            }
        }
    }
}

void HostListProxy::setSourceModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& connection : m_sourceConnections) {
        disconnect(connection);
    }
    m_sourceConnections.clear();
    dropSortKeys();
    forgetTopLevel();
    if (model != nullptr) {
        // Connected before the proxy's own handling, so a sort that follows a change never sees a stale key.
        const auto drop = [this] { dropSortKeys(); };
        m_sourceConnections = {
            // Rows added at the end (adding, loading and importing in pieces) keep the keys there are and get their
            // own; rows put anywhere else move every row after them.
            connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex&, int first) {
                        if (first != sourceModel()->rowCount()) {
                            dropSortKeys();
                        }
                        m_userNameRanksValid = false;
                    }),
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex&, int first, int last) { addSortKeys(first, last); }),
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, drop),
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, drop),
            connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, drop),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        updateSortKeys(topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column());
                    }),
        };
    }
    QSortFilterProxyModel::setSourceModel(model);
    forgetTopLevel();
    if (model != nullptr) {
        // Rows come and go one by one (adding, deleting) or all at once (loading, import), shown or not; connected
        // after the proxy's own handling, so the counts are those after the change.
        const auto changed = [this] { emit countsChanged(); };
        m_sourceConnections.append({connect(model, &QAbstractItemModel::rowsInserted, this, changed),
                                    connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
                                    connect(model, &QAbstractItemModel::modelReset, this, changed)});
    }
    emit countsChanged();
}

void HostListProxy::addSortKeys(int first, int last) {
    const QAbstractItemModel* model = sourceModel();
    if (m_addressKeysValid && first == m_addressKeys.size()) {
        for (int row = first; row <= last; ++row) {
            m_addressKeys.append(addressSortKey(model->index(row, HostListModel::AddressColumn).data().toString()));
        }
    } else {
        m_addressKeysValid = false;
    }
    for (int column = HostListModel::UserNameColumn; column <= HostListModel::StatusColumn; ++column) {
        TextKeys& keys = m_textKeys[column - HostListModel::UserNameColumn];
        if (keys.valid && first == int(keys.keys.size())) {
            for (int row = first; row <= last; ++row) {
                keys.keys.push_back(m_collator.sortKey(model->index(row, column).data().toString()));
            }
        } else {
            keys.valid = false;
        }
    }
}

Qt::ItemFlags HostListProxy::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return QSortFilterProxyModel::flags(index);
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void HostListProxy::sort(int column, Qt::SortOrder order) {
    // A whole sort by user name compares places in the order of all names, worked out once.
    if (column == HostListModel::UserNameColumn && sourceModel() != nullptr && sourceModel()->rowCount() > 0) {
        userNameRank(0);
    }
    QSortFilterProxyModel::sort(column, order);
}

const AddressSortKey& HostListProxy::addressKey(int sourceRow) const {
    if (!m_addressKeysValid) {
        const QAbstractItemModel* model = sourceModel();
        const int rows = model->rowCount();
        m_addressKeys.resize(rows);
        for (int row = 0; row < rows; ++row) {
            m_addressKeys[row] = addressSortKey(model->index(row, HostListModel::AddressColumn).data().toString());
        }
        m_addressKeysValid = true;
    }
    return m_addressKeys.at(sourceRow);
}

const QCollatorSortKey& HostListProxy::textKey(int sourceRow, int column) const {
    TextKeys& keys = m_textKeys[column - HostListModel::UserNameColumn];
    if (!keys.valid) {
        const QAbstractItemModel* model = sourceModel();
        const int rows = model->rowCount();
        keys.keys.clear();
        keys.keys.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            keys.keys.push_back(m_collator.sortKey(model->index(row, column).data().toString()));
        }
        keys.valid = true;
    }
    return keys.keys.at(sourceRow);
}

int HostListProxy::userNameRank(int sourceRow) const {
    if (!m_userNameRanksValid) {
        const int rows = sourceModel()->rowCount();
        std::vector<int> order(rows);
        std::iota(order.begin(), order.end(), 0);
        const auto key = [this](int row) -> const QCollatorSortKey& {
            return textKey(row, HostListModel::UserNameColumn);
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a).compare(key(b)) < 0; });
        m_userNameRanks.assign(rows, 0);
        int rank = 0;
        for (int i = 0; i < rows; ++i) {
            // Equal names share a place, so the sort keeps their stored order.
            if (i > 0 && key(order[i - 1]).compare(key(order[i])) != 0) {
                ++rank;
            }
            m_userNameRanks[order[i]] = rank;
        }
        m_userNameRanksValid = true;
    }
    return m_userNameRanks.at(sourceRow);
}

void HostListProxy::setFilterText(const QString& text) {
    if (text == m_filter) {
        return;
    }
    m_filter = text;
    if (sortColumn() == HostListModel::UserNameColumn && sourceModel() != nullptr && sourceModel()->rowCount() > 0) {
        userNameRank(0);
    }
    // One change of the whole layout: taking back a letter may bring thousands of rows back, scattered over the
    // list, which row by row would reach the view as thousands of insertions.
    invalidate();
    emit countsChanged();
}

bool HostListProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_filter.isEmpty()) {
        return true;
    }
    const QAbstractItemModel* model = sourceModel();
    for (const int column : {HostListModel::AddressColumn, HostListModel::UserNameColumn}) {
        if (model->index(sourceRow, column, sourceParent).data().toString().contains(m_filter, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool HostListProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (left.column() != right.column()) {
        return QSortFilterProxyModel::lessThan(left, right);
    }
    switch (left.column()) {
    case HostListModel::AddressColumn:
        return compareAddressKeys(addressKey(left.row()), addressKey(right.row())) < 0;
    case HostListModel::UserNameColumn:
        // Rows placed one by one as they arrive compare their keys; a whole sort has the places ready (sort).
        if (!m_userNameRanksValid) {
            return textKey(left.row(), left.column()).compare(textKey(right.row(), right.column())) < 0;
        }
        return userNameRank(left.row()) < userNameRank(right.row());
    case HostListModel::StatusColumn:
        // As the system's language orders text, the same as a locale-aware comparison but worked out once a row.
        return textKey(left.row(), left.column()).compare(textKey(right.row(), right.column())) < 0;
    default:
        break;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace hostrune
