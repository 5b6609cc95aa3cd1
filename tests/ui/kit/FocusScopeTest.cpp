#include "support/TestSupport.h"
#include "ui/support/AccessibleEvents.h"
#include "ui/support/FocusArrivals.h"
#include "ui/support/KeyboardDriver.h"

#include "ui/kit/Availability.h"
#include "ui/kit/FocusScope.h"
#include "ui/kit/PageSwitch.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using testsupport::settle;

namespace {

QPushButton *scopeButton(const QString &name, QLayout *layout)
{
    auto *made = new QPushButton(name);
    made->setObjectName(name);
    layout->addWidget(made);
    return made;
}

// A window shaped as the main one: a control outside the scope first in the
// focus chain (the sidebar), then the scope with a screen: a header whose
// task control is Start or Cancel (one shows at a time) beside Other, and
// pages below it, the busy one without a Tab stop. A second screen waits
// hidden, as the next destination's would.
struct ScopeWindow {
    ScopeWindow()
    {
        auto *row = new QHBoxLayout(&root);
        outside = scopeButton(u"outside"_s, row);
        scope = new FocusScope;
        row->addWidget(scope);
        auto *screens = new QVBoxLayout(scope);

        screen = new QWidget;
        screens->addWidget(screen);
        auto *column = new QVBoxLayout(screen);
        auto *header = new QHBoxLayout;
        column->addLayout(header);
        start = scopeButton(u"start"_s, header);
        cancel = scopeButton(u"cancel"_s, header);
        cancel->hide();
        other = scopeButton(u"other"_s, header);
        pages = new QStackedWidget;
        column->addWidget(pages);
        idlePage = new QWidget;
        idleAction = scopeButton(u"idleAction"_s, new QVBoxLayout(idlePage));
        busyPage = new QWidget;
        resultPage = new QWidget;
        auto *results = new QVBoxLayout(resultPage);
        firstResult = scopeButton(u"firstResult"_s, results);
        scopeButton(u"secondResult"_s, results);
        for (QWidget *page : {idlePage, busyPage, resultPage}) {
            pages->addWidget(page);
        }

        nextScreen = new QWidget;
        screens->addWidget(nextScreen);
        nextAction = scopeButton(u"nextAction"_s, new QVBoxLayout(nextScreen));
        nextScreen->hide();
        root.resize(600, 300);
    }

    // The screen shows its task running, as a redraw would leave it.
    void showBusy()
    {
        start->hide();
        cancel->show();
        switchPage(pages, busyPage);
    }

    QWidget root;
    QPushButton *outside;
    FocusScope *scope;
    QWidget *screen;
    QPushButton *start;
    QPushButton *cancel;
    QPushButton *other;
    QStackedWidget *pages;
    QWidget *idlePage;
    QPushButton *idleAction;
    QWidget *busyPage;
    QWidget *resultPage;
    QPushButton *firstResult;
    QWidget *nextScreen;
    QPushButton *nextAction;
};

// Every widget that took the focus lies in the scope, and could take it.
void expectAllInScope(const ScopeWindow &w, const FocusArrivals &arrivals)
{
    for (const FocusArrivals::Arrival &arrival : arrivals.arrivals()) {
        ASSERT_NE(arrival.widget, nullptr);
        EXPECT_TRUE(w.scope->isAncestorOf(arrival.widget)) << arrival.name.toStdString();
        EXPECT_TRUE(arrival.widget->isVisible() && arrival.widget->isEnabled()) << arrival.name.toStdString();
    }
}

} // namespace

