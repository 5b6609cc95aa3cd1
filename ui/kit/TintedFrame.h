#pragma once

#include "core/AppTheme.h"
#include "ui/kit/KitColor.h"

#include <QFrame>

#include <functional>

class QBoxLayout;
class QPainter;

// Fills `rect` with `colour` at `opacity` in a rounded rectangle: the look of
// banners, notices, badges and icon tiles. For delegates and custom painting.
void paintTinted(QPainter &painter, const QRectF &rect, const QColor &colour, qreal opacity,
                 qreal radius);

// A box that paints itself as paintTinted() in the current theme and holds its
// content `padding` pixels inside. Text in it keeps the primary colour.
class TintedFrame final : public QFrame {
    Q_OBJECT

public:
    using Fill = std::function<QColor(AppTheme)>;

    TintedFrame(Fill fill, qreal opacity, qreal radius, int padding, QWidget *parent = nullptr);
    TintedFrame(KitColor tint, qreal opacity, qreal radius, int padding,
                QWidget *parent = nullptr);

    // Vertical with no spacing or margins; setDirection() makes it a row.
    QBoxLayout *contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill m_fill;
    qreal m_opacity;
    qreal m_radius;
    QBoxLayout *m_layout;
};
