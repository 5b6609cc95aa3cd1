#include "support/TestSupport.h"
#include "ui/support/KeyboardDriver.h"

#include "ui/kit/FocusInView.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/VerticalScrollArea.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using testsupport::settle;

namespace {

// A control outside a scrolled page, then the page: a tall gap, a control
// far below the window's bottom, another gap and a last control.
struct ScrolledWindow {
    ScrolledWindow()
    {
        focusring::install(*qApp);
        auto *row = new QHBoxLayout(&root);
        outside = new QPushButton(u"Outside"_s);
        row->addWidget(outside, 0, Qt::AlignTop);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addSpacing(1200);
        below = new QPushButton(u"Below"_s);
        column->addWidget(below);
        column->addSpacing(900);
        last = new QPushButton(u"Last"_s);
        column->addWidget(last);
        area = verticalScrollArea(page);
        row->addWidget(area, 1);
        root.resize(500, 400);
    }

    // Whether `control` and its ring show whole in the area's viewport.
    bool shows(const QWidget *control) const
    {
        const int m = focusring::margin;
        const QRect ring(control->mapTo(area->viewport(), QPoint(-m, -m)), control->size() + QSize(2 * m, 2 * m));
        return area->viewport()->rect().contains(ring);
    }

    QWidget root;
    QPushButton *outside;
    QPushButton *below;
    QPushButton *last;
    QScrollArea *area;
};

} // namespace

// Whatever moves the focus into a scrolled page, the focused control shows,
// with its ring; a click's focus moves nothing.
TEST(FocusInViewTest, TheFocusedControlScrollsIntoView)
{
    struct Case {
        const char *name;
        std::function<QWidget *(ScrolledWindow &)> move;
        bool scrolls;
    };
    const Case cases[] = {
        {"Tab from outside the page",
         [](ScrolledWindow &w) {
             w.outside->setFocus(Qt::TabFocusReason);
             keyboard::press(Qt::Key_Tab);
             return w.below;
         },
         true},
        {"Shift+Tab from outside the page",
         [](ScrolledWindow &w) {
             w.outside->setFocus(Qt::TabFocusReason);
             keyboard::press(Qt::Key_Backtab, Qt::ShiftModifier);
             return w.last;
         },
         true},
        {"the code",
         [](ScrolledWindow &w) {
             w.last->setFocus(Qt::OtherFocusReason);
             return w.last;
         },
         true},
        {"a click", [](ScrolledWindow &w) {
             w.below->setFocus(Qt::MouseFocusReason);
             return w.below;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScrolledWindow w;
        ASSERT_TRUE(keyboard::activate(w.root));
        settle();
        ASSERT_EQ(w.area->verticalScrollBar()->value(), 0);
        QWidget *target = c.move(w);
        settle();
        ASSERT_EQ(keyboard::focused(), target);
        EXPECT_EQ(w.shows(target), c.scrolls);
    }
}
