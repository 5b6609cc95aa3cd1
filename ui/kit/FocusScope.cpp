#include "ui/kit/FocusScope.h"

#include "ui/kit/Availability.h"
#include "ui/kit/FocusInView.h"
#include "ui/kit/KitAccessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// On a page that shows only while the screen works.
constexpr char busyPageProperty[] = "orveloBusyPage";

// How long a focus waits for a busy page to give way: a scan that ends
// within it hands the focus straight to its results.
constexpr std::chrono::milliseconds busyPageWait(500);

bool isTabStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->focusProxy() == nullptr
           && widget->isEnabled() && widget->isVisible();
}

// Whether Qt moves the focus from `button` along the focus chain for an
// arrow key, as Tab does: any button but one of a group of choices, which
// moves among its own.
bool arrowsFollowTheChain(const QAbstractButton *button)
{
    const QWidget *parent = button->parentWidget();
    return !button->autoExclusive() && button->group() == nullptr
           && (parent == nullptr || qobject_cast<const QAbstractItemView *>(parent->parentWidget()) == nullptr);
}

} // namespace

FocusScope::FocusScope(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("focusScope"));
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *old, QWidget *now) { focusChanged(old, now); });
    // Keys and hiding reach the controls before anything else sees them.
    qApp->installEventFilter(this);
}

FocusScope::~FocusScope()
{
    // The children go after this part of the object: a focus they drop
    // must not reach it.
    disconnect(m_focusWatch);
    qApp->removeEventFilter(this);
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
    // pages inside it (an inspector's) follow what it shows. A page that
    // replaces a busy one the focus waited on is what it waited for.
    QWidget *shown = scope->m_page;
    if (scope->m_busyPage != nullptr && !isBusyPage(page)) {
        // As Tab would go on from the busy page, whatever control was lost
        // before it.
        scope->m_page = page;
        scope->m_lost = scope->m_busyPage;
        scope->m_busyPage = nullptr;
    } else if (shown == nullptr || !shown->isVisible() || page->isAncestorOf(shown)) {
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

void FocusScope::markBusyPage(QWidget *page) { page->setProperty(busyPageProperty, true); }

bool FocusScope::isBusyPage(const QWidget *page) { return page->property(busyPageProperty).toBool(); }

QWidget *FocusScope::shownBusyPage() const
{
    const QList<QWidget *> pages = findChildren<QWidget *>();
    const auto shown = std::find_if(pages.cbegin(), pages.cend(),
                                    [](const QWidget *page) { return isBusyPage(page) && page->isVisible(); });
    return shown != pages.cend() ? *shown : nullptr;
}

bool FocusScope::focusNextPrevChild(bool next)
{
    // Tab comes from a control the user sees, available or kept focused
    // while unavailable; Qt moves the focus on from a control it has just
    // hidden or disabled.
    QWidget *focus = window()->focusWidget();
    if (focus != nullptr && isAncestorOf(focus)
        && (!focus->isVisible() || (!focus->isEnabled() && !keepsFocusUnavailable(focus)))) {
        hold(focus);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

bool FocusScope::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType()) {
        return false;
    }
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        return widget == QApplication::focusWidget() && isAncestorOf(widget)
               && moveByArrow(widget, static_cast<QKeyEvent *>(event));
    case QEvent::EnabledChange:
    case QEvent::ChildRemoved:
        // In a window that is not active, Qt drops the focus of a control
        // disabled with its container, or deleted, without a word.
        if (m_focusKeptInactive && !m_holding && window()->focusWidget() == nullptr
            && (widget == this || isAncestorOf(widget))
            && (event->type() == QEvent::ChildRemoved || !widget->isEnabled())) {
            wait(event->type() == QEvent::EnabledChange ? widget : nullptr);
        }
        return false;
    case QEvent::Hide:
        // Qt moves the focus of a hidden control only in the active window;
        // in another one, the control would get it back when the window is
        // active again, or, hidden still, the next one in the chain (the
        // sidebar). A window minimised hides nothing for good.
        if (!event->spontaneous() && !m_holding && widget == window()->focusWidget()
            && widget != QApplication::focusWidget() && isAncestorOf(widget) && !widget->isVisible()
            && window()->isVisible()) {
            hold(widget);
        }
        return false;
    default:
        return false;
    }
}

bool FocusScope::moveByArrow(QWidget *button, const QKeyEvent *key)
{
    bool forward = true;
    switch (key->key()) {
    case Qt::Key_Up:
        forward = false;
        break;
    case Qt::Key_Left:
        forward = button->layoutDirection() == Qt::RightToLeft;
        break;
    case Qt::Key_Right:
        forward = button->layoutDirection() != Qt::RightToLeft;
        break;
    case Qt::Key_Down:
        break;
    default:
        return false;
    }
    const auto *pressed = qobject_cast<const QAbstractButton *>(button);
    if (pressed == nullptr || !pressed->isEnabled() || !arrowsFollowTheChain(pressed)) {
        return false;
    }
    // The nearest Tab stop that way, if it lies in the scope; at the edge
    // of the scope the focus stays where it is.
    for (QWidget *w = forward ? button->nextInFocusChain() : button->previousInFocusChain(); w != button;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isTabStop(w)) {
            if (isAncestorOf(w)) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            }
            break;
        }
    }
    return true;
}

