#pragma once

#include "ui/performance/StartupItemGroup.h"

#include <QAbstractListModel>

// The startup list as one flat list: each group's heading row, then one row
// per definition of the group, all in the group's card.
class StartupItemListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    const QList<StartupItemGroup> &groups() const { return m_groups; }
    void setGroups(QList<StartupItemGroup> groups);

    // The group a heading or definition row belongs to, as an index into groups().
    int groupOf(const QModelIndex &index) const;
    bool isHeading(const QModelIndex &index) const;
    // The definition of a row; null for a heading.
    const StartupItem *item(const QModelIndex &index) const;
    // The last row of a group's card.
    bool closesCard(const QModelIndex &index) const;

    // The texts of the rows, for the painter and for a screen reader alike.
    // A definition's second line: the executable, else the definition file.
    static QString detailText(const StartupItem &item);
    // "1 entry", "2 entries".
    static QString countText(qsizetype entries);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        int group = 0;
        // -1 for the heading.
        int item = -1;
    };

    const Row *rowAt(const QModelIndex &index) const;

    QList<StartupItemGroup> m_groups;
    QList<Row> m_rows;
};
