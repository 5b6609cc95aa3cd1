#include "ui/kit/KitButton.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/KitTheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Fusion lightens and desaturates the palette's button colour, so a palette
// cannot give an accent fill; the prominent style is a small style sheet.
QString prominentSheet(const QColor &fill)
{
    const auto css = [](const QColor &c) {
        return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    using namespace kitbutton;
    return uR"(QPushButton { background-color: %1; color: white; border: %4px solid %1;
                  border-radius: 5px; padding: %5px %6px; min-height: %7px; }
QPushButton:focus { border-color: %2; }
QPushButton:pressed { background-color: %2; border-color: %2; }
QPushButton:disabled { background-color: %3; border-color: transparent;
                       color: rgba(255, 255, 255, 0.75); })"_s
        .arg(css(fill), css(fill.darker(125)), css(withOpacity(fill, 0.4)))
        .arg(borderWidth)
        .arg(verticalPadding)
        .arg(horizontalPadding)
        .arg(minimumContentHeight);
}

// Only the enabled groups: a disabled button keeps Fusion's greyed look.
void setEnabledColour(QPalette &palette, QPalette::ColorRole role, const QColor &colour)
{
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
}

} // namespace

void styleButton(QPushButton *button, ButtonStyle style, bool destructive)
{
    button->setFlat(style == ButtonStyle::plain);
    // Set outside the theme follower, which a screen may replace with its own.
    const bool bordered = style == ButtonStyle::bordered;
    if (button->property(kitbutton::borderedProperty).toBool() != bordered) {
        button->setProperty(kitbutton::borderedProperty, bordered);
        // KitStyle sizes it from the property: drop the cached size hint.
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(button, &styleChange);
    }
    followTheme(button, [style, destructive](QWidget *widget, AppTheme theme) {
        const QColor tint = kitColor(destructive ? KitColor::red : KitColor::accent, theme);
        const QColor fill =
            kitColor(destructive ? KitColor::redFill : KitColor::accentFill, theme);
        // An empty palette inherits every role not set here, so a restyle
        // drops whatever the previous style set.
        QPalette palette;
        if (style == ButtonStyle::prominent) {
            setEnabledColour(palette, QPalette::ButtonText, Qt::white);
        } else if (style == ButtonStyle::plain || destructive) {
            setEnabledColour(palette, QPalette::ButtonText, tint);
        }
        // The sheet first: removing one restores the palette it replaced.
        const QString sheet = style == ButtonStyle::prominent ? prominentSheet(fill) : QString();
        if (widget->styleSheet() != sheet) {
            widget->setStyleSheet(sheet);
        }
        widget->setPalette(palette);
    });
}
