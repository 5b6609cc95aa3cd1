#include "ui/shell/SidebarListView.h"

#include "ui/kit/FocusRing.h"
#include "ui/shell/SidebarModel.h"

namespace {

SidebarModel::RowKind kindOf(const QModelIndex &index)
{
    return SidebarModel::RowKind(index.data(SidebarModel::KindRole).toInt());
}

} // namespace

SidebarListView::SidebarListView(QWidget *parent) : PaintedListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The destination shown stays in view, whoever chose it.
    setAutoScroll(true);
    // The accent fill and outline of the chosen row show the focus.
    setProperty(focusring::ownIndicatorProperty, true);
}

QList<RowAction> SidebarListView::rowActions(const QModelIndex &index) const
{
    return kindOf(index) == SidebarModel::RowKind::destination ? QList<RowAction>{RowAction::activate}
                                                              : QList<RowAction>{};
}

QAccessible::Role SidebarListView::rowRole(const QModelIndex &index) const
{
    switch (kindOf(index)) {
    case SidebarModel::RowKind::destination:
        return QAccessible::ListItem;
    case SidebarModel::RowKind::header:
        return QAccessible::Heading;
    case SidebarModel::RowKind::gap:
        break;
    }
    return QAccessible::Separator;
}

void SidebarListView::activateRow(const QModelIndex &index) { setCurrentIndex(index); }

// No ring of the list's own: the delegate draws the chosen row's focus.
QRect SidebarListView::focusRect(const QModelIndex &) const { return {}; }
