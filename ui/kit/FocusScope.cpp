#include "ui/kit/FocusScope.h"

#include <QApplication>

FocusScope::FocusScope(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("focusScope"));
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *old, QWidget *now) { focusChanged(old, now); });
}

FocusScope::~FocusScope()
{
    // The children go after this part of the object: a focus they drop
    // must not reach it.
    disconnect(m_focusWatch);
}

FocusScope *FocusScope::around(const QWidget *widget)
{
    for (QWidget *up = widget != nullptr ? widget->parentWidget() : nullptr; up != nullptr;
         up = up->parentWidget()) {
        if (auto *scope = qobject_cast<FocusScope *>(up)) {
            return scope;
        }
    }
    return nullptr;
}

void FocusScope::pageShown(QWidget *page)
{
    FocusScope *scope = around(page);
    if (scope == nullptr || !scope->m_holding) {
        return;
    }
    // The outermost page shown wins: a screen's body switches, then the
    // pages inside it (an inspector's) follow what it shows.
    QWidget *shown = scope->m_page;
    if (shown == nullptr || !shown->isVisible() || page->isAncestorOf(shown)) {
        scope->m_page = page;
    }
    scope->scheduleSettle();
}

bool FocusScope::holdFocus(QWidget *focused)
{
    FocusScope *scope = around(focused);
    if (scope == nullptr) {
        return false;
    }
    scope->hold(focused);
    return true;
}

bool FocusScope::focusNextPrevChild(bool next)
{
    // Tab comes from a control the user sees; Qt moves the focus on from a
    // control it has just hidden or disabled.
    QWidget *focus = window()->focusWidget();
    if (focus != nullptr && isAncestorOf(focus) && (!focus->isVisible() || !focus->isEnabled())) {
        hold(focus);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void FocusScope::hold(QWidget *lost)
{
    wait(lost);
    // Also when the window is not active: it would give the focus back to
    // the lost control, or to the next one, when it is.
    lost->clearFocus();
}

void FocusScope::wait(QWidget *lost)
{
    m_holding = true;
    m_lost = lost;
    m_page = nullptr;
    scheduleSettle();
}

void FocusScope::scheduleSettle()
{
    if (m_settlePending) {
        return;
    }
    m_settlePending = true;
    // Two turns: what took the focus away has usually scheduled a redraw
    // in this one (a screen applies its changes once per turn), and the
    // focus goes where that redraw leaves a place for it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_settlePending = false;
                    settle();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void FocusScope::settle()
{
    if (!m_holding) {
        return;
    }
    QWidget *lost = m_lost;
    QWidget *target = nullptr;
    if (m_page != nullptr && isAncestorOf(m_page) && m_page->isVisible()) {
        target = nextTabStop(lost != nullptr ? lost : m_page.data(), m_page);
    } else if (lost != nullptr && lost->isVisible() && lost->isEnabled() && isAncestorOf(lost)) {
        // Back already (a control disabled for a moment).
        target = lost;
    }
    if (target == nullptr) {
        target = nextTabStop(lost != nullptr ? lost : this, this);
    }
    if (target == nullptr) {
        // Every control is busy: the next page shown gives the focus a place.
        return;
    }
    m_holding = false;
    target->setFocus(Qt::OtherFocusReason);
}

void FocusScope::focusChanged(QWidget *old, QWidget *now)
{
    if (now != nullptr) {
        if (now->window() == window()) {
            // Placed by the user or by the screen itself.
            m_holding = false;
        }
        return;
    }
    // Dropped inside the active window: its control was deleted, or a
    // container around it disabled. A window that lost the activation
    // keeps its focus for when it comes back.
    if (!m_holding && old != nullptr && isAncestorOf(old) && QApplication::activeWindow() == window()) {
        wait(old);
    }
}

QWidget *nextTabStop(QWidget *from, const QWidget *within, const QWidget *leaving)
{
    for (QWidget *w = from->nextInFocusChain(); w != nullptr && w != from; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr && w->isEnabled()
            && w->isVisible() && within->isAncestorOf(w) && (leaving == nullptr || !leaving->isAncestorOf(w))) {
            return w;
        }
    }
    return nullptr;
}
