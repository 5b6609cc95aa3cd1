#pragma once

#include "core/Models.h"

#include <QAbstractListModel>

#include <optional>

// The sidebar's rows: the destinations in their sections, with the section
// headings and the gap before the unnamed last section as rows that cannot be
// selected. Knows which destination is current, to show it in semibold.
class SidebarModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum class RowKind { destination, header, gap };

    enum Role {
        KindRole = Qt::UserRole + 1,
        DestinationRole,
        SymbolRole,
        CurrentRole,
    };

    explicit SidebarModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    RowKind kind(int row) const;
    std::optional<SidebarDestination> destination(const QModelIndex &index) const;
    QModelIndex indexOf(SidebarDestination destination) const;

    SidebarDestination current() const { return m_current; }
    void setCurrent(SidebarDestination destination);

private:
    SidebarDestination m_current = SidebarDestination::overview;
};
