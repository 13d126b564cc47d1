#include "hosts/HostListProxy.h"

#include "hosts/HostListModel.h"
#include "services/ProcessSetup.h"

#include <QMutex>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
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

std::function<void()>& rankingGate() {
    static std::function<void()> gate;
    return gate;
}

// The place of each of `rows` rows in the order `compare` gives (negative, zero or positive), rows that compare equal
// sharing a place, so that a stable sort by places keeps their order as a sort by the texts would. Sorted a block at
// a time and merged, asking `cancelled` between them: nothing is given back once it says so.
template <typename Compare> std::vector<int> placesOf(int rows, Compare compare, const std::atomic<bool>& cancelled) {
    const auto before = [&compare](int a, int b) {
        const int order = compare(a, b);
        return order != 0 ? order < 0 : a < b;
    };
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    constexpr int kBlock = 1 << 15;
    for (int first = 0; first < rows; first += kBlock) {
        if (cancelled.load(std::memory_order_relaxed)) {
            return {};
        }
        std::sort(order.begin() + first, order.begin() + qMin(rows, first + kBlock), before);
    }
    std::vector<int> merged(rows);
    for (int width = kBlock; width < rows; width *= 2) {
        for (int first = 0; first < rows; first += 2 * width) {
            if (cancelled.load(std::memory_order_relaxed)) {
                return {};
            }
            const int middle = qMin(rows, first + width);
            const int last = qMin(rows, first + 2 * width);
            std::merge(order.begin() + first, order.begin() + middle, order.begin() + middle, order.begin() + last,
                       merged.begin() + first, before);
        }
        order.swap(merged);
    }
    std::vector<int> places(rows);
    int place = 0;
    for (int i = 0; i < rows; ++i) {
        if (i > 0 && compare(order[i - 1], order[i]) != 0) {
            ++place;
        }
        places[order[i]] = place;
    }
    return places;
}

} // namespace

// A sort's places being worked out on a worker: the proxy waiting for them, until it goes or stops waiting.
struct HostListProxy::RankJob {
    std::atomic<bool> cancelled{false};
    QMutex mutex;
    HostListProxy* proxy = nullptr; // under the mutex
};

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

HostListProxy::~HostListProxy() {
    dropPending();
}

