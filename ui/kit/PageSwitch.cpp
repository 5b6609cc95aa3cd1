#include "ui/kit/PageSwitch.h"

#include <QStackedLayout>
#include <QStackedWidget>

namespace {

// The first widget after `from` in the focus chain that Tab reaches inside
// `within`, leaving out those of `leaving`.
QWidget *firstTabStop(QWidget *from, const QWidget *within, const QWidget *leaving)
{
    for (QWidget *w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr && w->isEnabled()
            && w->isVisible() && within->isAncestorOf(w) && !leaving->isAncestorOf(w)) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

void switchPage(QStackedLayout *stack, QWidget *page)
{
    QWidget *old = stack->currentWidget();
    QWidget *holder = stack->parentWidget();
    QWidget *focus = holder != nullptr ? holder->window()->focusWidget() : nullptr;
    if (old == page || old == nullptr || focus == nullptr || !old->isAncestorOf(focus)) {
        stack->setCurrentWidget(page);
        return;
    }
    // Both pages show for the rest of this turn, before anything is painted,
    // so that the new one's widgets can take the focus.
    page->show();
    QWidget *target = firstTabStop(focus, page, old);
    for (QWidget *around = holder; target == nullptr && around != nullptr && !around->isWindow();
         around = around->parentWidget()) {
        target = firstTabStop(focus, around, old);
    }
    if (target != nullptr) {
        target->setFocus(Qt::OtherFocusReason);
    }
    stack->setCurrentWidget(page);
}

void switchPage(QStackedWidget *stack, QWidget *page)
{
    switchPage(qobject_cast<QStackedLayout *>(stack->layout()), page);
}
