#include "ui/kit/ListCard.h"

#include "ui/kit/KitTheme.h"

#include <QMargins>
#include <QPainter>
#include <QPainterPath>

namespace listcard {

namespace {

// A blur of radius 8 shows as a few pixels of fade; six one-pixel rings
// stacked give the same soft edge without an offscreen blur per card.
constexpr int shadowSpread = 6;
constexpr int shadowOffsetY = 3;

qreal clampedRadius(const QRectF &rect, qreal radius)
{
    return qMax<qreal>(0, qMin(radius, qMin(rect.width(), rect.height()) / 2));
}

} // namespace

QColor fill(AppTheme theme) { return card(theme); }

QColor outline(AppTheme theme) { return border(theme); }

void paintShadow(QPainter &painter, const QRectF &shape, qreal radius, AppTheme theme)
{
    // Black shows less on a dark page.
    const qreal opacity = isDark(theme) ? 0.08 : 0.035;
    painter.save();
    painter.setPen(Qt::NoPen);
    QColor ring(Qt::black);
    ring.setAlphaF(static_cast<float>(opacity / shadowSpread));
    painter.setBrush(ring);
    const QRectF base = shape.translated(0, shadowOffsetY);
    for (int i = 1; i <= shadowSpread; ++i) {
        const QRectF r = base.adjusted(-i, -i, i, i);
        const qreal ringRadius = clampedRadius(r, radius + i);
        painter.drawRoundedRect(r, ringRadius, ringRadius);
    }
    painter.restore();
}

QMargins shadowMargins()
{
    return {shadowSpread, qMax(0, shadowSpread - shadowOffsetY), shadowSpread, shadowSpread + shadowOffsetY};
}

void paint(QPainter &painter, const Piece &piece, const QWidget *widget)
{
    const AppTheme theme = appTheme(widget);
    painter.save();
    painter.setClipRect(piece.item, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    // Where the card goes on beyond this item, its shape does too; the clip
    // to the item then leaves only the straight sides (and their shadow).
    const qreal overhang = piece.radius + shadowSpread + shadowOffsetY + 2;
    const QRectF shape = QRectF(piece.card).adjusted(0, piece.starts ? 0 : -overhang, 0, piece.ends ? 0 : overhang);
    if (piece.shadow) {
        paintShadow(painter, shape, piece.radius, theme);
    }
    QPainterPath path;
    path.addRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), piece.radius, piece.radius);
    painter.fillPath(path, fill(theme));
    painter.strokePath(path, QPen(outline(theme), 1));
    painter.restore();
}

void paint(QPainter &painter, const QRect &item, bool cardStarts, bool cardEnds, const QWidget *widget)
{
    paint(painter, Piece{item, item, cardStarts, cardEnds}, widget);
}

} // namespace listcard