void HostListProxy::setRankingGate(std::function<void()> gate) {
    rankingGate() = std::move(gate);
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

void HostListProxy::ranksChanged(int firstColumn, int lastColumn) {
    for (const int column : {HostListModel::AddressColumn, HostListModel::UserNameColumn}) {
        if (column >= firstColumn && column <= lastColumn) {
            (column == HostListModel::AddressColumn ? m_addressRanksValid : m_userNameRanksValid) = false;
            ++m_rankVersions[column == HostListModel::AddressColumn ? 0 : 1];
        }
    }
}

void HostListProxy::dropSortKeys() {
    m_addressKeysValid = false;
    ranksChanged(HostListModel::AddressColumn, HostListModel::UserNameColumn);
    for (TextKeys& keys : m_textKeys) {
        keys.valid = false;
    }
}

void HostListProxy::updateSortKeys(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    const QAbstractItemModel* model = sourceModel();
    ranksChanged(firstColumn, lastColumn);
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
    const std::function<void()> done = dropPending();
    m_hosts = qobject_cast<const HostListModel*>(model);
    m_statusRanksValid = false;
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
                        ranksChanged(HostListModel::AddressColumn, HostListModel::UserNameColumn);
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
    if (done) {
        done();
    }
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
    const std::function<void()> done = dropPending();
    // A whole sort by address or user name compares places in the order of all of them, worked out once.
    if (sourceModel() != nullptr && sourceModel()->rowCount() > 0) {
        if (column == HostListModel::UserNameColumn) {
            userNameRank(0);
        } else if (column == HostListModel::AddressColumn) {
            addressRank(0);
        }
    }
    // The texts of the statuses may be in another language since the last sort.
    m_statusRanksValid = false;
    QSortFilterProxyModel::sort(column, order);
    if (done) {
        done();
    }
}

void HostListProxy::sortInBackground(int column, Qt::SortOrder order, std::function<void()> done) {
    if (const std::function<void()> before = dropPending()) {
        before();
    }
    if (m_hosts == nullptr || (column != HostListModel::AddressColumn && column != HostListModel::UserNameColumn)) {
        sort(column, order);
        if (done) {
            done();
        }
        return;
    }
    m_pending = PendingSort{column, order, std::move(done), nullptr, 0, 0};
    startRanking();
}

void HostListProxy::startRanking() {
    const int column = m_pending->column;
    auto job = std::make_shared<RankJob>();
    job->proxy = this;
    m_pending->job = job;
    m_pending->version = m_rankVersions[column == HostListModel::AddressColumn ? 0 : 1];
    // The worker's own collator, made as the proxy's: one collator is not to be used by two threads.
    const QLocale locale = m_collator.locale();
    const Qt::CaseSensitivity caseSensitivity = m_collator.caseSensitivity();
    const bool numeric = m_collator.numericMode();
    const bool ignorePunctuation = m_collator.ignorePunctuation();
    QThreadPool::globalInstance()->start([this, job, column, rows = m_hosts->hosts(), gate = rankingGate(), locale,
                                          caseSensitivity, numeric, ignorePunctuation]() mutable {
        if (gate) {
            gate();
        }
        std::vector<int> places;
        if (column == HostListModel::AddressColumn) {
            std::vector<AddressSortKey> keys;
            keys.reserve(rows.size());
            for (const HostEntry& entry : rows) {
                if (job->cancelled) {
                    break;
                }
                keys.push_back(addressSortKey(HostListModel::shownText(entry.address)));
            }
            if (!job->cancelled) {
                places = placesOf(
                    rows.size(), [&keys](int a, int b) { return compareAddressKeys(keys[a], keys[b]); },
                    job->cancelled);
            }
        } else {
            QCollator collator(locale);
            collator.setCaseSensitivity(caseSensitivity);
            collator.setNumericMode(numeric);
            collator.setIgnorePunctuation(ignorePunctuation);
            std::vector<QCollatorSortKey> keys;
            keys.reserve(rows.size());
            for (const HostEntry& entry : rows) {
                if (job->cancelled) {
                    break;
                }
                keys.push_back(collator.sortKey(HostListModel::shownText(entry.userName)));
            }
            if (!job->cancelled) {
                places = placesOf(
                    rows.size(), [&keys](int a, int b) { return keys[a].compare(keys[b]); }, job->cancelled);
            }
        }
        // Let go of the copy here: rows changed meanwhile leave it the only owner of a million rows. The keys are gone
        // too; what they took goes back to the system instead of staying with the process.
        rows = HostList();
        releaseFreedMemory();
        QMutexLocker lock(&job->mutex);
        if (job->proxy == nullptr || job->cancelled) {
            return;
        }
        // Posted to the proxy, which is still there (it waits for the mutex as it goes); an event posted to an object
        // that goes before it is delivered is dropped with it.
        auto arrived = std::make_shared<std::vector<int>>(std::move(places));
        QMetaObject::invokeMethod(
            job->proxy, [this, job, arrived] { ranksArrived(job, *arrived); }, Qt::QueuedConnection);
    });
}

void HostListProxy::ranksArrived(const std::shared_ptr<RankJob>& job, std::vector<int>& ranks) {
    if (!m_pending || m_pending->job != job) {
        return;
    }
    const int column = m_pending->column;
    const bool address = column == HostListModel::AddressColumn;
    const bool current =
        m_rankVersions[address ? 0 : 1] == m_pending->version && ranks.size() == std::size_t(sourceModel()->rowCount());
    if (!current && ++m_pending->tries < 3) {
        // Rows came, went or changed since the copy was taken: again from a new copy.
        startRanking();
        return;
    }
    if (current) {
        (address ? m_addressRanks : m_userNameRanks) = std::move(ranks);
        (address ? m_addressRanksValid : m_userNameRanksValid) = true;
    }
    // Rows that keep changing are sorted here and now, the places worked out on this thread.
    PendingSort pending = std::move(*m_pending);
    m_pending.reset();
    sort(pending.column, pending.order);
    if (pending.done) {
        pending.done();
    }
}

std::function<void()> HostListProxy::dropPending() {
    if (!m_pending) {
        return {};
    }
    std::function<void()> done = std::move(m_pending->done);
    if (const std::shared_ptr<RankJob>& job = m_pending->job) {
        job->cancelled = true;
        QMutexLocker lock(&job->mutex);
        job->proxy = nullptr;
    }
    m_pending.reset();
    return done;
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
        const auto key = [this](int row) -> const QCollatorSortKey& {
            return textKey(row, HostListModel::UserNameColumn);
        };
        const std::atomic<bool> never{false};
        m_userNameRanks = placesOf(
            rows, [&](int a, int b) { return key(a).compare(key(b)); }, never);
        m_userNameRanksValid = true;
    }
    return m_userNameRanks[sourceRow];
}

