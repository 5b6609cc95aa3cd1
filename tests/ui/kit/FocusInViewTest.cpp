#include "support/TestSupport.h"
#include "ui/support/KeyboardDriver.h"

#include "ui/kit/FocusInView.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/PaintedListView.h"
#include "ui/kit/VerticalScrollArea.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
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
        above = new QWidget;
        above->setFixedHeight(1200);
        column->addWidget(above);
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
    // What lies above Below, and may grow or shrink.
    QWidget *above;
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

// A control that showed still shows after the page changed around it, its
// ring too: content above it grew, shrank, or the window became smaller.
// One the user scrolled out of sight left the focus to the page, which
// stays where the user left it.
TEST(FocusInViewTest, TheFocusedControlStaysInViewThroughAChangeOfLayout)
{
    struct Case {
        const char *name;
        // Where Below lies in the viewport first, from its top.
        int placedAt;
        std::function<void(ScrolledWindow &)> change;
    };
    const Case cases[] = {
        {"the content above grew", 150, [](ScrolledWindow &w) { w.above->setFixedHeight(1500); }},
        {"the content above shrank", 10, [](ScrolledWindow &w) { w.above->setFixedHeight(1180); }},
        {"the window became smaller", 300, [](ScrolledWindow &w) { w.root.resize(500, 250); }},
    };
    for (const Case &c : cases) {
        for (const bool scrolledAway : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(scrolledAway ? "scrolled out of sight by the user" : "in view");
            ScrolledWindow w;
            ASSERT_TRUE(keyboard::activate(w.root));
            settle();
            w.below->setFocus(Qt::MouseFocusReason);
            QScrollBar *bar = w.area->verticalScrollBar();
            bar->setValue(w.below->mapTo(w.area->widget(), QPoint()).y() - c.placedAt);
            settle();
            ASSERT_TRUE(w.shows(w.below));
            if (scrolledAway) {
                bar->setValue(0);
                settle();
            }
            c.change(w);
            settle();
            if (scrolledAway) {
                // The focus followed into the view, and the page stays.
                EXPECT_EQ(keyboard::focused(), w.area);
                EXPECT_EQ(bar->value(), 0);
            } else {
                ASSERT_EQ(keyboard::focused(), w.below);
                EXPECT_TRUE(w.shows(w.below));
            }
        }
    }
}

// A scroll of the page that takes the focused control out of sight takes
// the focus into the view: to the first control that shows whole, else to
// the page. Space then presses nothing the user cannot see.
TEST(FocusInViewTest, TheFocusFollowsIntoTheViewWhenThePageScrollsItAway)
{
    struct Case {
        const char *name;
        // Where the bar goes, with Below focused and shown.
        std::function<int(ScrolledWindow &)> scrolledTo;
        std::function<QWidget *(ScrolledWindow &)> focused;
    };
    const Case cases[] = {
        {"Last shows", [](ScrolledWindow &w) { return w.area->verticalScrollBar()->maximum(); },
         [](ScrolledWindow &w) -> QWidget * { return w.last; }},
        {"no control shows", [](ScrolledWindow &) { return 0; },
         [](ScrolledWindow &w) -> QWidget * { return w.area; }},
        {"Below still shows in part",
         [](ScrolledWindow &w) { return w.below->mapTo(w.area->widget(), QPoint()).y() + 5; },
         [](ScrolledWindow &w) -> QWidget * { return w.below; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScrolledWindow w;
        ASSERT_TRUE(keyboard::activate(w.root));
        settle();
        ASSERT_TRUE(keyboard::tabTo(w.below));
        ASSERT_TRUE(w.shows(w.below));
        w.area->verticalScrollBar()->setValue(c.scrolledTo(w));
        settle();
        EXPECT_EQ(keyboard::focused(), c.focused(w));
    }
}

namespace {

// Rows named by their text, which identifies them across a new listing.
class NamedRowsList final : public PaintedListView {
    Q_OBJECT

public:
    QVariant rowIdentity(const QModelIndex &index) const override { return index.data(); }
};

QStringList numberedRows(bool reversed)
{
    QStringList rows;
    for (int i = 0; i < 120; ++i) {
        rows.append(u"row %1"_s.arg(reversed ? 119 - i : i));
    }
    return rows;
}

} // namespace

// The focused list's current row, listed anew elsewhere (a refresh
// re-sorted it), shows where it went: in the list that scrolls its rows,
// and in the page around a list as tall as its rows.
TEST(FocusInViewTest, TheCurrentRowStaysInViewWhenTheRowsAreSortedAnew)
{
    for (const bool fitsContent : {false, true}) {
        SCOPED_TRACE(fitsContent ? "a list in a scrolled page" : "a list that scrolls itself");
        focusring::install(*qApp);
        QWidget root;
        auto *row = new QHBoxLayout(&root);
        QStringListModel rows(numberedRows(false));
        auto *list = new NamedRowsList;
        list->setFitsContent(fitsContent);
        list->setModel(&rows);
        QScrollArea *area = nullptr;
        if (fitsContent) {
            auto *page = new QWidget;
            (new QVBoxLayout(page))->addWidget(list);
            area = verticalScrollArea(page);
            row->addWidget(area);
        } else {
            row->addWidget(list);
        }
        root.resize(400, 300);
        ASSERT_TRUE(keyboard::activate(root));
        list->setFocus(Qt::TabFocusReason);
        settle();
        for (int i = 0; i < 3; ++i) {
            keyboard::press(Qt::Key_Down);
        }
        ASSERT_EQ(list->currentIndex().data().toString(), u"row 3"_s);
        // Where the current row shows, in the window.
        const auto rowShows = [&] {
            const QRect rect = list->visualRect(list->currentIndex());
            const QRect inWindow(list->viewport()->mapTo(&root, rect.topLeft()), rect.size());
            QWidget *clip = area != nullptr ? area->viewport() : list->viewport();
            return QRect(clip->mapTo(&root, QPoint()), clip->size()).contains(inWindow);
        };
        ASSERT_TRUE(rowShows());

        rows.setStringList(numberedRows(true));
        settle();
        ASSERT_EQ(keyboard::focused(), list);
        ASSERT_EQ(list->currentIndex().data().toString(), u"row 3"_s);
        EXPECT_TRUE(rowShows());
    }
}

#include "FocusInViewTest.moc"
