#include "ui/performance/StartupItemListModel.h"

void StartupItemListModel::setGroups(QList<StartupItemGroup> groups)
{
    beginResetModel();
    m_groups = std::move(groups);
    m_rows.clear();
    for (int group = 0; group < m_groups.size(); ++group) {
        m_rows.append(Row{group, -1});
        for (int item = 0; item < m_groups[group].items.size(); ++item) {
            m_rows.append(Row{group, item});
        }
    }
    endResetModel();
}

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

bool StartupItemListModel::closesCard(const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    return row != nullptr && row->item == m_groups[row->group].items.size() - 1;
}

int StartupItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StartupItemListModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index);
    if (row == nullptr || role != Qt::DisplayRole) {
        return {};
    }
    return row->item < 0 ? m_groups[row->group].name : m_groups[row->group].items[row->item].label;
}
