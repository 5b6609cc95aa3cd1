#include "ui/overview/StorageRing.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"

#include <QConicalGradient>
#include <QPainter>

StorageRing::StorageRing(QWidget *parent) : QWidget(parent) { setFixedSize(side, side); }

void StorageRing::setFraction(double fraction)
{
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    if (clamped != m_fraction) {
        m_fraction = clamped;
        update();
    }
}

void StorageRing::paintEvent(QPaintEvent *)
{
    const AppTheme theme = appTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the circle, so the circle sits half a line in.
    const QRectF circle = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2,
                                                  -lineWidth / 2);

    QPen track(kitColor(KitColor::quaternaryText, theme), lineWidth, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.drawEllipse(circle);

    if (m_fraction > 0) {
        // Blue at the top, purple opposite; symmetric, so the gradient's
        // direction does not matter.
        QConicalGradient gradient(circle.center(), 90);
        gradient.setColorAt(0, kitColor(KitColor::blue, theme));
        gradient.setColorAt(0.5, kitColor(KitColor::purple, theme));
        gradient.setColorAt(1, kitColor(KitColor::blue, theme));
        QPen arc(QBrush(gradient), lineWidth, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        // Qt angles are counter-clockwise in 1/16 degree; negative grows clockwise.
        painter.drawArc(circle, 90 * 16, -qRound(m_fraction * 360 * 16));
    }

    constexpr int symbolSize = 22;
    const QPixmap drive = symbolPixmap(u"internaldrive.fill", symbolSize,
                                       kitColor(KitColor::blue, theme), devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - symbolSize) / 2.0, (height() - symbolSize) / 2.0), drive);
}
