/*
 * Paints the card's shadow, fill and border by hand and holds the card's content in a box layout.
 * The shadow's margins are set as the widget's contents margins, so contentsRect() is both the
 * painted card and the area the layout fills. The helpers build a card and put one widget in it.
 */
#include "ui/kit/AppCardStyle.h"

#include "ui/kit/KitTheme.h"
#include "ui/kit/ListCard.h"

#include <QBoxLayout>
#include <QPainter>

namespace {

qreal clampedRadius(const QRectF &rect, qreal radius)
{
    // The radius never exceeds half the shorter side: a card 100 by 20 gets 10, not 15. The outer
    // qMax keeps a negative radius from reaching the painter.
    return qMax<qreal>(0, qMin(radius, qMin(rect.width(), rect.height()) / 2));
}

} // namespace

AppCardStyle::AppCardStyle(QWidget *parent)
    : QFrame(parent), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    setContentsMargins(shadowMargins());
    // Counted from the card's visible edge, because the layout already lies inside the shadow
    // margins.
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(0);
}

QMargins AppCardStyle::shadowMargins() { return listcard::shadowMargins(); }

void AppCardStyle::paintEvent(QPaintEvent *)
{
    const QRectF cardRect(contentsRect());
    if (cardRect.isEmpty()) {
        return;
    }
    const AppTheme theme = appTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    listcard::paintShadow(painter, cardRect, cornerRadius, theme);

    const qreal radius = clampedRadius(cardRect, cornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(listcard::fill(theme));
    painter.drawRoundedRect(cardRect, radius, radius);

    // Half a pixel in keeps the 1-pixel stroke crisp and inside the fill.
    const QRectF outline = cardRect.adjusted(0.5, 0.5, -0.5, -0.5);
    // Half a pixel less, like the rectangle, so the border's corners stay concentric with the
    // fill's: 14.5 inside 15.
    const qreal outlineRadius = clampedRadius(outline, cornerRadius - 0.5);
    painter.setPen(QPen(listcard::outline(theme), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, outlineRadius, outlineRadius);
}

AppCardStyle *cardStyle(QWidget *content, QWidget *parent)
{
    auto *cardWidget = new AppCardStyle(parent);
    cardWidget->contentLayout()->addWidget(content);
    return cardWidget;
}

AppCardStyle *performanceCard(QWidget *content, QWidget *parent) { return cardStyle(content, parent); }