int HostListProxy::addressRank(int sourceRow) const {
    if (!m_addressRanksValid) {
        const int rows = sourceModel()->rowCount();
        if (rows > 0) {
            addressKey(0);
        }
        const std::atomic<bool> never{false};
        m_addressRanks = placesOf(
            rows, [this](int a, int b) { return compareAddressKeys(m_addressKeys[a], m_addressKeys[b]); }, never);
        m_addressRanksValid = true;
    }
    return m_addressRanks[sourceRow];
}

int HostListProxy::statusRank(int sourceRow) const {
    if (!m_statusRanksValid) {
        const HostStatus statuses[] = {HostStatus::Unchecked, HostStatus::Checking, HostStatus::Online,
                                       HostStatus::Offline};
        std::vector<QCollatorSortKey> keys;
        for (const HostStatus status : statuses) {
            keys.push_back(m_collator.sortKey(HostListModel::statusText(status)));
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The number of texts before it, so equal texts share a place.
            m_statusRanks[int(statuses[i])] = int(std::count_if(
                keys.begin(), keys.end(), [&](const QCollatorSortKey& other) { return other.compare(keys[i]) < 0; }));
        }
        m_statusRanksValid = true;
    }
    return m_statusRanks[int(m_hosts->status(sourceRow))];
}

void HostListProxy::setFilterText(const QString& text) {
    if (text == m_filter) {
        return;
    }
    m_filter = text;
    if (sourceModel() != nullptr && sourceModel()->rowCount() > 0) {
        if (sortColumn() == HostListModel::UserNameColumn) {
            userNameRank(0);
        } else if (sortColumn() == HostListModel::AddressColumn) {
            addressRank(0);
        }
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
        // As for user names.
        if (!m_addressRanksValid) {
            return compareAddressKeys(addressKey(left.row()), addressKey(right.row())) < 0;
        }
        return m_addressRanks[left.row()] < m_addressRanks[right.row()];
    case HostListModel::UserNameColumn:
        // Rows placed one by one as they arrive compare their keys; a whole sort has the places ready (sort).
        if (!m_userNameRanksValid) {
            return textKey(left.row(), left.column()).compare(textKey(right.row(), right.column())) < 0;
        }
        return m_userNameRanks[left.row()] < m_userNameRanks[right.row()];
    case HostListModel::StatusColumn:
        if (m_hosts != nullptr) {
            return statusRank(left.row()) < statusRank(right.row());
        }
        // As the system's language orders text, the same as a locale-aware comparison but worked out once a row.
        return textKey(left.row(), left.column()).compare(textKey(right.row(), right.column())) < 0;
    default:
        break;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace hostrune
