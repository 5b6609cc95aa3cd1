/*
 * Flattens the destination table into a fixed list of rows and answers the view's and the
 * delegate's questions about them. The rows are built once and shared; the only state of a model
 * object is its current destination, which affects the font and the current role. Headings and
 * gaps are rows too, so row numbers are not positions in the destination table, and callers
 * convert with the two lookup methods.
 */
#include "ui/shell/SidebarModel.h"

#include "ui/kit/KitFont.h"
#include "ui/shell/DestinationScreens.h"

#include <vector>

namespace {

// The destination counts only when the kind says so: heading and gap rows carry overview as a
// filler, so check the kind before reading it.
struct SidebarRow {
    SidebarModel::RowKind kind;
    SidebarDestination destination;
    QString heading;
};

// The destinations in their sections: a section opens with its heading, or
// with a gap when it has none (the first with nothing).
std::vector<SidebarRow> makeRows()
{
    std::vector<SidebarRow> list;
    // Empty until the first destination has been added, which tells the first section from a
    // change of section.
    std::optional<SidebarSection> section;
    for (const DestinationScreen &screen : destinationScreens()) {
        if (section && *section != screen.section) {
            const QString text = heading(screen.section);
            list.push_back({text.isEmpty() ? SidebarModel::RowKind::gap : SidebarModel::RowKind::header,
                            SidebarDestination::overview, text});
        } else if (!section && !heading(screen.section).isEmpty()) {
            list.push_back({SidebarModel::RowKind::header, SidebarDestination::overview, heading(screen.section)});
        }
        section = screen.section;
        list.push_back({SidebarModel::RowKind::destination, screen.destination, {}});
    }
    return list;
}

const std::vector<SidebarRow> &rows()
{
    // Built on first use and never changed afterwards, so row numbers stay valid and the model
    // never has to announce inserted or removed rows.
    static const std::vector<SidebarRow> built = makeRows();
    return built;
}

bool validRow(int row) { return row >= 0 && row < int(rows().size()); }

} // namespace

SidebarModel::SidebarModel(QObject *parent) : QAbstractListModel(parent) {}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows().size());
}

SidebarModel::RowKind SidebarModel::kind(int row) const
{
    // A row out of range counts as a gap, the kind that can't be chosen and draws nothing.
    return validRow(row) ? rows()[std::size_t(row)].kind : RowKind::gap;
}

std::optional<SidebarDestination> SidebarModel::destination(const QModelIndex &index) const
{
    if (!index.isValid() || kind(index.row()) != RowKind::destination) {
        return std::nullopt;
    }
    return rows()[std::size_t(index.row())].destination;
}

QModelIndex SidebarModel::indexOf(SidebarDestination destination) const
{
    for (int row = 0; row < int(rows().size()); ++row) {
        // Without the check of the kind, a heading or gap could match overview through its filler.
        if (rows()[std::size_t(row)].kind == RowKind::destination
            && rows()[std::size_t(row)].destination == destination) {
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
    const SidebarRow &row = rows()[std::size_t(index.row())];
    // Answered ahead of the branches by kind, because the delegate and the list ask it of every
    // row.
    if (role == KindRole) {
        return int(row.kind);
    }
    if (row.kind == RowKind::header) {
        switch (role) {
        case Qt::DisplayRole:
            return row.heading;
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
        // Without flags the view neither selects the row nor stops on it with the arrow keys.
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
    // Sent after the change, so that a view asking again gets the new fonts. Two signals are
    // needed as the old and new rows are rarely neighbours.
    Q_EMIT dataChanged(before, before, {CurrentRole, Qt::FontRole});
    Q_EMIT dataChanged(after, after, {CurrentRole, Qt::FontRole});
}
