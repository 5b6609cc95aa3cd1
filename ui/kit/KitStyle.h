#pragma once

#include <QProxyStyle>

// Fusion, with the scroll bar's track painted by the kit in a dark palette.
// Fusion draws both the track and the handle from the one Button colour, so
// no dark palette gives a dark track and a handle that stands out from it.
class KitStyle final : public QProxyStyle {
public:
    KitStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
};
