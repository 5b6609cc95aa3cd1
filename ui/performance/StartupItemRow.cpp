/*
 * Lays out and paints the startup list so that separate list items look like one card per group.
 * The geometry helpers narrow a list item step by step: cardIn() takes off the shadow and the
 * space between cards, definitionIn() the card's padding, and contentOf() the row's inset and
 * divider. sizeHint() adds up the same amounts, so a change to one must be made in the other.
 * Painting, the reveal button and the focus ring start from these helpers, which keeps them
 * aligned.
 */
#include "ui/performance/StartupItemRow.h"

#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/ListCard.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TintedFrame.h"
#include "ui/performance/StartupItemListModel.h"

#include <QPainter>

namespace {

constexpr int inset = 9;
constexpr int tileSize = 34;
constexpr int symbolSize = 15;
constexpr int spacing = 12;
constexpr int trailingWidth = 110;
// The card: its padding, the space between its heading and its first
// definition, and the space between two cards.
constexpr int cardPadding = AppCardStyle::padding;
constexpr int headingSpacing = 8;
constexpr int cardSpacing = 14;
constexpr qreal cardRadius = AppCardStyle::cornerRadius;

QFont labelFont() { return systemFont(14, QFont::Medium); }
QFont detailFont() { return monospacedFont(11.5); }
QFont behaviorFont() { return systemFont(12.5, QFont::Medium); }
QFont scopeFont() { return systemFont(11.5); }
QFont groupFont() { return systemFont(15, QFont::DemiBold); }
QFont countFont() { return systemFont(12); }

// Null when the index belongs to another model. The helpers below use the result unchecked, so the
// delegate's methods test it first.
const StartupItemListModel *modelOf(const QModelIndex &index)
{
    return dynamic_cast<const StartupItemListModel *>(index.model());
}

// The room above a card's visible top: its shadow, and after the first card
// the rest of the space between two cards.
int spaceAbove(const QModelIndex &heading)
{
    const QMargins shadow = listcard::shadowMargins();
    // The previous card's last row already holds its bottom shadow, so that part is taken off the
    // gap: with a shadow of 6, say, 6 below and 8 above make the 14.
    return modelOf(heading)->groupOf(heading) == 0 ? shadow.top() : cardSpacing - shadow.bottom();
}

int headingLineHeight() { return qMax(QFontMetrics(groupFont()).height(), QFontMetrics(countFont()).height()); }

// The card's part in an item: its left and right edges, its top in the
// heading and its bottom in the group's last row.
QRect cardIn(const QRect &item, const QModelIndex &index)
{
    const StartupItemListModel *model = modelOf(index);
    const QMargins shadow = listcard::shadowMargins();
    // Middle rows run to the item's top and bottom edges, so the pieces of the card meet without a
    // gap.
    const int top = model->isHeading(index) ? spaceAbove(index) : 0;
    const int bottom = model->closesCard(index) ? shadow.bottom() : 0;
    return item.adjusted(shadow.left(), top, -shadow.right(), -bottom);
}

// A definition's own row inside the card's padding.
QRect definitionIn(const QRect &item, const QModelIndex &index)
{
    const QRect card = cardIn(item, index);
    const bool last = modelOf(index)->closesCard(index);
    return card.adjusted(cardPadding, 0, -cardPadding, last ? -cardPadding : 0);
}

// A row with a divider gives up one more pixel at the bottom, which sizeHint() adds, so the
// content is equally high with and without a divider.
QRect contentOf(const QRect &row, bool last) { return row.adjusted(0, inset, 0, -inset - (last ? 0 : 1)); }

} // namespace

QRect StartupItemRow::revealButtonRect(const QRect &row, const QModelIndex &index) const
{
    const StartupItemListModel *model = modelOf(index);
    if (model == nullptr || model->item(index) == nullptr) {
        return {};
    }
    const QRect content = contentOf(definitionIn(row, index), model->closesCard(index));
    // QRect's right() and center() count inclusive pixels, hence the two additions of 1: in
    // content 34 high from 0, the centre is 16 and the button covers 5 to 28, with 5 pixels free
    // above and below.
    return QRect(content.right() + 1 - revealButtonSize, content.center().y() - revealButtonSize / 2 + 1,
                 revealButtonSize, revealButtonSize);
}

QRect StartupItemRow::focusRect(const QRect &row, const QModelIndex &index) const
{
    const StartupItemListModel *model = modelOf(index);
    if (model == nullptr) {
        return row;
    }
    if (model->isHeading(index)) {
        const QRect card = cardIn(row, index);
        return QRect(card.left(), card.top(), card.width(), row.bottom() + 1 - card.top());
    }
    // The definition, with the card's padding around it.
    const QRect card = cardIn(row, index);
    const bool last = model->closesCard(index);
    // The ring ends at the visible card in the last row, leaving out the shadow; elsewhere
    // row.bottom() leaves out the divider pixel.
    return QRect(card.left(), row.top(), card.width(),
                 (last ? card.bottom() + 1 : row.bottom()) - row.top());
}