void FocusScope::hold(QWidget *lost)
{
    wait(lost);
    // Also when the window is not active: it would give the focus back to
    // the lost control, or to the next one, when it is. Quietly: a reader
    // would announce the control that is going away.
    kitaccessibility::clearFocusQuietly(lost);
}

void FocusScope::wait(QWidget *lost)
{
    m_holding = true;
    m_busyWaitOver = false;
    m_busyPage = nullptr;
    m_lost = lost;
    m_page = nullptr;
    scheduleSettle();
}

void FocusScope::scheduleSettle()
{
    // Two turns after the latest request: what took the focus away, or
    // showed a page, has usually scheduled a redraw in its turn (a screen
    // applies its changes once per turn), and the focus goes where that
    // redraw leaves a place for it, laid out. A page shown a turn after the
    // focus left gets its two turns as well.
    const quint64 request = ++m_settleRequest;
    QMetaObject::invokeMethod(
        this,
        [this, request] {
            QMetaObject::invokeMethod(
                this,
                [this, request] {
                    if (request == m_settleRequest) {
                        settle();
                    }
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
    if (QWidget *busy = shownBusyPage(); busy != nullptr && !m_busyWaitOver) {
        m_busyWaitOver = true;
        m_busyPage = busy;
        const quint64 request = m_settleRequest;
        QTimer::singleShot(busyPageWait, this, [this, request] {
            if (request == m_settleRequest) {
                settle();
            }
        });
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
    if (!target->hasFocus()) {
        // The window is not active: it gives the focus to the target once
        // it is, where the target shows as any focus given by the code.
        focusinview::show(target);
    }
}

void FocusScope::focusChanged(QWidget *old, QWidget *now)
{
    if (now != nullptr && now->window() == window()) {
        // Placed by the user or by the screen itself.
        m_holding = false;
        m_focusKeptInactive = false;
        return;
    }
    if (old == nullptr || !isAncestorOf(old)) {
        return;
    }
    if (QApplication::activeWindow() == window()) {
        // Dropped inside the active window: its control was deleted, or a
        // container around it disabled.
        if (now == nullptr && !m_holding) {
            wait(old);
        }
        return;
    }
    // The window lost the activation and keeps its focus for when it comes
    // back.
    m_focusKeptInactive = true;
}

QWidget *nextTabStop(QWidget *from, const QWidget *within, const QWidget *leaving)
{
    for (QWidget *w = from->nextInFocusChain(); w != nullptr && w != from; w = w->nextInFocusChain()) {
        if (isTabStop(w) && within->isAncestorOf(w) && (leaving == nullptr || !leaving->isAncestorOf(w))) {
            return w;
        }
    }
    return nullptr;
}
