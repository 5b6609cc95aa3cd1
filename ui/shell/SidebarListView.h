#pragma once

#include "ui/kit/PaintedListView.h"

// The sidebar's list: its selection is the destination shown, and moves
// with the current row (a click, the arrow keys, a reader's press). Section
// headings read as headings and the gap before the last section as a
// separator; neither can be chosen.
class SidebarListView final : public PaintedListView {
    Q_OBJECT

public:
    explicit SidebarListView(QWidget *parent = nullptr);

    QList<RowAction> rowActions(const QModelIndex &index) const override;
    QAccessible::Role rowRole(const QModelIndex &index) const override;

protected:
    void activateRow(const QModelIndex &index) override;
    QRect focusRect(const QModelIndex &index) const override;
};
