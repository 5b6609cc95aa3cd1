#include "ui/kit/PageSwitch.h"

#include "ui/kit/FocusScope.h"

#include <QStackedLayout>
#include <QStackedWidget>

void switchPage(QStackedLayout *stack, QWidget *page)
{
    QWidget *old = stack->currentWidget();
    QWidget *holder = stack->parentWidget();
    QWidget *focus = holder != nullptr ? holder->window()->focusWidget() : nullptr;
    if (old == page || old == nullptr) {
        stack->setCurrentWidget(page);
        return;
    }
    if (focus != nullptr && old->isAncestorOf(focus)) {
        // Both pages show for the rest of this turn, before anything is
        // painted, so that the new one's widgets can take the focus.
        page->show();
        QWidget *target = nextTabStop(focus, page, old);
        // A busy page has none, and what is around it (Cancel) may be gone
        // in a moment: its scope waits for the page to give way.
        const bool busy = target == nullptr && FocusScope::isBusyPage(page) && FocusScope::around(page) != nullptr;
        for (QWidget *around = holder; target == nullptr && !busy && around != nullptr && !around->isWindow();
             around = around->parentWidget()) {
            target = nextTabStop(focus, around, old);
        }
        if (target != nullptr) {
            target->setFocus(Qt::OtherFocusReason);
        } else {
            // Nothing takes it now (the screen's controls are busy): it
            // waits in its scope for a control or the next page.
            FocusScope::holdFocus(focus);
        }
    }
    stack->setCurrentWidget(page);
    // A focus lost in this turn (its control hidden or disabled) comes here.
    FocusScope::pageShown(page);
}

void switchPage(QStackedWidget *stack, QWidget *page)
{
    switchPage(qobject_cast<QStackedLayout *>(stack->layout()), page);
}
