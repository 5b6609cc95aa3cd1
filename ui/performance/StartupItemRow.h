#pragma once

#include "features/performance/PerformanceModels.h"
#include "ui/performance/RevealListView.h"

// One definition in its owner's card: the scope's symbol on a purple tile,
// the label over the executable (or the definition's own path, shortened in
// the middle), the behaviour over the scope, and the reveal button. Every
// row but the last is followed by a divider 50 pixels in.
class StartupItemRow final : public RevealRowDelegate {
public:
    using Model = ValueListModel<StartupItem>;

    static constexpr int dividerInset = 50;

    explicit StartupItemRow(QObject *parent = nullptr) : RevealRowDelegate(parent) {}

    // The second line: the executable, else the definition file.
    static QString detailText(const StartupItem &item);

    QRect revealButtonRect(const QRect &row, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
