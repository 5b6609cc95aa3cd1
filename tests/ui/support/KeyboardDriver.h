#pragma once

#include "support/TestSupport.h"
#include "ui/support/MessageBoxButtons.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

// Drives a window as a keyboard does: every key goes to the widget that has
// the focus, never to a widget picked by the test.
namespace keyboard {

using testsupport::settle;

// Shows `window` and makes it the active one, as the user's desktop does.
inline bool activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window, 5000);
}

inline QWidget *focused() { return QApplication::focusWidget(); }

// One key to the focused widget.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused();
    ASSERT_NE(target, nullptr) << "nothing has the keyboard focus";
    QTest::keyClick(target, key, modifiers);
    settle();
}

// One key to whatever has the focus inside `window`, or to the window when
// nothing in it has: for a sheet or alert tested on its own.
inline void typeIn(QWidget &window, Qt::Key key)
{
    QWidget *target = window.focusWidget() != nullptr ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
}

// Tabs inside `window` until `target` has the focus; false when 40 presses
// never reach it.
inline bool tabIn(QWidget &window, const QWidget *target)
{
    for (int presses = 0; presses < 40 && window.focusWidget() != target; ++presses) {
        typeIn(window, Qt::Key_Tab);
    }
    return window.focusWidget() == target;
}

// Presses Tab until `target` has the focus; false when a whole round of the
// window's tab order never reaches it.
inline bool tabTo(const QWidget *target, int limit = 80)
{
    for (int i = 0; i < limit; ++i) {
        if (focused() == target) {
            return true;
        }
        QWidget *from = focused();
        if (from == nullptr) {
            return false;
        }
        QTest::keyClick(from, Qt::Key_Tab);
        settle();
    }
    return focused() == target;
}

// Ticks both acknowledgements of a review sheet, continues, and confirms
// the final alert, all with Tab and Space. As the sheet closes, the keyboard
// goes back to the window under it, as the desktop gives it back, before
// anything the removal publishes.
inline void confirmReview(QWidget &sheet)
{
    using namespace Qt::StringLiterals;
    for (const QString &name : {u"reviewedSelection"_s, u"understandsRisk"_s, u"continueButton"_s}) {
        SCOPED_TRACE(name.toStdString());
        auto *control = sheet.findChild<QAbstractButton *>(name);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(tabTo(control));
        press(Qt::Key_Space);
    }
    auto *alert = sheet.findChild<QMessageBox *>(u"finalConfirmation"_s);
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert->isVisible() && alert->isAncestorOf(focused()); }, 5000));
    QAbstractButton *move = buttonWithRole(*alert, QMessageBox::DestructiveRole);
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(tabTo(move));
    QWidget *owner = sheet.parentWidget() != nullptr ? sheet.parentWidget()->window() : nullptr;
    QTest::keyClick(move, Qt::Key_Space);
    if (owner != nullptr) {
        owner->activateWindow();
        QApplication::setActiveWindow(owner);
    }
    settle();
}

} // namespace keyboard
