/*
 * Serves the host rows as a four-column table for views, reading and editing a HostList in place:
 * either the model's own list or the store's. Each edit method brackets its change with Qt's
 * insert, remove or reset calls, or emits dataChanged. The store constructor turns those signals
 * into markModified for every change except a status-only one. Cell text is cut to kShownLength
 * for display, the password column is never served, and the status column takes its text and
 * colours from a fixed table indexed by the status value.
 */
#include "hosts/HostListModel.h"

#include "core/HostStore.h"

#include <QColor>
#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace hostrune {

namespace {

// The columns kept as text; the status is a value.
QString* cellText(HostEntry& entry, int column) {
    // Address, user name and password map to their fields; the status column and any other column
    // give nullptr, which callers read as "no text cell here".
    switch (column) {
    case HostListModel::AddressColumn:
        return &entry.address;
    case HostListModel::UserNameColumn:
        return &entry.userName;
    case HostListModel::PasswordColumn:
        return &entry.password;
    default:
        return nullptr;
    }
}

// The const overload reuses the mutable one; callers only read through the pointer it returns.
const QString* cellText(const HostEntry& entry, int column) {
    return cellText(const_cast<HostEntry&>(entry), column);
}

// A cell shows at most this many characters: laying out a whole megabyte of text at every repaint would freeze
// the window. The row keeps its text whole.
constexpr qsizetype kShownLength = 300;

} // namespace

QString HostListModel::shownText(const QString& text) {
    if (text.size() <= kShownLength) {
        return text;
    }
    // Never half of a surrogate pair.
    const qsizetype cut = text.at(kShownLength - 1).isHighSurrogate() ? kShownLength - 1 : kShownLength;
    // U+2026 is the ellipsis, so a 1000-character address shows as 300 characters followed by it.
    return text.left(cut) + QChar(0x2026);
}

namespace {

// How the status column draws each status: its text, and its text and background colours where it has its own
// (invalid colours: the list's own).
struct StatusLook {
    const char* text; // source text of the translation
    QColor foreground;
    QColor background;
};

const StatusLook& lookOf(HostStatus status) {
    // Indexed by the status's integer value, so the rows must stay in the order their comments
    // give. Unchecked's empty source text makes statusText return an empty string.
    static const StatusLook looks[] = {
        {"", QColor(), QColor()},                                                          // Unchecked
        {QT_TRANSLATE_NOOP("HostListModel", "检测中"), QColor(), QColor()},                // Checking
        {QT_TRANSLATE_NOOP("HostListModel", "在线"), QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0xFF, 0xFF)}, // blue on white
        {QT_TRANSLATE_NOOP("HostListModel", "离线"), QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF)}, // black on white
    };
    return looks[static_cast<int>(status)];
}

} // namespace

// m_hosts binds to m_ownRows, which is declared before it, so this model's reads and edits all
// land in its own list.
HostListModel::HostListModel(QObject* parent) : QAbstractTableModel(parent), m_hosts(m_ownRows) {}

// m_ownRows stays empty here; every row lives in the store's list.
HostListModel::HostListModel(HostStore& store, QObject* parent) : QAbstractTableModel(parent), m_hosts(store.hosts()) {
    // The store's load appends straight to the shared list, so the model relays the store's two
    // signals as begin/endInsertRows so that views learn of the new range.
    connect(&store, &HostStore::rowsAboutToBeLoaded, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&store, &HostStore::rowsLoaded, this, [this] { endInsertRows(); });
    // What Remote.db keeps changed: rows came or went, or a cell other than the status got a new text. The status
    // is never saved.
    const auto edited = [&store] { store.markModified(); };
    connect(this, &QAbstractItemModel::rowsInserted, &store, edited);
    connect(this, &QAbstractItemModel::rowsRemoved, &store, edited);
    connect(this, &QAbstractItemModel::modelReset, &store, edited);
    // Example: setStatus emits for the status column only, so onlyStatus is true and the store is
    // not marked. A writeCell on the address column does mark it. An empty roles list counts as a
    // text change.
    connect(this, &QAbstractItemModel::dataChanged, &store,
            [&store](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                const bool text = roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole);
                const bool onlyStatus = topLeft.column() == StatusColumn && bottomRight.column() == StatusColumn;
                if (text && !onlyStatus) {
                    store.markModified();
                }
            });
}

int HostListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_hosts.size();
}

QModelIndex HostListModel::index(int row, int column, const QModelIndex& parent) const {
    // Bounds are checked against m_hosts directly rather than through rowCount, and any valid
    // parent is refused because the table is flat.
    if (parent.isValid() || row < 0 || column < 0 || row >= m_hosts.size() || column >= ColumnCount) {
        return {};
    }
    return createIndex(row, column);
}

int HostListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HostListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_hosts.size() || index.column() >= ColumnCount) {
        return {};
    }
    const HostEntry& entry = m_hosts.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The status comes from the list's per-row status, not from the HostEntry fields.
        if (index.column() == StatusColumn) {
            return statusText(m_hosts.status(index.row()));
        }
        // The password stays in the row but never reaches a view, a proxy or anything that reads the model.
        if (index.column() == PasswordColumn) {
            return {};
        }
        // cellText cannot be null here: the status and password columns have already returned and
        // the column is below ColumnCount.
        return shownText(*cellText(entry, index.column()));
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (index.column() != StatusColumn) {
            return {};
        }
        const StatusLook& look = lookOf(m_hosts.status(index.row()));
        const QColor& colour = role == Qt::ForegroundRole ? look.foreground : look.background;
        // An invalid colour gives an empty QVariant, so the view uses its own palette; Unchecked
        // and Checking have no colours.
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    default:
        return {};
    }
}

