#pragma once

#include <QRect>

class QPainter;
class QWidget;

// How a painted row shows that it is selected and that it has the keyboard
// focus. Both are in the accent, which stands 3:1 or more off every row
// surface of the kit, and they differ in shape so that one never reads as
// the other: the selection is a bar at the row's leading edge over a light
// tint, the focus a ring just inside the row.
namespace rowhighlight {

// The tint and the leading bar of a selected row in `rect`; recorded for
// the gallery's checks with the row.
void paintSelected(QPainter &painter, const QRect &rect, qreal radius, const QWidget *widget);

// The leading bar alone, for a row that paints its own tint.
void paintSelectionBar(QPainter &painter, const QRect &rect, const QWidget *widget);

// A selected row that is a card of its own: the tint within a faint accent
// outline, and the bar clear of the rounded corners.
void paintSelectedCard(QPainter &painter, const QRect &rect, qreal radius, const QWidget *widget);

// Records a row that could be selected but is not, for the same checks.
void recordUnselected(const QPainter &painter, const QRect &rect, const QWidget *widget);

// The focus ring inside `rect`.
void paintFocus(QPainter &painter, const QRect &rect, qreal radius, const QWidget *widget);

// The ring's width and its distance inside the row's edge.
inline constexpr int focusWidth = 2;
inline constexpr int focusInset = 2;

} // namespace rowhighlight
