/*
 * Measures and paints the items of a StorageFileListModel. An item is its content plus the space
 * or divider that belongs to it, so the same gap helpers serve the size hint, the content
 * rectangle and the painting, and these must keep agreeing. Painting draws the card's piece first
 * for a duplicate set, then leaves a file to StorageFileRow or draws the heading itself. Heights
 * come from font metrics and are kept for the layout until clearHeights is called.
 */
#include "ui/storage/StorageFileListDelegate.h"

#include "ui/storage/StorageFileListModel.h"
#include "ui/storage/StorageFileRow.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/PaintRecorder.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/ListCard.h"
#include "ui/kit/PaintedListView.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

using Row = StorageFileListModel::Row;
using RowKind = StorageFileListModel::RowKind;

constexpr int headingInset = 14;
constexpr int lineSpacing = 3;

QFont countFont() { return systemFont(14.5, QFont::DemiBold); }
QFont sizeLineFont() { return systemFont(12.5); }
QFont badgeFont() { return systemFont(10.5, QFont::DemiBold); }

QString badgeText() { return u"SHA-256 verified"_s; }

// Gives null for a foreign model or an invalid index, but does not compare the row with the row
// count. The pointer leads into the model's own list and must not be kept across a rebuild.
const Row *rowAt(const QModelIndex &index)
{
    const auto *model = dynamic_cast<const StorageFileListModel *>(index.model());
    return model != nullptr && index.isValid() ? &model->row(index.row()) : nullptr;
}

// The first set has nothing above it, so the gap starts with set 1 and belongs to the heading, not
// to the copies.
int gapAbove(const Row &row)
{
    return row.kind == RowKind::setHeading && row.set > 0 ? StorageFileListDelegate::setSpacing : 0;
}

// Every large file has the space to the next one below it, so all its items
// are the same height; the list is that much shorter than its last item.
int gapBelow(const Row &row) { return row.set < 0 ? StorageFileListDelegate::fileSpacing : 0; }

// Large files have set -1 and so never get a divider; the last row of a card ends at the card's
// own edge.
bool dividerBelow(const Row &row) { return row.set >= 0 && !row.cardEnds; }

// The heading of set 1 with copies takes 14 + heading + 1, the last copy of a set just the row
// height, and a large file the row height + 10.
int itemHeightOf(const Row &row, int headingHeight, int rowHeight)
{
    const int content = row.kind == RowKind::setHeading ? headingHeight : rowHeight;
    return gapAbove(row) + content + (dividerBelow(row) ? 1 : 0) + gapBelow(row);
}

} // namespace

// Must match how paint stacks the two lines: an inset of 14 above and below, and 3 pixels between
// the lines.
int StorageFileListDelegate::headingHeight()
{
    return 2 * headingInset + QFontMetrics(countFont()).height() + lineSpacing
           + QFontMetrics(sizeLineFont()).height();
}

int StorageFileListDelegate::itemHeight(const QModelIndex &index)
{
    const Row *row = rowAt(index);
    return row != nullptr ? itemHeightOf(*row, headingHeight(), StorageFileRow::height()) : 0;
}

// Undoes the additions of itemHeightOf: the gap comes off the top, the divider and the file gap
// off the bottom. Painting and mouse hits both start from this rectangle, so a change here moves
// both.
QRect StorageFileListDelegate::contentRect(const QModelIndex &index, const QRect &item)
{
    const Row *row = rowAt(index);
    if (row == nullptr) {
        return item;
    }
    return item.adjusted(0, gapAbove(*row), 0, -(dividerBelow(*row) ? 1 : 0) - gapBelow(*row));
}

void StorageFileListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const auto *model = dynamic_cast<const StorageFileListModel *>(index.model());
    const Row *row = rowAt(index);
    if (model == nullptr || row == nullptr) {
        return;
    }
    const QWidget *widget = option.widget;
    const AppTheme theme = appTheme(widget);
    const QRect content = contentRect(index, option.rect);
    const bool inCard = row->set >= 0;
    if (inCard) {
        // The card's piece under this item: from the heading's top to the
        // last copy's bottom, dividers included.
        const QRect card = option.rect.adjusted(0, gapAbove(*row), 0, 0);
        listcard::paint(*painter, card, row->kind == RowKind::setHeading,
                                          row->cardEnds, widget);
        if (dividerBelow(*row)) {
            // The divider fills the pixel row that itemHeightOf added at the bottom. In a card 600
            // wide starting at 0, a copy's divider runs from 54 to 598, one pixel short of the
            // right edge.
            const int inset = row->kind == RowKind::setHeading ? 0 : copyDividerInset;
            painter->fillRect(QRect(card.left() + inset, card.bottom(), card.width() - inset - 1, 1),
                              kitColor(KitColor::separator, theme));
        }
    }

    if (row->kind == RowKind::file) {
        if (const StorageFileItem *file = model->file(index)) {
            StorageFileRow{file, model->isSelected(*file), PaintedListView::showsReveal(widget)}
                .paint(*painter, content, widget);
        }
        return;
    }

    const DuplicateFileGroup *set = model->set(index);
    if (set == nullptr) {
        return;
    }
    painter->save();
    const QRect inner = content.adjusted(headingInset, headingInset, -headingInset, -headingInset);
    const QString badge = badgeText();
    const QFontMetrics badgeMetrics(badgeFont());
    const int badgeWidth = badgeMetrics.horizontalAdvance(badge);
    painter->setFont(badgeFont());
    painter->setPen(kitColor(KitColor::green, theme));
    // QRect::right() is the last pixel inside, hence the + 1 that puts the badge flush with the
    // inner edge.
    paintrecord::drawText(*painter, widget, QRect(inner.right() - badgeWidth + 1, inner.top(), badgeWidth, inner.height()),
                      Qt::AlignRight | Qt::AlignVCenter, badge);

    // Both lines stop 12 pixels before the badge; the clamp keeps the width from going negative in
    // a narrow list.
    const int textWidth = qMax(0, inner.width() - badgeWidth - 12);
    const QFontMetrics countMetrics(countFont());
    const QFontMetrics sizeMetrics(sizeLineFont());
    painter->setFont(countFont());
    painter->setPen(kitColor(KitColor::primaryText, theme));
    paintrecord::drawText(*painter, widget, QRect(inner.left(), inner.top(), textWidth, countMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      countMetrics.elidedText(StorageFileListModel::copyCountLine(set->files.size()), Qt::ElideRight,
                                              textWidth));
    painter->setFont(sizeLineFont());
    painter->setPen(kitColor(KitColor::secondaryText, theme));
    paintrecord::drawText(*painter, widget, QRect(inner.left(), inner.top() + countMetrics.height() + lineSpacing, textWidth,
                            sizeMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      sizeMetrics.elidedText(StorageFileListModel::sizeLine(*set), Qt::ElideRight, textWidth));
    painter->restore();
}

QSize StorageFileListDelegate::sizeHint(const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    if (row == nullptr) {
        return {};
    }
    // Both heights are measured together, so testing one of them for -1 is enough.
    if (m_rowHeight < 0) {
        m_rowHeight = StorageFileRow::height();
        m_headingHeight = headingHeight();
    }
    return {0, itemHeightOf(*row, m_headingHeight, m_rowHeight)};
}

// The next sizeHint measures again. The list view connects this to the model's reset.
void StorageFileListDelegate::clearHeights()
{
    m_rowHeight = -1;
    m_headingHeight = -1;
}
