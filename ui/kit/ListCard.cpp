#include "ui/kit/ListCard.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace listcard {

namespace {

QPainterPath cardPath(const QRectF &item, bool cardStarts, bool cardEnds)
{
    // Where the card goes on beyond this item, its shape does too; the
    // clip to the item then leaves only the straight sides.
    const qreal overhang = cornerRadius + 2;
    const QRectF shape =
        item.adjusted(0.5, cardStarts ? 0.5 : -overhang, -0.5, cardEnds ? -0.5 : overhang);
    QPainterPath path;
    path.addRoundedRect(shape, cornerRadius, cornerRadius);
    return path;
}

} // namespace

void paint(QPainter &painter, const QRect &item, bool cardStarts, bool cardEnds, const QWidget *widget)
{
    const AppTheme theme = appTheme(widget);
    painter.save();
    painter.setClipRect(item, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = cardPath(QRectF(item), cardStarts, cardEnds);
    painter.fillPath(path, kitColor(KitColor::controlBackground, theme));
    painter.strokePath(path, QPen(kitColor(KitColor::quaternaryText, theme), 1));
    painter.restore();
}

} // namespace listcard