QSize StartupItemRow::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const StartupItemListModel *model = modelOf(index);
    if (model == nullptr) {
        return {};
    }
    if (model->isHeading(index)) {
        const bool empty = model->closesCard(index);
        // A heading without definitions has to close the card itself, so it takes the bottom
        // padding and shadow in place of the space before a first definition.
        return {0, spaceAbove(index) + cardPadding + headingLineHeight()
                                         + (empty ? cardPadding + listcard::shadowMargins().bottom() : headingSpacing)};
    }
    const bool last = model->closesCard(index);
    // The 3 is the gap between the two text lines and has to match the one in paint().
    const int stack = qMax(tileSize, lineHeight(labelFont()) + 3 + lineHeight(detailFont()));
    const int card = last ? cardPadding + listcard::shadowMargins().bottom() : 1;
    return {0, inset + stack + inset + card};
}

void StartupItemRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const StartupItemListModel *model = modelOf(index);
    if (model == nullptr) {
        return;
    }
    const QWidget *widget = option.widget;
    const AppTheme theme = appTheme(widget);
    const bool heading = model->isHeading(index);
    const bool last = model->closesCard(index);
    const QRect card = cardIn(option.rect, index);
    // Each item paints its own piece of the card, told whether it is the heading and whether it is
    // the last.
    listcard::paint(*painter, listcard::Piece{option.rect, card, heading, last, cardRadius, true}, widget);

    if (heading) {
        const StartupItemGroup &group = model->groups()[model->groupOf(index)];
        const QRect line(card.left() + cardPadding, card.top() + cardPadding, card.width() - 2 * cardPadding,
                         headingLineHeight());
        const QString count = StartupItemListModel::countText(group.items.size());
        // A pixel to spare: the advance is rounded, the text may not be.
        const int countWidth = QFontMetrics(countFont()).horizontalAdvance(count) + 1;
        paintLine(*painter, widget, line.adjusted(line.width() - countWidth, 0, 0, 0), count, countFont(),
                  kitColor(KitColor::secondaryText, theme), Qt::AlignRight);
        // The count keeps its full width and the name is elided: in a line of 400 with a count of
        // 50, the name gets 338.
        paintLine(*painter, widget, line.adjusted(0, 0, -countWidth - spacing, 0), group.name, groupFont(),
                  kitColor(KitColor::primaryText, theme), Qt::AlignLeft);
        return;
    }

    const StartupItem *item = model->item(index);
    if (item == nullptr) {
        return;
    }
    const QRect row = definitionIn(option.rect, index);
    const QRect content = contentOf(row, last);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QColor purple = kitColor(KitColor::purple, theme);
    const QRect tile(content.left(), content.center().y() - tileSize / 2 + 1, tileSize, tileSize);
    paintTinted(*painter, QRectF(tile), purple, 0.1, 9);
    const qreal ratio = widget != nullptr ? widget->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QPointF(tile.x() + (tileSize - symbolSize) / 2.0, tile.y() + (tileSize - symbolSize) / 2.0),
                        symbolPixmap(symbol(item->scope), symbolSize, purple, ratio));

    const QRect reveal = revealButtonRect(option.rect, index);
    // With content from 0 to 600 and the button shown, the button starts at 576, the trailing
    // column spans 454 to 564, and the label gets 396 from 46. Without the button the column moves
    // to the edge and the label gains 36.
    const int trailingRight = PaintedListView::showsReveal(widget) ? reveal.left() - spacing : content.right() + 1;
    const int textLeft = tile.right() + 1 + spacing;
    const int trailingLeft = trailingRight - trailingWidth;
    const int textWidth = qMax(0, trailingLeft - spacing - textLeft);

    // Centres two lines as one block in the content. The bottom line is shortened as the caller
    // asks, so a long path can lose its middle and keep its start and file name.
    const auto stacked = [&](int left, int width, const QString &top, const QFont &topFont, KitColor topColour,
                             const QString &bottom, const QFont &bottomFont, Qt::Alignment alignment,
                             Qt::TextElideMode bottomElide) {
        const int topHeight = lineHeight(topFont);
        const int bottomHeight = lineHeight(bottomFont);
        const int y = content.top() + (content.height() - topHeight - 3 - bottomHeight) / 2;
        paintLine(*painter, widget, QRect(left, y, width, topHeight), top, topFont, kitColor(topColour, theme), alignment);
        paintLine(*painter, widget, QRect(left, y + topHeight + 3, width, bottomHeight), bottom, bottomFont,
                  kitColor(KitColor::secondaryText, theme), alignment, bottomElide);
    };
    stacked(textLeft, textWidth, item->label, labelFont(), KitColor::primaryText,
            StartupItemListModel::detailText(*item), detailFont(), Qt::AlignLeft, Qt::ElideMiddle);
    stacked(trailingLeft, trailingWidth, item->behavior(), behaviorFont(), KitColor::primaryText,
            rawValue(item->scope), scopeFont(), Qt::AlignRight, Qt::ElideRight);
    paintRevealButton(*painter, reveal, widget);

    if (!last) {
        // Falls on the pixel that contentOf() keeps free.
        painter->fillRect(QRect(row.left() + dividerInset, row.bottom(), row.width() - dividerInset, 1),
                          kitColor(KitColor::separator, theme));
    }
    painter->restore();
}
