#include "ui/kit/BusySpinner.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintRecorder.h"

#include <QPainter>

namespace {

constexpr int turnMilliseconds = 900;
constexpr qreal lineWidth = 2.0;
// The arc covers this share of the ring.
constexpr int arcDegrees = 100;

} // namespace

BusySpinner::BusySpinner(int size, KitColor colour, QWidget *parent)
    : QWidget(parent), m_colour(colour)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty(paintrecord::indicatorProperty, true);
    m_turn.setStartValue(0);
    m_turn.setEndValue(360);
    m_turn.setDuration(turnMilliseconds);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    const QColor colour = kitColor(m_colour, appTheme(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    painter.setPen(QPen(withOpacity(colour, 0.3), lineWidth));
    painter.drawEllipse(ring);
    painter.setPen(QPen(colour, lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, anticlockwise: minus turns it clockwise.
    const int start = 90 - m_turn.currentValue().toInt();
    painter.drawArc(ring, start * 16, -arcDegrees * 16);
}

void BusySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn.start();
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turn.stop();
}
