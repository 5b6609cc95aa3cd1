#include "ui/shell/SidebarModel.h"

#include "ui/kit/KitFont.h"

#include <array>

namespace {

struct SidebarRow {
    SidebarModel::RowKind kind;
    SidebarDestination destination;
    const char *heading;
};

constexpr SidebarRow destinationRow(SidebarDestination destination)
{
    return {SidebarModel::RowKind::destination, destination, nullptr};
}

constexpr SidebarRow headerRow(const char *heading)
{
    return {SidebarModel::RowKind::header, SidebarDestination::overview, heading};
}

// Overview stands alone; then two named sections and one without a header.
constexpr std::array rows{
    destinationRow(SidebarDestination::overview),
    headerRow("Cleanup & Storage"),
    destinationRow(SidebarDestination::scan),
    destinationRow(SidebarDestination::largeFiles),
    destinationRow(SidebarDestination::duplicates),
    destinationRow(SidebarDestination::uninstall),
    headerRow("Velmor"),
    destinationRow(SidebarDestination::performance),
    SidebarRow{SidebarModel::RowKind::gap, SidebarDestination::overview, nullptr},
    destinationRow(SidebarDestination::history),
    destinationRow(SidebarDestination::settings),
};

bool validRow(int row) { return row >= 0 && row < int(rows.size()); }

} // namespace

SidebarModel::SidebarModel(QObject *parent) : QAbstractListModel(parent) {}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

SidebarModel::RowKind SidebarModel::kind(int row) const
{
    return validRow(row) ? rows[std::size_t(row)].kind : RowKind::gap;
}

std::optional<SidebarDestination> SidebarModel::destination(const QModelIndex &index) const
{
    if (!index.isValid() || kind(index.row()) != RowKind::destination) {
        return std::nullopt;
    }
    return rows[std::size_t(index.row())].destination;
}

QModelIndex SidebarModel::indexOf(SidebarDestination destination) const
{
    for (int row = 0; row < int(rows.size()); ++row) {
        if (rows[std::size_t(row)].kind == RowKind::destination
            && rows[std::size_t(row)].destination == destination) {
            return index(row);
        }
    }
    return {};
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row())) {
        return {};
    }
    const SidebarRow &row = rows[std::size_t(index.row())];
    if (role == KindRole) {
        return int(row.kind);
    }
    if (row.kind == RowKind::header) {
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromUtf8(row.heading);
        case Qt::FontRole:
            return systemFont(11, QFont::DemiBold);
        default:
            return {};
        }
    }
    if (row.kind == RowKind::gap) {
        return {};
    }
    const bool isCurrent = row.destination == m_current;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return title(row.destination);
    case DestinationRole:
        return int(row.destination);
    case SymbolRole:
        return symbol(row.destination);
    case CurrentRole:
        return isCurrent;
    case Qt::FontRole:
        return systemFont(14, isCurrent ? QFont::DemiBold : QFont::Normal);
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || kind(index.row()) != RowKind::destination) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void SidebarModel::setCurrent(SidebarDestination destination)
{
    if (destination == m_current) {
        return;
    }
    const QModelIndex before = indexOf(m_current);
    m_current = destination;
    const QModelIndex after = indexOf(m_current);
    Q_EMIT dataChanged(before, before, {CurrentRole, Qt::FontRole});
    Q_EMIT dataChanged(after, after, {CurrentRole, Qt::FontRole});
}
