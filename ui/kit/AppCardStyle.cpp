#include "ui/kit/AppCardStyle.h"

#include "core/AppTheme.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"

#include <QBoxLayout>
#include <QPainter>

namespace {

// A blur of radius 8 shows as a few pixels of fade; six one-pixel rings
// stacked give the same soft edge without an offscreen blur per card.
constexpr int shadowSpread = 6;
constexpr int shadowOffsetY = 3;

qreal clampedRadius(const QRectF &rect, qreal radius)
{
    return qMax<qreal>(0, qMin(radius, qMin(rect.width(), rect.height()) / 2));
}

void paintShadow(QPainter &painter, const QRectF &cardRect, qreal opacity)
{
    painter.setPen(Qt::NoPen);
    QColor ring(Qt::black);
    ring.setAlphaF(static_cast<float>(opacity / shadowSpread));
    painter.setBrush(ring);
    const QRectF base = cardRect.translated(0, shadowOffsetY);
    for (int i = 1; i <= shadowSpread; ++i) {
        const QRectF r = base.adjusted(-i, -i, i, i);
        const qreal radius = clampedRadius(r, AppCardStyle::cornerRadius + i);
        painter.drawRoundedRect(r, radius, radius);
    }
}

} // namespace

AppCardStyle::AppCardStyle(QWidget *parent) : AppCardStyle(Look::theme, parent) {}

AppCardStyle::AppCardStyle(Look look, QWidget *parent)
    : QFrame(parent), m_look(look), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    setContentsMargins(shadowMargins());
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(0);
}

QMargins AppCardStyle::shadowMargins()
{
    return {shadowSpread, qMax(0, shadowSpread - shadowOffsetY), shadowSpread,
            shadowSpread + shadowOffsetY};
}

void AppCardStyle::paintEvent(QPaintEvent *)
{
    const QRectF cardRect(contentsRect());
    if (cardRect.isEmpty()) {
        return;
    }
    const AppTheme theme = appTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool performance = m_look == Look::performance;
    paintShadow(painter, cardRect, isDark(theme) && !performance ? 0.08 : 0.035);

    const qreal radius = clampedRadius(cardRect, cornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(performance ? kitColor(KitColor::controlBackground, theme) : card(theme));
    painter.drawRoundedRect(cardRect, radius, radius);

    // Half a pixel in keeps the 1-pixel stroke crisp and inside the fill.
    const QRectF outline = cardRect.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal outlineRadius = clampedRadius(outline, cornerRadius - 0.5);
    painter.setPen(QPen(performance ? kitColor(KitColor::quaternaryText, theme) : border(theme), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, outlineRadius, outlineRadius);
}

AppCardStyle *cardStyle(QWidget *content, QWidget *parent)
{
    auto *cardWidget = new AppCardStyle(parent);
    cardWidget->contentLayout()->addWidget(content);
    return cardWidget;
}

AppCardStyle *performanceCard(QWidget *content, QWidget *parent)
{
    auto *cardWidget = new AppCardStyle(AppCardStyle::Look::performance, parent);
    cardWidget->contentLayout()->addWidget(content);
    return cardWidget;
}
