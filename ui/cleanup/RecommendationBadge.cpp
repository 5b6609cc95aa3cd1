/*
 * Draws a recommendation's title on a tinted capsule, either as a widget or straight into another
 * painter. Both ways go through the static sizeFor() and paint(), so a badge in a list row looks
 * like one in a layout.
 */
#include "ui/cleanup/RecommendationBadge.h"

#include "ui/kit/PaintRecorder.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/TintedFrame.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int horizontalPadding = 7;
constexpr int verticalPadding = 2;

} // namespace

RecommendationBadge::RecommendationBadge(FindingRecommendation recommendation, QWidget *parent)
    : QWidget(parent), m_recommendation(recommendation)
{
    // Fixed in both directions, so a layout keeps the badge at its sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void RecommendationBadge::setRecommendation(FindingRecommendation recommendation)
{
    if (recommendation != m_recommendation) {
        m_recommendation = recommendation;
        setAccessibleName(text());
        // The titles differ in width, so the layout must ask for the size again; a repaint alone
        // would keep the old one.
        updateGeometry();
        update();
    }
}

QFont RecommendationBadge::font() { return systemFont(10.5, QFont::DemiBold); }

QColor RecommendationBadge::colour(FindingRecommendation recommendation, AppTheme theme)
{
    return kitColor(recommendation == FindingRecommendation::recommended ? KitColor::green
                                                                         : KitColor::orange,
                    theme);
}

// A title 70 pixels wide in a font 13 high gives a capsule of 84 by 17.
QSize RecommendationBadge::sizeFor(FindingRecommendation recommendation)
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(title(recommendation)) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void RecommendationBadge::paint(QPainter &painter, const QRect &rect,
                                FindingRecommendation recommendation, AppTheme theme,
                                const QWidget *widget)
{
    const QColor tint = colour(recommendation, theme);
    // A capsule: the radius is half the height.
    paintTinted(painter, QRectF(rect), tint, 0.1, rect.height() / 2.0);
    // The caller's font and pen are restored, since a row goes on painting with the same painter.
    painter.save();
    painter.setFont(font());
    painter.setPen(tint);
    paintrecord::drawText(painter, widget, rect, Qt::AlignCenter, title(recommendation));
    painter.restore();
}

QSize RecommendationBadge::sizeHint() const { return sizeFor(m_recommendation); }

void RecommendationBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSize size = sizeFor(m_recommendation);
    // Centred vertically and kept at the left, in case the widget is higher than the capsule.
    const QRect badge(QPoint(0, (height() - size.height()) / 2), size);
    paint(painter, badge, m_recommendation, appTheme(this), this);
}
