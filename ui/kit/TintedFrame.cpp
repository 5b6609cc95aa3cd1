/*
 * Paints a rounded, partly transparent fill, either straight onto a given painter or as the
 * background of a frame that asks its fill function for the current theme's colour at each paint.
 */
#include "ui/kit/TintedFrame.h"

#include "ui/kit/KitTheme.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

void paintTinted(QPainter &painter, const QRectF &rect, const QColor &colour, qreal opacity,
                 qreal radius)
{
    if (rect.isEmpty()) {
        return;
    }
    // The painter may belong to a caller that goes on drawing, so its pen, brush and hints are put
    // back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colour, opacity));
    // Limits the radius to half the shorter side: a radius of 50 on a 40 × 20 rectangle becomes
    // 10, which gives fully round ends.
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2);
    painter.drawRoundedRect(rect, r, r);
    painter.restore();
}

TintedFrame::TintedFrame(Fill fill, qreal opacity, qreal radius, int padding, QWidget *parent)
    : QFrame(parent), m_fill(std::move(fill)), m_opacity(opacity), m_radius(radius),
      m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(0);
}

TintedFrame::TintedFrame(KitColor tint, qreal opacity, qreal radius, int padding,
                         QWidget *parent)
    : TintedFrame([tint](AppTheme theme) { return kitColor(tint, theme); }, opacity, radius,
                  padding, parent)
{
}

void TintedFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTinted(painter, QRectF(rect()), m_fill(appTheme(this)), m_opacity, m_radius);
}
