#include "ui/kit/KitStyle.h"

#include "ui/kit/KitColor.h"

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

KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || bar == nullptr || !(bar->subControls & SC_ScrollBarGroove)
        || !isDarkPalette(option->palette)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A little darker than the window, so the track reads as a recess on the
    // canvas and Fusion's handle (the Button colour) stands out against it.
    const QColor track = option->palette.color(QPalette::Window).darker(130);
    painter->save();
    painter->fillRect(option->rect, track);
    // A separator on the side facing the content, where Fusion draws its edge.
    painter->setPen(kitColor(KitColor::separator, AppTheme::dark));
    const QRect r = option->rect;
    if (bar->orientation == Qt::Horizontal) {
        painter->drawLine(r.topLeft(), r.topRight());
    } else if (bar->direction == Qt::RightToLeft) {
        painter->drawLine(r.topRight(), r.bottomRight());
    } else {
        painter->drawLine(r.topLeft(), r.bottomLeft());
    }
    painter->restore();

    QStyleOptionSlider rest(*bar);
    rest.subControls &= ~SC_ScrollBarGroove;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    // Focused, Fusion's accent outline shows well in every palette.
    if (element != PE_FrameLineEdit || !isDarkPalette(option->palette)
        || (option->state & State_HasFocus)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion's shape, in the tertiary text colour instead of a shade of the window.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(0.5, 0.5);
    painter->setPen(kitColor(KitColor::tertiaryText, AppTheme::dark));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(option->rect.adjusted(0, 0, -1, -1), 2, 2);
    painter->restore();
}

QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                 const QSize &contentsSize, const QWidget *widget) const
{
    if (type == CT_PushButton && widget != nullptr
        && widget->property(kitbutton::borderedProperty).toBool()) {
        // The prominent style sheet's box: padding and a 1-px border around the contents.
        using namespace kitbutton;
        return {contentsSize.width() + 2 * (horizontalPadding + borderWidth),
                qMax(contentsSize.height(), minimumContentHeight)
                    + 2 * (verticalPadding + borderWidth)};
    }
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (type == CT_LineEdit && isFramedLineEdit(option)) {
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
