/*
 * Paints the marks of a row in the accent colour of the widget's theme: a selected row, a selected
 * card and the focus ring. The selection functions also report the row to paintrecord as selected,
 * and recordUnselected() reports the opposite without painting. Each drawing function saves and
 * restores the painter, so the caller's pen, brush and hints survive.
 */
#include "ui/kit/RowHighlight.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintRecorder.h"

#include <QPainter>
#include <QPainterPath>

namespace rowhighlight {

namespace {

constexpr qreal tintOpacity = 0.10;
constexpr int barWidth = 3;
constexpr int barInset = 6;
constexpr qreal cardOutlineOpacity = 0.55;

void drawBar(QPainter &painter, const QRectF &bar, const QWidget *widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(KitColor::accent, appTheme(widget)));
    // A radius of half the width rounds the bar's ends completely.
    painter.drawRoundedRect(bar, barWidth / 2.0, barWidth / 2.0);
    painter.restore();
}

} // namespace

void paintSelected(QPainter &painter, const QRect &rect, qreal radius, const QWidget *widget)
{
    const QColor accent = kitColor(KitColor::accent, appTheme(widget));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(accent, tintOpacity));
    painter.drawRoundedRect(QRectF(rect), radius, radius);
    painter.restore();
    // This call also records the row, so recording it here too would report it twice.
    paintSelectionBar(painter, rect, widget);
}

// A row 40 high gets a bar of 28, inset by 6 at both ends; below 12 the height stays at 0 instead
// of turning negative.
void paintSelectionBar(QPainter &painter, const QRect &rect, const QWidget *widget)
{
    // The bar carries the difference: a tint light enough to read text on
    // is too faint to tell the row from the others.
    drawBar(painter, QRectF(rect.left(), rect.top() + barInset, barWidth, qMax(0, rect.height() - 2 * barInset)),
            widget);
    paintrecord::recordRow(painter, widget, rect, true);
}

void paintSelectedCard(QPainter &painter, const QRect &rect, qreal radius, const QWidget *widget)
{
    const QColor accent = kitColor(KitColor::accent, appTheme(widget));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(withOpacity(accent, tintOpacity));
    painter.setPen(QPen(withOpacity(accent, cardOutlineOpacity), 1));
    // Half a pixel inwards, the 1 wide outline covers whole pixels and stays inside the rectangle.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
    // An accent outline alone would read as the focus ring.
    drawBar(painter, QRectF(rect.left() + 1, rect.top() + radius, barWidth, qMax<qreal>(0, rect.height() - 2 * radius)),
            widget);
    paintrecord::recordRow(painter, widget, rect, true);
}

void recordUnselected(const QPainter &painter, const QRect &rect, const QWidget *widget)
{
    paintrecord::recordRow(painter, widget, rect, false);
}

void paintFocus(QPainter &painter, const QRect &rect, qreal radius, const QWidget *widget)
{
    const QColor accent = kitColor(KitColor::accent, appTheme(widget));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, focusWidth));
    // The pen straddles its path, so half its width is added to keep the ring's outer edge at
    // focusInset: an inset of 2 and a width of 2 would put the path at 3.
    const qreal edge = focusInset + focusWidth / 2.0;
    const qreal inner = qMax<qreal>(0, radius - focusInset);
    painter.drawRoundedRect(QRectF(rect).adjusted(edge, edge, -edge, -edge), inner, inner);
    painter.restore();
}

} // namespace rowhighlight
