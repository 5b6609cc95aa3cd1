#include "ui/kit/BusySpinner.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintRecorder.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int turnMilliseconds = 900;
constexpr qreal lineWidth = 2.0;
// The arc covers this share of the ring.
constexpr int arcDegrees = 100;

// On a button with a spinner: the size of its symbol while it shows.
constexpr char iconSizeProperty[] = "orveloIdleIconSize";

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

BusySpinner *addBusySpinner(QPushButton *button, int size, KitColor colour)
{
    // The spinner takes the label's place without changing the button's size.
    button->setMinimumWidth(button->sizeHint().width());
    button->setProperty(iconSizeProperty, button->iconSize());
    auto *spinner = new BusySpinner(size, colour, button);
    spinner->hide();
    auto *inside = new QHBoxLayout(button);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(spinner, 0, Qt::AlignCenter);
    return spinner;
}

void showBusy(QPushButton *button, const QString &label, bool busy)
{
    // The name never goes blank, not even between the two changes.
    if (busy) {
        button->setAccessibleName(label);
        button->setText(QString());
    } else {
        button->setText(label);
        button->setAccessibleName(QString());
    }
    button->setIconSize(busy ? QSize(0, 0) : button->property(iconSizeProperty).toSize());
    if (auto *spinner = button->findChild<BusySpinner *>(QString(), Qt::FindDirectChildrenOnly)) {
        spinner->setVisible(busy);
    }
}
