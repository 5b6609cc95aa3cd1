#include "ui/kit/Availability.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// On a control disabled while it held the focus.
constexpr char keptFocusProperty[] = "orveloKeptFocusUnavailable";

// `control` is the focus of its window, which is active, and Qt has not
// given it the focus.
bool focusRefused(const QWidget *control)
{
    return control->isActiveWindow() && control->window()->focusWidget() == control
           && QApplication::focusWidget() != control;
}

// Gives the focus to `control`, unavailable, as Qt gives it to an available
// one: Qt refuses the focus to a disabled control.
void focusUnavailable(QWidget *control, Qt::FocusReason reason)
{
    control->setAttribute(Qt::WA_Disabled, false);
    control->setFocus(reason);
    control->setAttribute(Qt::WA_Disabled, true);
}

// A window activated while its focus is on an unavailable control gives
// that control the focus at once, not when it is available again: the
// window would have none meanwhile, and a reader nothing to announce.
class KeptFocusActivation final : public QObject {
    Q_OBJECT

public:
    static KeptFocusActivation &instance()
    {
        static auto *filter = new KeptFocusActivation(qApp);
        return *filter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            auto *control = static_cast<QWidget *>(watched);
            if (keepsFocusUnavailable(control) && focusRefused(control)) {
                focusUnavailable(control, Qt::ActiveWindowFocusReason);
            }
        }
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

void setAvailable(QWidget *control, bool available)
{
    if (available) {
        const bool keptFocus = keepsFocusUnavailable(control);
        control->setProperty(keptFocusProperty, QVariant());
        control->removeEventFilter(&KeptFocusActivation::instance());
        control->setEnabled(true);
        // Qt gives no focus to a disabled control: a window activated
        // meanwhile left it without one.
        if (keptFocus && control->isEnabled() && focusRefused(control)) {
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
    control->installEventFilter(&KeptFocusActivation::instance());
    control->setAttribute(Qt::WA_ForceDisabled);
    control->setAttribute(Qt::WA_Disabled);
    QEvent changed(QEvent::EnabledChange);
    QCoreApplication::sendEvent(control, &changed);
}

bool keepsFocusUnavailable(const QWidget *control)
{
    return control != nullptr && !control->isEnabled() && control->property(keptFocusProperty).toBool();
}

#include "Availability.moc"
