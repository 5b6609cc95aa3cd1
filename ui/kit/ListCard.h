#pragma once

#include "core/AppTheme.h"

#include <QRect>

class QPainter;
class QWidget;

// The one card material of every screen, for card widgets (AppCardStyle)
// and the cards a painted list draws alike: the theme's card colour, a
// 1-pixel outline in its border colour and, where a card stands free, a
// soft shadow below it.
//
// A painted list draws its cards item by item: a card runs over several
// rows, and each row paints the part of it that lies within.
namespace listcard {

// The corner radius of a list's cards.
inline constexpr qreal cornerRadius = 13;

// The part of a card that lies in one item.
struct Piece {
    // The item; nothing is painted outside it.
    QRect item;
    // The card's left and right edges, its top where it starts in this item
    // and its bottom where it ends in it.
    QRect card;
    bool starts = true;
    bool ends = true;
    qreal radius = cornerRadius;
    // A card that stands free casts the soft shadow of a card widget; the
    // item leaves room for it (shadowMargins()).
    bool shadow = false;
};

// Paints the fill, the border, the shadow where asked, and rounded corners
// only where the card begins or ends in the item.
void paint(QPainter &painter, const Piece &piece, const QWidget *widget);

// A card exactly as wide as `item`, without shadow.
void paint(QPainter &painter, const QRect &item, bool cardStarts, bool cardEnds, const QWidget *widget);

// The material's fill and outline.
QColor fill(AppTheme theme);
QColor outline(AppTheme theme);

// The soft shadow below a card, and the room it takes around the card.
void paintShadow(QPainter &painter, const QRectF &card, qreal radius, AppTheme theme);
QMargins shadowMargins();

} // namespace listcard
