#include "support/TestSupport.h"
#include "support/UninstallerFixture.h"
#include "ui/cleanup/CleanupReviewView.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/support/FocusArrivals.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/support/ShellFixture.h"
#include "ui/uninstaller/ApplicationInspectorView.h"
#include "ui/uninstaller/ApplicationListView.h"
#include "ui/uninstaller/UninstallerView.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::settle;

// In the whole window, the focus of a keyboard user stays on the screen of
// a removal while it runs and when its result is shown: a page that goes
// away with the focus on it must not hand the focus to the sidebar first.
namespace {

// Every widget that took the focus since the sheet closed lies on `screen`.
void expectAllOn(const QWidget *screen, const FocusArrivals &arrivals, qsizetype from)
{
    for (qsizetype i = from; i < arrivals.arrivals().size(); ++i) {
        const FocusArrivals::Arrival &arrival = arrivals.arrivals()[i];
        ASSERT_NE(arrival.widget, nullptr) << i;
        EXPECT_TRUE(screen->isAncestorOf(arrival.widget))
            << arrival.widget->metaObject()->className() << " '" << arrival.name.toStdString() << "'";
    }
}

// Confirms `sheet` by keyboard and returns how many arrivals came before the
// focus went back to the window.
qsizetype confirm(RemovalReviewSheet &sheet, const FocusArrivals &arrivals)
{
    QWidget *window = sheet.parentWidget()->window();
    keyboard::confirmReview(sheet);
    for (qsizetype i = 0; i < arrivals.arrivals().size(); ++i) {
        const QWidget *widget = arrivals.arrivals()[i].widget;
        if (widget != nullptr && widget->window() == window) {
            return i;
        }
    }
    return arrivals.arrivals().size();
}

} // namespace

TEST(RemovalFocusTest, ACleanUpThatEmptiesTheListKeepsTheFocusOnItsScreen)
{
    shellfixture::Shell shell;
    for (int i = 0; i < 3; ++i) {
        testsupport::makeEntry(shell.fixture.homePath(),
                               {u"Library/Logs/log-%1.log"_s.arg(i), 70'000, testsupport::daysAgo(40)});
    }
    shell.app->showMainWindow();
    auto *view = qobject_cast<CleanupReviewView *>(shellfixture::shownScreen(shell, SidebarDestination::scan));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(keyboard::activate(*view->window()));
    ASSERT_TRUE(keyboard::tabTo(view->startScanButton()));
    keyboard::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.viewModel().activity() == AppActivity::idle; }, 20'000));
    settle();
    ASSERT_EQ(shell.viewModel().selectedFindingIDs().size(), 3);

    ASSERT_TRUE(keyboard::tabTo(view->moveToTrashButton()));
    keyboard::press(Qt::Key_Space);
    ASSERT_NE(view->reviewSheet(), nullptr);
    FocusArrivals arrivals;
    const qsizetype back = confirm(*view->reviewSheet(), arrivals);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.viewModel().receipts().isEmpty(); }, 20'000));
    settle();

    // While the items move the list they were in holds the focus, then the
    // summary on the page that replaces it.
    ASSERT_LT(back, arrivals.arrivals().size());
    EXPECT_EQ(arrivals.arrivals()[back].widget, view->findingList());
    expectAllOn(view, arrivals, back);
    auto *line = qobject_cast<QLabel *>(keyboard::focused());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), u"Moved 3 items to Trash."_s);
}

TEST(RemovalFocusTest, UninstallingTheLastAppLeavesTheFocusOnATabStopOfItsScreen)
{
    shellfixture::Shell shell;
    uninstallertest::makeBundle(shell.fixture.path(u"Applications/Atlas.app"_s),
                                uninstallertest::infoFor(u"com.example.atlas"_s, u"Atlas"_s));
    shell.app->showMainWindow();
    auto *view =
        qobject_cast<UninstallerView *>(shellfixture::shownScreen(shell, SidebarDestination::uninstall));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->applicationList()->model()->rowCount() == 1; }, 20'000));
    settle();
    ASSERT_TRUE(keyboard::activate(*view->window()));
    ASSERT_TRUE(keyboard::tabTo(view->applicationList()));
    keyboard::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.viewModel().selectedApplication().has_value(); }, 20'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.viewModel().isAnalyzingApplication(); }, 20'000));
    settle();

    ASSERT_TRUE(keyboard::tabTo(view->findChild<ApplicationInspectorView *>()->moveToTrashButton()));
    keyboard::press(Qt::Key_Space);
    ASSERT_NE(view->reviewSheet(), nullptr);
    FocusArrivals arrivals;
    const qsizetype back = confirm(*view->reviewSheet(), arrivals);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.viewModel().uninstallReceipts().isEmpty(); }, 20'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.viewModel().isScanningApplications(); }, 20'000));
    settle();

    // The empty state has no Tab stop of its own and shows no summary: the
    // focus goes to the nearest control of the screen, never to the page.
    ASSERT_EQ(view->applicationList()->model()->rowCount(), 0);
    expectAllOn(view, arrivals, back);
    QWidget *focused = keyboard::focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(view->isAncestorOf(focused));
    EXPECT_EQ(focused->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << focused->metaObject()->className();
}
