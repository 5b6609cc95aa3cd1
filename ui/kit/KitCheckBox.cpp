/*
 * Draws the checkbox square in two layers. The first overload paints from plain values inside a
 * saved painter state; the widget overload works out the enabled state and theme, calls the first,
 * then records the edge of an unticked box.
 */
#include "ui/kit/KitCheckBox.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintRecorder.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

constexpr qreal cornerRadius = 3.5;
constexpr int paintedSide = 14;

} // namespace

void paintCheckBox(QPainter &painter, const QRectF &rect, bool checked, bool enabled,
                   AppTheme theme)
{
    // Half a pixel in on each side puts the 1 px outline on whole pixels: a 14 px box at 0 is
    // stroked along 0.5 and 13.5, covering pixels 0 to 13.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (checked) {
        QColor fill = kitColor(KitColor::accent, theme);
        if (!enabled) {
            fill = withOpacity(fill, 0.4);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
        // The points are fractions of the box, so the tick scales with it, while pen width and
        // corner radius stay fixed. In a 13 px box the low point lies at 5.59, 9.23.
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.71);
        tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.30);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        const QColor fill = kitColor(KitColor::controlBackground, theme);
        const QColor edge = kitColor(KitColor::controlEdge, theme);
        painter.setPen(QPen(enabled ? edge : withOpacity(edge, 0.5), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    }
    painter.restore();
}

QSize paintedCheckBoxSize() { return {paintedSide, paintedSide}; }

void paintCheckBox(QPainter &painter, const QRect &rect, bool checked, const QWidget *widget)
{
    // Without a widget the box is drawn as enabled.
    const bool enabled = widget == nullptr || widget->isEnabled();
    paintCheckBox(painter, QRectF(rect), checked, enabled, appTheme(widget));
    if (!checked) {
        paintrecord::recordEdge(painter, widget, rect);
    }
}
