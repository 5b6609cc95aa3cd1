#pragma once

#include "core/Models.h"
#include "ui/kit/CoalescedCall.h"
#include "ui/kit/PaintedListView.h"

#include <optional>

class AppViewModel;
class FindingListDelegate;
class FindingListModel;
class QVariantAnimation;

// The findings of the clean-up review, one card per category, below the
// review's banners (its header). A click on a checkbox changes the
// selection, a click anywhere else on a finding only inspects it, and a
// section's chevron collapses or expands it. The inspector follows the
// keys as it follows clicks: a finding made current by a key is inspected.
class FindingListView final : public PaintedListView {
    Q_OBJECT

public:
    explicit FindingListView(AppViewModel &viewModel, QWidget *parent = nullptr);

    FindingListModel *findingModel() const { return m_model; }

    bool isSectionExpanded(CleanupCategory category) const;
    // Collapses or expands a section, in a short animation while the list
    // is on screen.
    void setSectionExpanded(CleanupCategory category, bool expanded);

    // The geometry the mouse uses, for one row (tests click through these).
    QRect checkboxRect(const QModelIndex &index) const;
    QRect expandButtonRect(const QModelIndex &section) const;

    // The height of a row's item as the list lays it out now: a section
    // that is opening or closing takes part of its rows' room.
    int itemHeight(const QModelIndex &index) const;
    // The full height of a finding row.
    int findingRowHeight() const;

    QList<RowAction> rowActions(const QModelIndex &index) const override;
    bool isDisclosed(const QModelIndex &index) const override;
    bool isRowSelected(const QModelIndex &index) const override;

protected:
    RowAction actionAt(const QModelIndex &index, const QPoint &position) const override;
    void activateRow(const QModelIndex &index) override;
    void discloseRow(const QModelIndex &index) override;
    void keyPressEvent(QKeyEvent *event) override;
    QRect focusRect(const QModelIndex &index) const override;
    qreal focusRadius(const QModelIndex &index) const override;

private:
    void finishAnimation();
    void followInspection();

    AppViewModel &m_viewModel;
    FindingListModel *m_model;
    FindingListDelegate *m_delegate;
    QVariantAnimation *m_animation;
    // The section opening or closing, and how much of its rows' room it
    // has: rows that open grow into it; rows that closed leave it behind
    // the section, shrinking.
    std::optional<CleanupCategory> m_animated;
    bool m_opening = false;
    qreal m_share = 1;
    mutable int m_rowHeight = -1;
    mutable int m_sectionHeight = -1;
    CoalescedCall m_inspectionFollower{this, [this] { followInspection(); }};
};
