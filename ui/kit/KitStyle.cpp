#include "ui/kit/KitStyle.h"

#include "ui/kit/KitColor.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

using namespace Qt::StringLiterals;

namespace {

bool isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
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