QVariant HostListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case AddressColumn:
        return QCoreApplication::translate("HostListModel", "服务器IP地址");
    case UserNameColumn:
        return QCoreApplication::translate("HostListModel", "用户名");
    case StatusColumn:
        return QCoreApplication::translate("HostListModel", "在线状态");
    case PasswordColumn:
        return QCoreApplication::translate("HostListModel", "密码");
    default:
        return {};
    }
}

int HostListModel::appendRow() {
    const int index = m_hosts.size();
    beginInsertRows({}, index, index);
    m_hosts.append(HostEntry());
    endInsertRows();
    return index;
}

void HostListModel::appendRows(const QList<HostEntry>& entries) {
    if (entries.isEmpty()) {
        return;
    }
    const int first = m_hosts.size();
    // A single insertion covers the whole range: 5 entries appended to 10 rows announce rows 10 to
    // 14.
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    m_hosts.append(entries);
    endInsertRows();
}

QString HostListModel::readCell(int row, int column) const {
    if (!m_hosts.contains(row)) {
        return {};
    }
    if (column == StatusColumn) {
        return statusText(m_hosts.status(row));
    }
    const QString* text = cellText(m_hosts.at(row), column);
    return text ? *text : QString();
}

void HostListModel::writeCell(int row, int column, const QString& text) {
    HostEntry* entry = m_hosts.find(row);
    if (!entry) {
        return;
    }
    // The status column has no text cell, so a write to it changes nothing; setStatus is the only
    // way to change a status.
    QString* cell = cellText(*entry, column);
    if (!cell) {
        return;
    }
    *cell = text;
    const QModelIndex changed = index(row, column);
    // Only the text roles are named, which is what makes the store's handler mark the store as
    // modified.
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void HostListModel::setStatus(int row, HostStatus status) {
    // When the list's setStatus returns false, nothing is announced.
    if (!m_hosts.setStatus(row, status)) {
        return;
    }
    const QModelIndex changed = index(row, StatusColumn);
    // The colour roles are included because the status's look changes with its value.
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole, Qt::BackgroundRole});
}

void HostListModel::setStatusOfRow(quint64 rowId, HostStatus status) {
    // The id is turned into the row it has now, since rows may have moved or been deleted since
    // the id was taken.
    setStatus(m_hosts.rowOf(rowId), status);
}

void HostListModel::setStatusesOfRows(const QList<RowStatus>& statuses) {
    std::vector<int> changed;
    changed.reserve(statuses.size());
    for (const RowStatus& found : statuses) {
        const int row = m_hosts.rowOf(found.rowId);
        if (m_hosts.setStatus(row, found.status)) {
            changed.push_back(row);
        }
    }
    // Sorting puts neighbouring rows next to each other so they can be announced as runs.
    std::sort(changed.begin(), changed.end());
    const QList<int> roles = {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole, Qt::BackgroundRole};
    for (std::size_t first = 0; first < changed.size();) {
        std::size_t last = first;
        // Example: changed rows 3, 4, 5 and 9 give two signals, 3–5 and 9. Because the test is
        // `<=`, the same row listed twice stays in one run.
        while (last + 1 < changed.size() && changed[last + 1] <= changed[last] + 1) {
            ++last;
        }
        emit dataChanged(index(changed[first], StatusColumn), index(changed[last], StatusColumn), roles);
        first = last + 1;
    }
}

HostStatus HostListModel::status(int row) const {
    return m_hosts.status(row);
}

QString HostListModel::statusText(HostStatus status) {
    const char* text = lookOf(status).text;
    return *text ? QCoreApplication::translate("HostListModel", text) : QString();
}

HostEntry HostListModel::entry(int row) const {
    return m_hosts.entry(row);
}

void HostListModel::updateHost(int row, const HostEntry& host) {
    HostEntry* entry = m_hosts.find(row);
    if (!entry) {
        return;
    }
    entry->address = host.address;
    entry->userName = host.userName;
    entry->password = host.password;
    // One signal spans columns 0 to 3, so it also covers the status column between them, even
    // though the status is left as it was.
    emit dataChanged(index(row, AddressColumn), index(row, PasswordColumn), {Qt::DisplayRole, Qt::EditRole});
}

void HostListModel::deleteRow(int row) {
    if (!m_hosts.contains(row)) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_hosts.remove(row);
    endRemoveRows();
}

void HostListModel::deleteAll() {
    if (m_hosts.isEmpty()) {
        return;
    }
    // The whole list is cleared under a model reset rather than a row removal; the store's handler
    // treats modelReset as an edit.
    beginResetModel();
    m_hosts.clear();
    endResetModel();
}

HostEntry readHostEntry(const HostListModel& model, int row) {
    return model.entry(row);
}

} // namespace hostrune
