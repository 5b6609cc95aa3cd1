#pragma once

#include "features/performance/PerformanceModels.h"
#include "ui/performance/RevealListView.h"

// Paints the rows of the startup list (a StartupItemListModel), each group
// in its card. A group's heading is its name with the number of its
// definitions. A definition is the scope's symbol on a purple tile, the
// label over the executable (or the definition's own path, shortened in the
// middle), the behaviour over the scope, and the reveal button; every one
// but the group's last is followed by a divider 50 pixels in.
class StartupItemRow final : public RevealRowDelegate {
    Q_OBJECT

public:
    static constexpr int dividerInset = 50;

    explicit StartupItemRow(QObject *parent = nullptr) : RevealRowDelegate(parent) {}

    QRect revealButtonRect(const QRect &row, const QModelIndex &index) const override;
    QRect focusRect(const QRect &row, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
