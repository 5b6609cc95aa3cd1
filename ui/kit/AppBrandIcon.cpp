/*
 * Paints the application's window icon in a square with rounded corners, or a drawn tile when no
 * icon is set. The icon is looked up at each paint, so a later one appears with the next repaint.
 * The clip is set before either is drawn, so both get the same corners.
 */
#include "ui/kit/AppBrandIcon.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/SymbolIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

// Without an application icon: a blue-to-purple tile with sparkles, the same
// in every theme because it is the brand, not a surface.
void paintFallback(QPainter &painter, const QRectF &square, qreal ratio)
{
    QLinearGradient gradient(square.topLeft(), square.bottomRight());
    gradient.setColorAt(0, kitColor(KitColor::blue, AppTheme::light));
    gradient.setColorAt(1, kitColor(KitColor::purple, AppTheme::light));
    painter.fillRect(square, gradient);
    // The sparkles take 58 percent of the tile, 23 pixels in one of 40, and at least one pixel so
    // that the pixmap is never asked for at size zero.
    const int glyph = qMax(1, qRound(square.width() * 0.58));
    const QPixmap sparkles = symbolPixmap(u"sparkles", glyph, Qt::white, ratio);
    painter.drawPixmap(QPointF(square.center().x() - glyph / 2.0,
                               square.center().y() - glyph / 2.0),
                       sparkles);
}

} // namespace

AppBrandIcon::AppBrandIcon(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    // Rounded up so that a fractional size fits: 22.5 gives a widget of 23, and paintEvent()
    // centres the square with a quarter pixel on each side.
    const int side = qCeil(size);
    setFixedSize(side, side);
}

QSize AppBrandIcon::sizeHint() const
{
    const int side = qCeil(m_size);
    return {side, side};
}

void AppBrandIcon::paintEvent(QPaintEvent *)
{
    if (m_size <= 0) {
        return;
    }
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(square, m_size * 0.22, m_size * 0.22);
    painter.setClipPath(clip);

    const QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull()) {
        paintFallback(painter, square, devicePixelRatioF());
        return;
    }
    // Fitted without distortion: the pixmap keeps the image's aspect ratio.
    const QPixmap pixmap = icon.pixmap(QSize(qCeil(m_size), qCeil(m_size)), devicePixelRatioF());
    // Measured in logical pixels, so a high-resolution pixmap is not drawn too large. QIcon may
    // return a smaller pixmap than asked for, and the scaling then enlarges it: 16 by 16 fills a
    // square of 40, while 32 by 16 becomes 40 by 20 and is centred.
    QSizeF drawn = pixmap.deviceIndependentSize();
    drawn.scale(square.size(), Qt::KeepAspectRatio);
    const QRectF target(square.center().x() - drawn.width() / 2,
                        square.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}
