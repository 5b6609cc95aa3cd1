#pragma once

#include "core/Models.h"
#include "ui/kit/ItemClick.h"

#include <QSet>
#include <QTreeView>

class AppViewModel;
class FindingListDelegate;
class FindingListModel;
class QVariantAnimation;

// The findings of the clean-up review, one card per category. It is as tall
// as its content and scrolls inside the review's list together with the
// banners above it; only the rows on screen are painted. A click on a
// checkbox changes the selection, a click anywhere else on a finding only
// inspects it, and a section's chevron collapses or expands it.
class FindingListView final : public QTreeView {
public:
    explicit FindingListView(AppViewModel &viewModel, QWidget *parent = nullptr);

    FindingListModel *findingModel() const { return m_model; }
    int contentHeight() const;

    bool isSectionExpanded(CleanupCategory category) const;
    void setSectionExpanded(CleanupCategory category, bool expanded);

    // The geometry the mouse uses, for one item (tests click through these).
    QRect checkboxRect(const QModelIndex &index) const;
    QRect expandButtonRect(const QModelIndex &section) const;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Target { none, checkbox, expandButton, row };

    std::pair<QModelIndex, Target> targetAt(const QPoint &position) const;
    void restoreExpansion();
    void updateHeight(bool animated);

    AppViewModel &m_viewModel;
    FindingListModel *m_model;
    FindingListDelegate *m_delegate;
    // View state: the sections the user collapsed and that are still shown.
    QSet<int> m_collapsed;
    ItemClick m_click;
    QVariantAnimation *m_heightAnimation;
};
