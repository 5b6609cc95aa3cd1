/*
 * Shows the findings as sections with rows, and turns clicks and keys into inspecting, ticking or
 * folding them. The delegate asks this view for item heights, so itemHeight() decides the layout,
 * and the hit and focus rectangles are derived from the laid-out item. Opening or closing a
 * section changes the model first, then an animation moves m_share between 0 and 1, and each step
 * lays the items out again. One section at a time can be animated, so a running animation is ended
 * before another starts. A model reset drops the animation state and the cached heights, then
 * schedules a check that the current row matches the inspected finding.
 */
#include "ui/cleanup/FindingListView.h"

#include "state/AppViewModel.h"
#include "ui/cleanup/FindingCategorySection.h"
#include "ui/cleanup/FindingListDelegate.h"
#include "ui/cleanup/FindingListModel.h"
#include "ui/cleanup/FindingRow.h"

#include <QKeyEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <array>

namespace {

// Checkboxes and the chevron are small; a few pixels around them count too.
constexpr int hitMargin = 4;

} // namespace

// The delegate gets two callbacks instead of its own measurements, so that painting, layout and
// hit testing agree on the heights while a section moves.
FindingListView::FindingListView(AppViewModel &viewModel, QWidget *parent)
    : PaintedListView(parent), m_viewModel(viewModel), m_model(new FindingListModel(viewModel, this)),
      m_delegate(new FindingListDelegate({[this](const QModelIndex &index) { return itemHeight(index); },
                                          [this] { return findingRowHeight(); }},
                                         this)),
      m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("findingList"));
    setAccessibleName(QStringLiteral("Findings"));
    setItemDelegate(m_delegate);
    setModel(m_model);

    m_animation->setDuration(180);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    // itemHeight() reads m_share, so a new value shows only after the items are laid out again.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_share = value.toReal();
        scheduleDelayedItemsLayout();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { finishAnimation(); });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // New rows: whatever was opening or closing is done.
        m_animation->stop();
        m_animated.reset();
        m_share = 1;
        // A negative height means not measured yet; the next layout measures again with the fonts
        // then in use.
        m_rowHeight = -1;
        m_sectionHeight = -1;
    });
    // A removal lists the findings anew, then inspects the first one: once
    // both are in, the list that kept a current row has it on that one.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_inspectionFollower.schedule(); });
}

// Moves the current row to the inspected finding after a reset. Without an inspected finding, or
// when the model has no row for it, the current row stays where it is.
void FindingListView::followInspection()
{
    const std::optional<QUuid> inspected = m_viewModel.inspectedFindingID();
    const QModelIndex row = inspected ? m_model->findingIndex(*inspected) : QModelIndex();
    // A list without a current row is not given one here.
    if (currentIndex().isValid() && row.isValid() && row != currentIndex()) {
        setCurrentRowQuietly(row);
    }
}

bool FindingListView::isSectionExpanded(CleanupCategory category) const
{
    return m_model->isSectionExpanded(category);
}

// The model changes at once; only the room the rows take is animated. Asking for the state a
// section already has does nothing beyond ending a running animation.
void FindingListView::setSectionExpanded(CleanupCategory category, bool expanded)
{
    // Stopping an animation halfway does not emit finished(), so the clean-up is called by hand.
    // It must come first, because m_animated can name only one section.
    if (m_animation->state() == QAbstractAnimation::Running) {
        m_animation->stop();
        finishAnimation();
    }
    if (m_model->isSectionExpanded(category) == expanded) {
        return;
    }
    m_model->setSectionExpanded(category, expanded);
    if (!isVisible()) {
        return;
    }
    m_animated = category;
    m_opening = expanded;
    // Set before the layout, so that the first frame starts from the old look: an opening section
    // begins with rows of no height, a closing one with the full room still behind it.
    m_share = expanded ? 0 : 1;
    m_animation->setStartValue(m_share);
    m_animation->setEndValue(expanded ? 1.0 : 0.0);
    m_animation->start();
    scheduleDelayedItemsLayout();
}

// With no animated section itemHeight() gives full heights and leaves no room behind a closed
// section.
void FindingListView::finishAnimation()
{
    m_animated.reset();
    m_share = 1;
    scheduleDelayedItemsLayout();
}

// Measured on first use and kept, since the layout asks for it for many rows. A model reset clears
// it.
int FindingListView::findingRowHeight() const
{
    if (m_rowHeight < 0) {
        m_rowHeight = FindingRow::height();
    }
    return m_rowHeight;
}

