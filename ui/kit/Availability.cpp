#include "ui/kit/Availability.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// On a control disabled while it held the focus.
constexpr char keptFocusProperty[] = "orveloKeptFocusUnavailable";

} // namespace

void setAvailable(QWidget *control, bool available)
{
    if (available) {
        const bool keptFocus = keepsFocusUnavailable(control);
        control->setProperty(keptFocusProperty, QVariant());
        control->setEnabled(true);
        // Qt gives no focus to a disabled control: a window activated
        // meanwhile left it without one.
        if (keptFocus && control->isEnabled() && control->isActiveWindow()
            && control->window()->focusWidget() == control && QApplication::focusWidget() != control) {
            control->setFocus(Qt::ActiveWindowFocusReason);
        }
        return;
    }
    if (!control->isEnabled()) {
        return;
    }
    if (control->window()->focusWidget() != control) {
        control->setEnabled(false);
        return;
    }
    // What setEnabled(false) does to the control itself, without its move
    // of the focus: drawn, announced and treated by Qt as disabled.
    control->setProperty(keptFocusProperty, true);
    control->setAttribute(Qt::WA_ForceDisabled);
    control->setAttribute(Qt::WA_Disabled);
    QEvent changed(QEvent::EnabledChange);
    QCoreApplication::sendEvent(control, &changed);
}

bool keepsFocusUnavailable(const QWidget *control)
{
    return control != nullptr && !control->isEnabled() && control->property(keptFocusProperty).toBool();
}
