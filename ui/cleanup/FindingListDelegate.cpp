#include "ui/cleanup/FindingListDelegate.h"

#include "ui/cleanup/FindingCategorySection.h"
#include "ui/kit/ListCard.h"
#include "ui/cleanup/FindingListModel.h"
#include "ui/cleanup/FindingRow.h"

#include <QPainter>
#include <QTreeView>

FindingListDelegate::FindingListDelegate(QTreeView *view) : QStyledItemDelegate(view), m_view(view)
{
}

QRect FindingListDelegate::headerRect(const QModelIndex &section, const QRect &item)
{
    const int gap = section.row() > 0 ? FindingCategorySection::spacing : 0;
    return item.adjusted(0, gap, 0, 0);
}

int FindingListDelegate::sectionHeight(const QModelIndex &section)
{
    return FindingCategorySection::height()
           + (section.row() > 0 ? FindingCategorySection::spacing : 0);
}

void FindingListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const auto *model = dynamic_cast<const FindingListModel *>(index.model());
    if (model == nullptr) {
        return;
    }
    if (const FindingListModel::Section *section = model->section(index)) {
        const bool expanded = m_view->isExpanded(index);
        const bool rowsBelow = expanded && !section->findings.isEmpty();
        const QRect header = headerRect(index, option.rect);
        listcard::paint(*painter, header, true, !rowsBelow, m_view);
        const FindingCategorySection painted{section->category, int(section->findings.size()),
                                             section->total, model->allSelected(index.row()),
                                             expanded};
        painted.paint(*painter, header, rowsBelow, m_view);
        return;
    }
    if (const CleanupFinding *finding = model->finding(index)) {
        const bool last = index.row() == model->rowCount(index.parent()) - 1;
        listcard::paint(*painter, option.rect, false, last, m_view);
        const FindingRow row{finding, model->isSelected(*finding),
                             index.data(FindingListModel::InspectedRole).toBool(), last};
        row.paint(*painter, option.rect, m_view);
    }
}

QSize FindingListDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const int height = index.parent().isValid() ? FindingRow::height() : sectionHeight(index);
    return {option.rect.width(), height};
}
