/*
 * A proxy over Fusion that redraws a few controls and passes the rest through: scroll bars become
 * a bare rounded handle, while checkboxes, unfocused line edits and bordered push buttons get the
 * kit's look or size. Geometry and painting have to agree, so the handle is painted where
 * subControlRect() places it, and the line edit inset counts in both sizeFromContents() and
 * subElementRect(). When painting, light or dark is read from the option's palette, not from the
 * application's theme.
 */
#include "ui/kit/KitStyle.h"

#include "ui/kit/KitCheckBox.h"
#include "ui/kit/KitColor.h"

#include <QAbstractButton>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Between the frame of a line edit and its text (and placeholder), on top of
// QLineEdit's own 2 px, which leave the text touching the frame.
constexpr int lineEditTextInset = 4;

// The inset applies to painting only: the handle looks 6 px thick in a 10 px bar, but the mouse
// can grab it across the full 10 px.
constexpr int scrollBarExtent = 10;
constexpr int scrollBarInset = 2;
constexpr int scrollHandleMinimum = 24;
// Black (light palettes) or white (dark) at these opacities over the canvas,
// card and sheet colours stays at 3:1 or more.
constexpr qreal scrollHandleOpacity = 0.48;
constexpr qreal scrollHandleActiveOpacity = 0.62;

// Judges by the window colour alone, so it works without a widget: a grey of 50 counts as dark,
// one of 236 as light.
bool isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

bool isFramedLineEdit(const QStyleOption *option)
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    return frame != nullptr && frame->lineWidth > 0;
}

} // namespace

// QProxyStyle takes ownership of the Fusion instance.
KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    // With nothing to scroll, subControlRect() returns a handle that fills the bar; returning here
    // leaves the bar blank instead. The track itself is not painted in either case.
    if (!handle.isValid() || !(bar->subControls & SC_ScrollBarSlider)
        || bar->maximum == bar->minimum) {
        return;
    }
    const bool dark = isDarkPalette(option->palette);
    // Both conditions are needed: the state flags cover the whole bar, and the active sub-control
    // tells whether the pointer is on the handle rather than the track.
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider)
                        && (bar->state & (State_MouseOver | State_Sunken));
    const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withOpacity(ink, active ? scrollHandleActiveOpacity : scrollHandleOpacity));
    const QRectF shape = QRectF(handle).adjusted(scrollBarInset, scrollBarInset, -scrollBarInset,
                                                 -scrollBarInset);
    // Half the shorter side gives fully round ends in either orientation: radius 3 for a handle 6
    // px thick.
    const qreal radius = qMin(shape.width(), shape.height()) / 2;
    painter->drawRoundedRect(shape, radius, radius);
    painter->restore();
}

// Lays out the scroll bar for painting and for mouse hits alike. The part before the handle, the
// handle and the part after it cover the track without gap or overlap.
QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                               SubControl subControl, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    // No arrow buttons: the whole bar is the track.
    const QRect track = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? track.width() : track.height();
    const int range = bar->maximum - bar->minimum;
    int handleLength = length;
    if (range > 0) {
        // The handle takes the share of the track that a page takes of the whole content: a range
        // of 900 with a page of 100 on a 300 px track gives 100 * 300 / 1000 = 30. The 64-bit
        // product keeps very long content from overflowing.
        handleLength = int(qint64(bar->pageStep) * length / (qint64(range) + bar->pageStep));
        // Long content would shrink the handle to a sliver, so it keeps at least 24 px. On a track
        // shorter than that, qMin() lowers the minimum to the track's length, as qBound() needs a
        // minimum no larger than its maximum.
        handleLength = qBound(qMin(length, scrollHandleMinimum), handleLength, length);
    }
    // The value maps onto the space the handle leaves free, so at the maximum the handle ends
    // flush with the track. With a 30 px handle on 300 px, 450 of 900 starts at 135, half of the
    // free 270.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - handleLength, bar->upsideDown);
    const QRect handle = horizontal ? QRect(track.left() + start, track.top(), handleLength, track.height())
                                    : QRect(track.left(), track.top() + start, track.width(), handleLength);
    switch (subControl) {
    case SC_ScrollBarSlider:
        return handle;
    case SC_ScrollBarGroove:
        return track;
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(track.left(), track.top(), start, track.height())
                          : QRect(track.left(), track.top(), track.width(), start);
    // QRect::right() and bottom() are the last pixel inside, so the next part begins one further
    // on, and its length drops to zero when the handle reaches the end.
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(handle.right() + 1, track.top(), track.right() - handle.right(),
                                  track.height())
                          : QRect(track.left(), handle.bottom() + 1, track.width(),
                                  track.bottom() - handle.bottom());
    // The arrow buttons end up here; an empty rectangle keeps them from taking clicks.
    default:
        return {};
    }
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    if (element == PE_IndicatorCheckBox) {
        // A partly checked box is drawn as ticked, since paintCheckBox() knows just two states.
        const bool checked = option->state & (State_On | State_NoChange);
        paintCheckBox(*painter, QRectF(option->rect), checked, option->state & State_Enabled,
                      isDarkPalette(option->palette) ? AppTheme::dark : AppTheme::light);
        return;
    }
    // The kit's focus ring marks a focused button; Fusion's faint dotted
    // rectangle beside it would be a second, weaker cue.
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton *>(widget) != nullptr) {
        return;
    }
    // Focused, Fusion's accent outline shows well in every palette.
    if (element != PE_FrameLineEdit || (option->state & State_HasFocus)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion's shape, in the control edge colour instead of a shade of the window.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Moves the 1 px line onto pixel centres, which keeps it sharp under antialiasing; the
    // rectangle below is one pixel smaller to stay inside the option's bounds.
    painter->translate(0.5, 0.5);
    painter->setPen(kitColor(KitColor::controlEdge,
                             isDarkPalette(option->palette) ? AppTheme::dark : AppTheme::light));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(option->rect.adjusted(0, 0, -1, -1), 2, 2);
    painter->restore();
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return scrollHandleMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    // A click on the track jumps there, as modern scroll bars do.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition) {
        return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                 const QSize &contentsSize, const QWidget *widget) const
{
    if (type == CT_PushButton && widget != nullptr
        && widget->property(kitbutton::borderedProperty).toBool()) {
        // The prominent style sheet's box: padding and a 1-px border around the contents.
        using namespace kitbutton;
        // Fusion is not asked here, so its own button margins and minimum do not add to the
        // padding. Contents lower than the minimum height are raised to it before padding and
        // border are added.
        return {contentsSize.width() + 2 * (horizontalPadding + borderWidth),
                qMax(contentsSize.height(), minimumContentHeight)
                    + 2 * (verticalPadding + borderWidth)};
    }
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (type == CT_LineEdit && isFramedLineEdit(option)) {
        // Makes up for the width subElementRect() takes from the text, 4 px on each side, so a
        // size hint meant for a given number of characters still fits them.
        size.rwidth() += 2 * lineEditTextInset;
    }
    return size;
}

QRect KitStyle::subElementRect(SubElement element, const QStyleOption *option,
                               const QWidget *widget) const
{
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    // Frameless edits sit inside spin boxes and combo boxes, which place them.
    if (element == SE_LineEditContents && isFramedLineEdit(option)) {
        rect.adjust(lineEditTextInset, 0, -lineEditTextInset, 0);
    }
    return rect;
}
