#pragma once

#include <QPointer>
#include <QWidget>

class QKeyEvent;

// A part of a window (the main window's screens) that keeps the keyboard
// focus when the control holding it goes away: hidden, disabled, or on a
// page or screen that is replaced. Qt would move the focus along the focus
// chain, out of the part (to the sidebar), and a screen reader would
// announce that far-away widget. Here the focus waits, on nothing, until
// the part has redrawn for what took it away, then goes to the first Tab
// stop of the page shown meanwhile (pageShown()) or else to the next Tab
// stop after the control it left, inside the part. When there is none yet
// (every control busy) it waits for the next page shown. Tab and Shift+Tab
// leave the part as usual; any other focus given meanwhile ends the wait.
//
// The same holds in a window that is not active, where Qt leaves the focus
// of a hidden control in place: the window, once active again, gives the
// focus to where an active one would have put it. An arrow key moves on
// from a button as Qt has it, but never out of the part.
class FocusScope final : public QWidget {
    Q_OBJECT

public:
    explicit FocusScope(QWidget *parent = nullptr);
    ~FocusScope() override;

    // The scope around `widget`, if any.
    static FocusScope *around(const QWidget *widget);

    // `page` now shows in place of another: a focus waiting in its scope
    // goes to its first Tab stop, if it has one. Of the pages shown while
    // the focus waits, the one around the others counts.
    static void pageShown(QWidget *page);
    // Takes the focus from `focused`, which is about to go away, to wait
    // for a place in its scope as a lost focus does. False, leaving the
    // focus alone, outside a scope.
    static bool holdFocus(QWidget *focused);

    // `page` shows only while the screen works (a scan's progress), and
    // usually gives way at once to the results. While it shows, a waiting
    // focus waits a moment longer before it goes to a control (Cancel): a
    // reader would announce a control that is gone before it asks about it,
    // then the results. The results shown meanwhile take the focus instead.
    static void markBusyPage(QWidget *page);
    static bool isBusyPage(const QWidget *page);

    bool isHoldingFocus() const { return m_holding; }

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hold(QWidget *lost);
    // The focus left `lost`: it waits for a place.
    void wait(QWidget *lost);
    void scheduleSettle();
    void settle();
    void focusChanged(QWidget *old, QWidget *now);
    // Handles an arrow key pressed on `button`; false when Qt's own
    // handling stays inside the scope (a button of a group).
    bool moveByArrow(QWidget *button, const QKeyEvent *key);

    // The busy page of the scope that shows, if any.
    QWidget *shownBusyPage() const;

    bool m_holding = false;
    // The focus has waited for a busy page to give way, in this hold.
    bool m_busyWaitOver = false;
    // The busy page it waited on.
    QPointer<QWidget> m_busyPage;
    // The window lost the activation with the focus in the scope, and has
    // not been given another one since.
    bool m_focusKeptInactive = false;
    // Counts the settles asked for; only the latest one runs.
    quint64 m_settleRequest = 0;
    QPointer<QWidget> m_lost;
    QPointer<QWidget> m_page;
    QMetaObject::Connection m_focusWatch;
};

// The first Tab stop after `from` in the focus chain that lies in `within`
// and not in `leaving` (which may be null): what Tab from `from` would reach
// there.
QWidget *nextTabStop(QWidget *from, const QWidget *within, const QWidget *leaving = nullptr);