// Opening shrinks the rows themselves; closing has no rows left to shrink, so the section's own
// item carries the room. With rows of 60 pixels and a share of 0.5, each opening row is 30 high,
// while a closing section with three findings is 90 higher than its header and gap.
int FindingListView::itemHeight(const QModelIndex &index) const
{
    if (m_sectionHeight < 0) {
        m_sectionHeight = FindingCategorySection::height();
    }
    const int section = m_model->sectionOf(index);
    const bool animated =
        m_animated && section >= 0 && m_model->sections()[section].category == *m_animated;
    if (m_model->isSection(index)) {
        // The first section has no gap above it; the gap belongs to the item of the section below
        // it.
        const int gap = section > 0 ? FindingCategorySection::spacing : 0;
        // Rows that closed leave their room behind the section for a moment.
        const int left = animated && !m_opening
            ? qRound(m_share * findingRowHeight() * m_model->sections()[section].findings.size())
            : 0;
        return gap + m_sectionHeight + left;
    }
    return animated && m_opening ? qRound(m_share * findingRowHeight()) : findingRowHeight();
}

// A finding's box is placed in a row of full height from the item's top, even while the item is
// still growing, so it does not slide during the animation.
QRect FindingListView::checkboxRect(const QModelIndex &index) const
{
    const QRect item = visualRect(index);
    if (m_model->isSection(index)) {
        return FindingCategorySection::checkboxRect(FindingListDelegate::headerRect(index, item));
    }
    return FindingRow::checkboxRect(QRect(item.topLeft(), QSize(item.width(), findingRowHeight())));
}

QRect FindingListView::expandButtonRect(const QModelIndex &section) const
{
    return FindingCategorySection::expandButtonRect(
        FindingListDelegate::headerRect(section, visualRect(section)));
}

// A section's item also holds the gap above and the room of closing rows, so a point outside the
// header does nothing. On a finding, whatever misses the checkbox activates the row.
RowAction FindingListView::actionAt(const QModelIndex &index, const QPoint &position) const
{
    const auto near = [&](const QRect &rect) {
        return rect.adjusted(-hitMargin, -hitMargin, hitMargin, hitMargin).contains(position);
    };
    if (m_model->isSection(index)) {
        if (!FindingListDelegate::headerRect(index, visualRect(index)).contains(position)) {
            return RowAction::none;
        }
        // Tested before the chevron, so the checkbox wins where the two margins would overlap. A
        // box 16 pixels wide reacts over 24.
        if (near(checkboxRect(index))) {
            return RowAction::toggle;
        }
        return near(expandButtonRect(index)) ? RowAction::disclose : RowAction::none;
    }
    return near(checkboxRect(index)) ? RowAction::toggle : RowAction::activate;
}

void FindingListView::activateRow(const QModelIndex &index)
{
    if (const CleanupFinding *finding = m_model->finding(index)) {
        m_viewModel.setInspectedFindingID(finding->id);
    }
}

void FindingListView::keyPressEvent(QKeyEvent *event)
{
    // Persistent, because the key may fold a section and shift rows: the index then follows its
    // row, and a mere shift does not look like a move.
    const QPersistentModelIndex before(currentIndex());
    PaintedListView::keyPressEvent(event);
    // Only a key that moves the current row (arrows, Home, End, pages,
    // typing a name): Space ticks and leaves the inspector alone, and the
    // rows a key changes (a section closing) keep their inspection.
    static constexpr std::array actionKeys{Qt::Key_Space, Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter,
                                           Qt::Key_Menu,  Qt::Key_Left,   Qt::Key_Right};
    const QModelIndex current = currentIndex();
    if (std::ranges::find(actionKeys, event->key()) == actionKeys.end() && current != before
        && m_model->finding(current) != nullptr) {
        activateRow(current);
    }
}

void FindingListView::discloseRow(const QModelIndex &index)
{
    // The category and the new state are passed by value, so the section pointer is not used once
    // the model changes.
    if (const FindingListModel::Section *section = m_model->section(index)) {
        setSectionExpanded(section->category, !section->expanded);
    }
}

QList<RowAction> FindingListView::rowActions(const QModelIndex &index) const
{
    if (m_model->isSection(index)) {
        return {RowAction::toggle, RowAction::disclose};
    }
    return m_model->finding(index) != nullptr ? QList<RowAction>{RowAction::toggle, RowAction::activate}
                                              : QList<RowAction>{};
}

bool FindingListView::isDisclosed(const QModelIndex &index) const
{
    const FindingListModel::Section *section = m_model->section(index);
    return section != nullptr && section->expanded;
}

// Selected here means inspected, not ticked by the checkbox.
bool FindingListView::isRowSelected(const QModelIndex &index) const
{
    return index.data(FindingListModel::InspectedRole).toBool();
}

QRect FindingListView::focusRect(const QModelIndex &index) const
{
    const QRect item = visualRect(index);
    if (m_model->isSection(index)) {
        return FindingListDelegate::headerRect(index, item);
    }
    // While a row grows, the focus frame is cut to the height the item has so far.
    return QRect(item.topLeft(), QSize(item.width(), qMin(item.height(), findingRowHeight())));
}

qreal FindingListView::focusRadius(const QModelIndex &index) const
{
    // The section's card corners, or the rows' square ones.
    return m_model->isSection(index) ? 12 : 4;
}
