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
// - slim scroll bars without arrow buttons: a rounded handle on a bare track,
//   in a shade that stands out at 3:1 on the canvas, card and sheet of every
//   theme (Fusion's pale handle on a pale groove does not);
// - no dotted focus rectangle on buttons: the kit's focus ring (FocusRing)
//   marks the focused control;
// - the kit's checkbox square (KitCheckBox), which Fusion's all but loses on
//   a dark card;
// - bordered kit buttons padded like prominent ones (Fusion's are cramped);
// - framed line edits with a visible outline (Fusion derives it from the
//   window colour, which leaves it faint, nearly invisible on dark) and a small
//   inner margin before the text.
class KitStyle final : public QProxyStyle {
    Q_OBJECT

public:
    KitStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;
};