// A control that goes away while it holds the focus hands it on inside the
// scope, once the scope has redrawn: never out of it first.
TEST(FocusScopeTest, AFocusLostInsideTheScopeStaysThere)
{
    struct Case {
        const char *name;
        std::function<QWidget *(ScopeWindow &)> focused;
        std::function<void(ScopeWindow &)> change;
        std::function<QWidget *(ScopeWindow &)> expected;
    };
    const Case cases[] = {
        {"a hidden control: the next Tab stop", [](ScopeWindow &w) { return w.start; },
         [](ScopeWindow &w) { w.start->hide(); }, [](ScopeWindow &w) { return w.other; }},
        {"a disabled control: the next Tab stop", [](ScopeWindow &w) { return w.other; },
         [](ScopeWindow &w) { w.other->setEnabled(false); }, [](ScopeWindow &w) { return w.idleAction; }},
        {"a control whose page is disabled", [](ScopeWindow &w) { return w.idleAction; },
         [](ScopeWindow &w) { w.idlePage->setEnabled(false); }, [](ScopeWindow &w) { return w.start; }},
        {"a deleted control: the first Tab stop", [](ScopeWindow &w) { return w.other; },
         [](ScopeWindow &w) { delete w.other; }, [](ScopeWindow &w) { return w.start; }},
        {"a task started: the control that carries it on", [](ScopeWindow &w) { return w.start; },
         [](ScopeWindow &w) { w.showBusy(); }, [](ScopeWindow &w) { return w.cancel; }},
        {"a task ended: the first Tab stop of the page that shows its results",
         [](ScopeWindow &w) {
             w.showBusy();
             return w.cancel;
         },
         [](ScopeWindow &w) {
             w.cancel->hide();
             w.start->show();
             switchPage(w.pages, w.resultPage);
         },
         [](ScopeWindow &w) { return w.firstResult; }},
        {"a page left with the focus on it: the new page's first Tab stop", [](ScopeWindow &w) { return w.idleAction; },
         [](ScopeWindow &w) { switchPage(w.pages, w.resultPage); }, [](ScopeWindow &w) { return w.firstResult; }},
        {"a screen replaced: the new screen's first Tab stop", [](ScopeWindow &w) { return w.other; },
         [](ScopeWindow &w) {
             w.screen->hide();
             w.nextScreen->show();
             FocusScope::pageShown(w.nextScreen);
         },
         [](ScopeWindow &w) { return w.nextAction; }},
    };
    // In a window that is not active the change happens the same; the
    // focus is where it would be once the window is active again.
    for (const bool active : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(active ? "active window" : "another window in front");
            ScopeWindow w;
            ASSERT_TRUE(keyboard::activate(w.root));
            QWidget *focused = c.focused(w);
            focused->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_EQ(keyboard::focused(), focused);
            QWidget *expected = c.expected(w);
            QWidget other;
            if (!active) {
                ASSERT_TRUE(keyboard::activate(other));
            }

            FocusArrivals arrivals;
            c.change(w);
            if (!active) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !w.scope->isHoldingFocus(); }, 5000));
                settle();
                ASSERT_TRUE(keyboard::activate(w.root));
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard::focused() != nullptr; }, 5000));
            EXPECT_EQ(keyboard::focused(), expected) << keyboard::focused()->objectName().toStdString();
            EXPECT_EQ(arrivals.arrivals().size(), 1);
            expectAllInScope(w, arrivals);
        }
    }
}

// The scope takes a lost focus without a word to a reader about the
// control going away: the next it hears of is the control the focus reaches.
TEST(FocusScopeTest, AFocusLostInsideTheScopeIsNotAnnouncedOnTheControlLeft)
{
    struct Case {
        const char *name;
        std::function<void(ScopeWindow &)> change;
    };
    const Case cases[] = {
        {"hidden", [](ScopeWindow &w) { w.start->hide(); }},
        {"disabled", [](ScopeWindow &w) { w.start->setEnabled(false); }},
        {"task started", [](ScopeWindow &w) { w.showBusy(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopeWindow w;
        ASSERT_TRUE(keyboard::activate(w.root));
        w.start->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(keyboard::focused(), w.start);

        AccessibleEvents events;
        c.change(w);
        ASSERT_TRUE(w.scope->isHoldingFocus());
        ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard::focused() != nullptr; }, 5000));
        QWidget *reached = keyboard::focused();
        ASSERT_NE(reached, w.start);
        EXPECT_TRUE(events.about(w.start, QAccessible::Focus).isEmpty());
        EXPECT_FALSE(events.about(reached, QAccessible::Focus).isEmpty()) << reached->objectName().toStdString();
    }
}

// A page shown a turn after the focus left gets its own two turns: the
// screen that shows it applies the rest of its changes (its first control
// made available) in the turn after, and the focus goes where they leave it.
TEST(FocusScopeTest, APageShownATurnLaterGetsTwoTurnsToSettle)
{
    ScopeWindow w;
    ASSERT_TRUE(keyboard::activate(w.root));
    w.other->setFocus(Qt::TabFocusReason);
    settle();
    FocusArrivals arrivals;
    w.other->hide();
    QMetaObject::invokeMethod(
        &w.root,
        [&w] {
            w.firstResult->setEnabled(false);
            switchPage(w.pages, w.resultPage);
            QMetaObject::invokeMethod(&w.root, [&w] { w.firstResult->setEnabled(true); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard::focused() != nullptr; }, 5000));
    EXPECT_EQ(keyboard::focused(), w.firstResult) << keyboard::focused()->objectName().toStdString();
    EXPECT_EQ(arrivals.arrivals().size(), 1);
}

// A control the program makes unavailable for a moment keeps the focus,
// in the active window or another: unavailable to presses and keys, and
// Tab goes on from it. Available again, it takes presses as before. A
// control without the focus is simply disabled.
TEST(FocusScopeTest, AControlMadeUnavailableKeepsTheFocus)
{
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active window" : "another window in front");
        ScopeWindow w;
        int presses = 0;
        QObject::connect(w.start, &QPushButton::clicked, &w.root, [&presses] { ++presses; });
        ASSERT_TRUE(keyboard::activate(w.root));
        w.start->setFocus(Qt::TabFocusReason);
        settle();
        QWidget other;
        if (!active) {
            ASSERT_TRUE(keyboard::activate(other));
        }
        FocusArrivals arrivals;
        setAvailable(w.start, false);
        setAvailable(w.other, false);
        settle();
        EXPECT_FALSE(w.start->isEnabled());
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(w.start)->state().disabled);
        EXPECT_EQ(w.root.focusWidget(), w.start);
        EXPECT_FALSE(w.scope->isHoldingFocus());
        EXPECT_FALSE(w.other->isEnabled());
        if (!active) {
            // Active again, the window gives the focus to the control at
            // once, as it is: unavailable.
            ASSERT_TRUE(keyboard::activate(w.root));
            EXPECT_EQ(keyboard::focused(), w.start);
            EXPECT_FALSE(w.start->isEnabled());
        }
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Down, Qt::Key_Up}) {
            QTest::keyClick(w.start, key);
            settle();
        }
        QTest::mouseClick(w.start, Qt::LeftButton);
        w.start->click();
        settle();
        EXPECT_EQ(presses, 0);
        EXPECT_EQ(w.root.focusWidget(), w.start);
        // No other control took the focus on the way; only the window's
        // activation gave it back.
        ASSERT_EQ(arrivals.arrivals().size(), active ? 0 : 1);
        for (const FocusArrivals::Arrival &arrival : arrivals.arrivals()) {
            EXPECT_EQ(arrival.widget, w.start) << arrival.name.toStdString();
        }

        setAvailable(w.start, true);
        setAvailable(w.other, true);
        settle();
        EXPECT_TRUE(w.start->isEnabled());
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(w.start)->state().disabled);
        EXPECT_EQ(keyboard::focused(), w.start);
        keyboard::press(Qt::Key_Space);
        EXPECT_EQ(presses, 1);

        setAvailable(w.start, false);
        keyboard::press(Qt::Key_Tab);
        EXPECT_EQ(keyboard::focused(), w.other);
        keyboard::press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(keyboard::focused(), w.outside) << "an unavailable control is no Tab stop";
    }
}

