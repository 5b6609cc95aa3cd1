#pragma once

#include <QProxyStyle>

// The box of a kit button: the prominent style sheet and the bordered
// button's size share it, so both kinds line up in one row.
namespace kitbutton {
inline constexpr int horizontalPadding = 12;
inline constexpr int verticalPadding = 3;
inline constexpr int borderWidth = 1;
inline constexpr int minimumContentHeight = 16;
// Set on a Fusion-drawn ("bordered") kit button, which KitStyle then pads.
inline constexpr char borderedProperty[] = "orveloBorderedButton";
} // namespace kitbutton

// Fusion, with a few kit touches:
// - the scroll bar's track painted by the kit in a dark palette: Fusion draws
//   both the track and the handle from the one Button colour, so no dark
//   palette gives a dark track and a handle that stands out from it;
// - bordered kit buttons padded like prominent ones (Fusion's are cramped);
// - framed line edits with a visible outline in a dark palette (Fusion derives
//   it from the window colour, which leaves it nearly invisible) and a small
//   inner margin before the text.
class KitStyle final : public QProxyStyle {
public:
    KitStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;
};
