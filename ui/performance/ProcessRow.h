#pragma once

#include "features/performance/PerformanceModels.h"
#include "ui/performance/RevealListView.h"

#include <QSet>

// One process of the activity card: an icon, the name over its identifier
// (and the busy badge), CPU and memory in their columns, the reveal button
// when there is an executable, and a slot for the quit menu, which this
// platform never fills. Every row but the last is followed by a divider.
class ProcessRow final : public RevealRowDelegate {
    Q_OBJECT

public:
    using Model = ValueListModel<ResourceProcess>;

    static constexpr int iconWidth = 22;
    static constexpr int spacing = 12;
    static constexpr int cpuWidth = 76;
    static constexpr int memoryWidth = 92;
    static constexpr int menuWidth = 64;
    // The reveal slot, the gap and the menu slot: the column header leaves
    // this much clear above them.
    static constexpr int actionsWidth = revealButtonSize + spacing + menuWidth;

    explicit ProcessRow(QObject *parent = nullptr) : RevealRowDelegate(parent) {}

    void setBusyProcessIDs(QSet<qint32> busy) { m_busy = std::move(busy); }
    bool isBusy(qint32 processID) const { return m_busy.contains(processID); }

    static QString cpuText(double cpuPercent);

    QRect revealButtonRect(const QRect &row, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QSet<qint32> m_busy;
};
