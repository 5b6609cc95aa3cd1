/*
 * Paints both kinds of row straight from the FindingListModel: a section row as the top of a card
 * with its header, a finding row as a slice of the card's body. The model's closesCard() decides
 * in both cases whether the card ends at this row. Heights come from the functions given to the
 * constructor.
 */
#include "ui/cleanup/FindingListDelegate.h"

#include "ui/cleanup/FindingCategorySection.h"
#include "ui/cleanup/FindingListModel.h"
#include "ui/cleanup/FindingRow.h"
#include "ui/kit/ListCard.h"

#include <QPainter>

FindingListDelegate::FindingListDelegate(Heights heights, QObject *parent)
    : QStyledItemDelegate(parent), m_heights(std::move(heights))
{
}

// The gap lies inside the section's item, so the item's height has to include it. For an item with
// its top at 100, the header starts at 114, or at 100 in row 0.
QRect FindingListDelegate::headerRect(const QModelIndex &section, const QRect &item)
{
    const int gap = section.row() > 0 ? FindingCategorySection::spacing : 0;
    return {item.left(), item.top() + gap, item.width(), FindingCategorySection::height()};
}

void FindingListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // With a model of another type, a proxy included, nothing is painted.
    const auto *model = dynamic_cast<const FindingListModel *>(index.model());
    if (model == nullptr) {
        return;
    }
    if (const FindingListModel::Section *section = model->section(index)) {
        const bool rowsBelow = !model->closesCard(index);
        const QRect header = headerRect(index, option.rect);
        listcard::paint(*painter, header, true, !rowsBelow, option.widget);
        const FindingCategorySection painted{section->category, int(section->findings.size()),
                                             section->total, model->allSelected(model->sectionOf(index)),
                                             section->expanded};
        painted.paint(*painter, header, rowsBelow, option.widget);
        return;
    }
    if (const CleanupFinding *finding = model->finding(index)) {
        const bool last = model->closesCard(index);
        listcard::paint(*painter, option.rect, false, last, option.widget);
        // A row that is opening shows its top part at its full height.
        painter->save();
        // If the item is 15 high and a full row 40, the row is laid out for 40 and its lower 25
        // are cut off. Intersecting keeps a clip the painter already has.
        painter->setClipRect(option.rect, Qt::IntersectClip);
        const FindingRow row{finding, model->isSelected(*finding),
                             index.data(FindingListModel::InspectedRole).toBool(), last};
        row.paint(*painter, QRect(option.rect.topLeft(), QSize(option.rect.width(), m_heights.findingRow())),
                  option.widget);
        painter->restore();
    }
}

QSize FindingListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return {0, m_heights.item(index)};
}
