#include "hosts/HostListModel.h"

#include "core/HostStore.h"

#include <QColor>
#include <QCoreApplication>

#include <algorithm>

namespace hostrune {

namespace {

QString* cellText(HostEntry& entry, int column) {
    switch (column) {
    case HostListModel::AddressColumn:
        return &entry.address;
    case HostListModel::UserNameColumn:
        return &entry.userName;
    case HostListModel::StatusColumn:
        return &entry.status;
    case HostListModel::PasswordColumn:
        return &entry.password;
    default:
        return nullptr;
    }
}

const QString* cellText(const HostEntry& entry, int column) {
    return cellText(const_cast<HostEntry&>(entry), column);
}

// Windows colour values are 0x00BBGGRR.
QColor toQColor(qint32 value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

HostListModel::HostListModel(QObject* parent) : QAbstractTableModel(parent), m_hosts(m_ownRows) {}

HostListModel::HostListModel(HostStore& store, QObject* parent)
    : QAbstractTableModel(parent), m_hosts(store.hosts()) {
    m_colours.resize(m_hosts.size());
    connect(&store, &HostStore::rowsAboutToBeLoaded, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&store, &HostStore::rowsLoaded, this, [this] {
        m_colours.resize(m_hosts.size());
        endInsertRows();
    });
    // What Remote.db keeps changed: rows came or went, or a cell other than the status got a new text. The status
    // and the colours are never saved.
    const auto edited = [&store] { store.markModified(); };
    connect(this, &QAbstractItemModel::rowsInserted, &store, edited);
    connect(this, &QAbstractItemModel::rowsRemoved, &store, edited);
    connect(this, &QAbstractItemModel::modelReset, &store, edited);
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

int HostListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HostListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_hosts.size() || index.column() >= ColumnCount) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The password stays in the row but never reaches a view, a proxy or anything that reads the model.
        if (index.column() == PasswordColumn) {
            return {};
        }
        // The status is kept as the program's own word (the monitor compares it) and shown in the run's language.
        if (index.column() == StatusColumn && role == Qt::DisplayRole) {
            const QByteArray status = m_hosts.at(index.row()).status.toUtf8();
            return QCoreApplication::translate("HostListModel", status.constData());
        }
        return *cellText(m_hosts.at(index.row()), index.column());
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
        for (const CellColour& colour : m_colours.at(index.row())) {
            if (colour.column == index.column()) {
                return toQColor(role == Qt::ForegroundRole ? colour.textColour : colour.backColour);
            }
        }
        return {};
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
    m_colours.append(QList<CellColour>());
    endInsertRows();
    return index;
}

void HostListModel::appendRows(const QList<HostEntry>& entries) {
    if (entries.isEmpty()) {
        return;
    }
    const int first = m_hosts.size();
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    m_hosts.append(entries);
    m_colours.resize(m_hosts.size());
    endInsertRows();
}

QString HostListModel::readCell(int row, int column) const {
    if (!m_hosts.contains(row)) {
        return {};
    }
    const QString* text = cellText(m_hosts.at(row), column);
    return text ? *text : QString();
}

void HostListModel::writeCell(int row, int column, const QString& text) {
    HostEntry* entry = m_hosts.find(row);
    if (!entry) {
        return;
    }
    QString* cell = cellText(*entry, column);
    if (!cell) {
        return;
    }
    *cell = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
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
    emit dataChanged(index(row, AddressColumn), index(row, PasswordColumn), {Qt::DisplayRole, Qt::EditRole});
}

void HostListModel::deleteRow(int row) {
    if (!m_hosts.contains(row)) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_hosts.remove(row);
    m_colours.removeAt(row);
    endRemoveRows();
}

void HostListModel::deleteAll() {
    if (m_hosts.isEmpty()) {
        return;
    }
    beginResetModel();
    m_hosts.clear();
    m_colours.clear();
    endResetModel();
}

void HostListModel::setCellColour(int row, int column, qint32 textColour, qint32 backColour) {
    if (!m_hosts.contains(row) || column < 0 || column >= ColumnCount) {
        return;
    }
    QList<CellColour>& colours = m_colours[row];
    auto it =
        std::find_if(colours.begin(), colours.end(), [column](const CellColour& c) { return c.column == column; });
    if (it == colours.end()) {
        // Kept ordered by column so cellColours() needs no sorting.
        auto pos =
            std::find_if(colours.begin(), colours.end(), [column](const CellColour& c) { return c.column > column; });
        colours.insert(pos, CellColour{0, column, textColour, backColour});
    } else {
        it->textColour = textColour;
        it->backColour = backColour;
    }
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::ForegroundRole, Qt::BackgroundRole});
}

void HostListModel::clearCellColour(int row, int column) {
    if (!m_hosts.contains(row)) {
        return;
    }
    QList<CellColour>& colours = m_colours[row];
    const auto removed = colours.removeIf([column](const CellColour& c) { return c.column == column; });
    if (removed > 0) {
        const QModelIndex changed = index(row, column);
        emit dataChanged(changed, changed, {Qt::ForegroundRole, Qt::BackgroundRole});
    }
}

std::optional<CellColour> HostListModel::cellColour(int row, int column) const {
    if (!m_hosts.contains(row)) {
        return std::nullopt;
    }
    for (const CellColour& colour : m_colours.at(row)) {
        if (colour.column == column) {
            CellColour result = colour;
            result.row = row;
            return result;
        }
    }
    return std::nullopt;
}

QList<CellColour> HostListModel::cellColours() const {
    QList<CellColour> result;
    for (qsizetype row = 0; row < m_colours.size(); ++row) {
        for (const CellColour& colour : m_colours.at(row)) {
            CellColour entry = colour;
            entry.row = static_cast<qint32>(row);
            result.append(entry);
        }
    }
    return result;
}

HostEntry readHostEntry(const HostListModel& model, int row) {
    return model.entry(row);
}

} // namespace hostrune
