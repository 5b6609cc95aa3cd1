#pragma once

#include <QRect>

class QPainter;
class QWidget;

// Cards that a painted list draws item by item: a card runs over several
// rows, and each row paints the part of it that lies within.
namespace listcard {

// The card's corner radius.
inline constexpr qreal cornerRadius = 13;

// Paints the part of a card that lies in `item`: the fill, the border, and
// rounded corners only where the card begins or ends in it.
void paint(QPainter &painter, const QRect &item, bool cardStarts, bool cardEnds, const QWidget *widget);

} // namespace listcard
