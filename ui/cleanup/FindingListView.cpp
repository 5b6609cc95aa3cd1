#include "ui/cleanup/FindingListView.h"

#include "state/AppViewModel.h"
#include "ui/kit/EnclosingScroll.h"
#include "ui/kit/ItemClick.h"
#include "ui/cleanup/FindingCategorySection.h"
#include "ui/cleanup/FindingListDelegate.h"
#include "ui/cleanup/FindingListModel.h"
#include "ui/cleanup/FindingRow.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace {

// Checkboxes and the chevron are small; a few pixels around them count too.
constexpr int hitMargin = 4;

int categoryKey(CleanupCategory category) { return int(category); }

} // namespace

FindingListView::FindingListView(AppViewModel &viewModel, QWidget *parent)
    : QTreeView(parent), m_viewModel(viewModel), m_model(new FindingListModel(viewModel, this)),
      m_delegate(new FindingListDelegate(this)), m_heightAnimation(new QVariantAnimation(this))
{
    setHeaderHidden(true);
    setIndentation(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(false);
    // Animated expansion renders everything below the section into one
    // pixmap, which for a list as tall as its content can be huge.
    setAnimated(false);
    // The cards lie on the list's own backdrop.
    setUpEmbeddedList(*this);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAutoScroll(false);
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(m_delegate);
    setModel(m_model);
    header()->setStretchLastSection(true);

    m_heightAnimation->setDuration(180);
    m_heightAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFixedHeight(value.toInt()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { restoreExpansion(); });
    restoreExpansion();
}

int FindingListView::contentHeight() const
{
    qint64 total = 0;
    for (int s = 0, count = m_model->rowCount(); s < count; ++s) {
        const QModelIndex section = m_model->index(s, 0);
        total += FindingListDelegate::sectionHeight(section);
        if (isExpanded(section)) {
            total += qint64(m_model->rowCount(section)) * FindingRow::height();
        }
    }
    return int(qMin<qint64>(total, QWIDGETSIZE_MAX));
}

bool FindingListView::isSectionExpanded(CleanupCategory category) const
{
    const QModelIndex section = m_model->sectionIndex(category);
    return section.isValid() && isExpanded(section);
}

void FindingListView::setSectionExpanded(CleanupCategory category, bool expanded)
{
    const QModelIndex section = m_model->sectionIndex(category);
    if (!section.isValid() || isExpanded(section) == expanded) {
        return;
    }
    if (expanded) {
        m_collapsed.remove(categoryKey(category));
    } else {
        m_collapsed.insert(categoryKey(category));
    }
    setExpanded(section, expanded);
    updateHeight(true);
}

void FindingListView::restoreExpansion()
{
    // Sections are new after a reset. One that stayed keeps what the user
    // chose; one that comes back after being hidden starts expanded.
    QSet<int> stillCollapsed;
    for (int s = 0, count = m_model->rowCount(); s < count; ++s) {
        const int key = categoryKey(m_model->sections()[s].category);
        const bool collapsed = m_collapsed.contains(key);
        if (collapsed) {
            stillCollapsed.insert(key);
        }
        setExpanded(m_model->index(s, 0), !collapsed);
    }
    m_collapsed = stillCollapsed;
    updateHeight(false);
}

void FindingListView::updateHeight(bool animated)
{
    const int target = contentHeight();
    m_heightAnimation->stop();
    if (animated && isVisible() && target != height()) {
        m_heightAnimation->setStartValue(height());
        m_heightAnimation->setEndValue(target);
        m_heightAnimation->start();
        return;
    }
    setFixedHeight(target);
}

QRect FindingListView::checkboxRect(const QModelIndex &index) const
{
    const QRect item = visualRect(index);
    if (m_model->isSection(index)) {
        return FindingCategorySection::checkboxRect(FindingListDelegate::headerRect(index, item));
    }
    return FindingRow::checkboxRect(item);
}

QRect FindingListView::expandButtonRect(const QModelIndex &section) const
{
    return FindingCategorySection::expandButtonRect(
        FindingListDelegate::headerRect(section, visualRect(section)));
}

std::pair<QModelIndex, FindingListView::Target>
FindingListView::targetAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        return {{}, Target::none};
    }
    const auto near = [&](const QRect &rect) {
        return rect.adjusted(-hitMargin, -hitMargin, hitMargin, hitMargin).contains(position);
    };
    if (m_model->isSection(index)) {
        if (!FindingListDelegate::headerRect(index, visualRect(index)).contains(position)) {
            return {index, Target::none};
        }
        if (near(checkboxRect(index))) {
            return {index, Target::checkbox};
        }
        if (near(expandButtonRect(index))) {
            return {index, Target::expandButton};
        }
        return {index, Target::none};
    }
    return {index, near(checkboxRect(index)) ? Target::checkbox : Target::row};
}

void FindingListView::mousePressEvent(QMouseEvent *event)
{
    const auto [index, target] = targetAt(event->position().toPoint());
    m_click.press(event, index, int(target));
}

void FindingListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click counts as a click of its own.
    mousePressEvent(event);
}

void FindingListView::mouseMoveEvent(QMouseEvent *event) { event->accept(); }

void FindingListView::mouseReleaseEvent(QMouseEvent *event)
{
    const auto [index, target] = targetAt(event->position().toPoint());
    if (!m_click.release(event, index, int(target))) {
        return;
    }
    switch (target) {
    case Target::checkbox: {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        break;
    }
    case Target::expandButton:
        if (const FindingListModel::Section *section = m_model->section(index)) {
            setSectionExpanded(section->category, !isExpanded(index));
        }
        break;
    case Target::row:
        if (const CleanupFinding *finding = m_model->finding(index)) {
            m_viewModel.setInspectedFindingID(finding->id);
        }
        break;
    case Target::none:
        break;
    }
}

void FindingListView::wheelEvent(QWheelEvent *event)
{
    // The list never scrolls by itself; the review's scroll view does.
    event->ignore();
}

void FindingListView::scrollTo(const QModelIndex &index, ScrollHint)
{
    scrollEnclosingAreaTo(*this, index);
}
