/*
 * Flattens groups of startup items into rows that a list view can show. setGroups() builds a table
 * of index pairs, a heading followed by its items, and the lookups go from a model index through
 * rowAt() into that table and on to the groups. Pointers handed out stay good until the next
 * setGroups().
 */
#include "ui/performance/StartupItemListModel.h"

using namespace Qt::StringLiterals;

void StartupItemListModel::setGroups(QList<StartupItemGroup> groups)
{
    beginResetModel();
    m_groups = std::move(groups);
    m_rows.clear();
    // Groups of two items and one item give the pairs 0,-1 then 0,0 then 0,1 then 1,-1 then 1,0.
    // Both lists change inside the reset, so that no view reads rows that refer to the former
    // groups.
    for (int group = 0; group < m_groups.size(); ++group) {
        m_rows.append(Row{group, -1});
        for (int item = 0; item < m_groups[group].items.size(); ++item) {
            m_rows.append(Row{group, item});
        }
    }
    endResetModel();
}

// Null for an invalid index, one of another model or one past the end, which lets the callers
// below answer with -1, false or null.
const StartupItemListModel::Row *StartupItemListModel::rowAt(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < m_rows.size() ? &m_rows[index.row()]
                                                                                   : nullptr;
}

int StartupItemListModel::groupOf(const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    return row != nullptr ? row->group : -1;
}

bool StartupItemListModel::isHeading(const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    return row != nullptr && row->item < 0;
}

const StartupItem *StartupItemListModel::item(const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    return row != nullptr && row->item >= 0 ? &m_groups[row->group].items[row->item] : nullptr;
}

// For a group without items the heading itself closes the card, since its -1 equals 0 - 1.
bool StartupItemListModel::closesCard(const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    return row != nullptr && row->item == m_groups[row->group].items.size() - 1;
}

QString StartupItemListModel::detailText(const StartupItem &item)
{
    return item.executable.value_or(item.configurationURL);
}

QString StartupItemListModel::countText(qsizetype entries)
{
    return entries == 1 ? u"1 entry"_s : u"%1 entries"_s.arg(entries);
}

int StartupItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StartupItemListModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index);
    if (row == nullptr) {
        return {};
    }
    const StartupItemGroup &group = m_groups[row->group];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row->item < 0 ? group.name : group.items[row->item].label;
    case Qt::AccessibleDescriptionRole: {
        if (row->item < 0) {
            return countText(group.items.size());
        }
        // The trailing lines, then the detail line, as the row shows them.
        const StartupItem &item = group.items[row->item];
        return QString(item.behavior() + u" \u00B7 "_s + rawValue(item.scope) + u" \u00B7 "_s
                       + detailText(item));
    }
    default:
        return {};
    }
}