// An arrow key moves the focus from a button as Tab does, inside the scope
// only: at its edge the focus stays.
TEST(FocusScopeTest, ArrowKeysFromAButtonNeverLeaveTheScope)
{
    struct Case {
        const char *name;
        std::function<QWidget *(ScopeWindow &)> from;
        Qt::Key key;
        std::function<QWidget *(ScopeWindow &)> expected;
    };
    const Case cases[] = {
        {"Up from the first control", [](ScopeWindow &w) { return w.start; }, Qt::Key_Up,
         [](ScopeWindow &w) { return w.start; }},
        {"Left from the first control", [](ScopeWindow &w) { return w.start; }, Qt::Key_Left,
         [](ScopeWindow &w) { return w.start; }},
        {"Down to the next control", [](ScopeWindow &w) { return w.start; }, Qt::Key_Down,
         [](ScopeWindow &w) { return w.other; }},
        {"Right to the next control", [](ScopeWindow &w) { return w.other; }, Qt::Key_Right,
         [](ScopeWindow &w) { return w.idleAction; }},
        {"Up to the previous control", [](ScopeWindow &w) { return w.idleAction; }, Qt::Key_Up,
         [](ScopeWindow &w) { return w.other; }},
        {"Down from the last control", [](ScopeWindow &w) { return w.idleAction; }, Qt::Key_Down,
         [](ScopeWindow &w) { return w.idleAction; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopeWindow w;
        ASSERT_TRUE(keyboard::activate(w.root));
        c.from(w)->setFocus(Qt::TabFocusReason);
        settle();
        keyboard::press(c.key);
        EXPECT_EQ(keyboard::focused(), c.expected(w)) << keyboard::focused()->objectName().toStdString();
    }
}

// While every control of the screen is busy the focus waits on nothing,
// then goes to the first Tab stop of the page that shows next.
TEST(FocusScopeTest, AFocusWithNowhereToGoWaitsForTheNextPage)
{
    ScopeWindow w;
    ASSERT_TRUE(keyboard::activate(w.root));
    w.idleAction->setFocus(Qt::TabFocusReason);
    settle();
    FocusArrivals arrivals;
    for (QWidget *control : {w.start, w.other}) {
        control->setEnabled(false);
    }
    switchPage(w.pages, w.busyPage);
    settle();
    EXPECT_EQ(keyboard::focused(), nullptr);
    EXPECT_TRUE(w.scope->isHoldingFocus());

    for (QWidget *control : {w.start, w.other}) {
        control->setEnabled(true);
    }
    switchPage(w.pages, w.resultPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard::focused() != nullptr; }, 5000));
    EXPECT_EQ(keyboard::focused(), w.firstResult);
    expectAllInScope(w, arrivals);
}

// The user's own moves are left alone: Tab from the scope's last control
// goes on out of it, and a focus given while the scope waits ends the wait.
TEST(FocusScopeTest, TheUsersOwnMovesLeaveTheScope)
{
    ScopeWindow w;
    ASSERT_TRUE(keyboard::activate(w.root));
    w.idleAction->setFocus(Qt::TabFocusReason);
    settle();
    keyboard::press(Qt::Key_Tab);
    EXPECT_EQ(keyboard::focused(), w.outside);

    w.other->setFocus(Qt::TabFocusReason);
    settle();
    w.other->hide();
    w.outside->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_FALSE(w.scope->isHoldingFocus());
    EXPECT_EQ(keyboard::focused(), w.outside);
}
