#include "support/TestSupport.h"
#include "support/Gate.h"
#include "support/ReleaseGuard.h"
#include "ui/support/FocusArrivals.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/support/ShellFixture.h"

#include "ui/cleanup/CleanupReviewView.h"
#include "ui/cleanup/FindingListView.h"
#include "ui/overview/DashboardView.h"
#include "ui/performance/PerformanceView.h"
#include "ui/shell/SidebarView.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using shellfixture::Shell;
using testsupport::settle;

// In the whole window, a button pressed from the keyboard that changes the
// destination or the screen's page hands the focus to the new page: its
// first Tab stop, or the control that carries the task on. The sidebar takes
// the focus only when the user goes there.
namespace {

bool cleanupScanDone(const AppViewModel &viewModel)
{
    return viewModel.activity() == AppActivity::idle && viewModel.lastScanDate().has_value();
}

// The first Tab stops of the Performance screen: Refresh, or the first
// section while the refresh that showing the screen starts is running.
bool onPerformanceStart(QWidget *screen, QWidget *focused)
{
    auto *view = qobject_cast<PerformanceView *>(screen);
    return view != nullptr
           && (focused == view->findChild<QPushButton *>(u"refreshButton"_s)
               || focused == view->findChild<QPushButton *>(u"section.Insights"_s));
}

bool onFindingList(QWidget *screen, QWidget *focused)
{
    auto *view = qobject_cast<CleanupReviewView *>(screen);
    return view != nullptr && focused == view->findingList();
}

} // namespace

TEST(PageChangeFocusTest, ButtonsThatChangeThePageHandTheFocusToTheNewPage)
{
    struct Case {
        const char *name;
        SidebarDestination from;
        // A scan's results are there before the button is pressed.
        bool scanned;
        std::function<QPushButton *(QWidget *screen)> button;
        Qt::Key key;
        SidebarDestination to;
        // Once the page has changed, and its scan has ended.
        bool (*expected)(QWidget *screen, QWidget *focused);
    };
    const auto dashboard = [](QWidget *screen) { return qobject_cast<DashboardView *>(screen); };
    const auto review = [](QWidget *screen) { return qobject_cast<CleanupReviewView *>(screen); };
    const Case cases[] = {
        {"Scan for Cleanup", SidebarDestination::overview, false,
         [&](QWidget *screen) { return dashboard(screen)->scanButton(); }, Qt::Key_Space,
         SidebarDestination::scan, &onFindingList},
        {"Scan for Cleanup after a scan", SidebarDestination::overview, true,
         [&](QWidget *screen) { return dashboard(screen)->scanButton(); }, Qt::Key_Return,
         SidebarDestination::scan, &onFindingList},
        {"Start Read-Only Scan", SidebarDestination::scan, false,
         [&](QWidget *screen) { return review(screen)->startScanButton(); }, Qt::Key_Return,
         SidebarDestination::scan, &onFindingList},
        {"Scan Again", SidebarDestination::scan, true,
         [&](QWidget *screen) { return review(screen)->scanAgainButton(); }, Qt::Key_Space,
         SidebarDestination::scan, &onFindingList},
        {"Performance Insights", SidebarDestination::overview, false,
         [&](QWidget *screen) { return dashboard(screen)->performanceButton(); }, Qt::Key_Return,
         SidebarDestination::performance, &onPerformanceStart},
        {"View Performance", SidebarDestination::overview, false,
         [&](QWidget *screen) { return dashboard(screen)->viewPerformanceButton(); }, Qt::Key_Space,
         SidebarDestination::performance, &onPerformanceStart},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        for (int i = 0; i < 3; ++i) {
            testsupport::makeEntry(shell.fixture.homePath(),
                                   {u"Library/Logs/log-%1.log"_s.arg(i), 70'000, testsupport::daysAgo(40)});
        }
        shell.app->showMainWindow();
        ASSERT_TRUE(keyboard::activate(shell.app->mainWindow()));
        if (c.scanned) {
            shell.viewModel().runScan();
            ASSERT_TRUE(QTest::qWaitFor([&] { return cleanupScanDone(shell.viewModel()); }, 20'000));
        }
        QWidget *screen = shellfixture::shownScreen(shell, c.from);
        settle();
        QPushButton *button = c.button(screen);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(keyboard::tabTo(button));

        FocusArrivals arrivals;
        keyboard::press(c.key);
        ASSERT_EQ(shell.viewModel().destination(), c.to);
        if (c.to == SidebarDestination::scan) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return cleanupScanDone(shell.viewModel()); }, 20'000));
            ASSERT_FALSE(shell.viewModel().findings().isEmpty());
        }
        QWidget *shown = shell.app->mainWindow().currentScreen();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.expected(shown, keyboard::focused()); }, 20'000))
            << (keyboard::focused() != nullptr ? keyboard::focused()->metaObject()->className() : "no focus");

        // Nothing on the way took the focus off the new screen, nor went
        // away while a reader would still announce it (Cancel, in a scan
        // that ends at once).
        ASSERT_FALSE(arrivals.arrivals().isEmpty());
        for (const FocusArrivals::Arrival &arrival : arrivals.arrivals()) {
            ASSERT_NE(arrival.widget, nullptr) << arrival.name.toStdString();
            EXPECT_TRUE(shown->isAncestorOf(arrival.widget)) << arrival.name.toStdString();
            EXPECT_TRUE(arrival.shown) << arrival.name.toStdString();
            EXPECT_TRUE(arrival.widget->isVisible()) << arrival.name.toStdString();
        }
        EXPECT_FALSE(shell.app->mainWindow().sidebar()->list()->hasFocus());
    }
}

// A scan that goes on gives the focus to its Cancel once its progress has
// shown a moment, and its results take it when it ends.
TEST(PageChangeFocusTest, ALongScanHandsTheFocusToCancelThenToItsResults)
{
    testsupport::Gate gate;
    Shell shell(u"light"_s, true, [&gate](AppEnvironment &environment) {
        environment.scanService.listDirectory = [&gate, real = environment.scanService.listDirectory](
                                                    const QString &folder) {
            gate.pass();
            return real(folder);
        };
    });
    const testsupport::ReleaseGuard letGo([&gate] { gate.open(); });
    testsupport::makeEntry(shell.fixture.homePath(), {u"Library/Logs/old.log"_s, 70'000, testsupport::daysAgo(40)});
    shell.app->showMainWindow();
    ASSERT_TRUE(keyboard::activate(shell.app->mainWindow()));
    auto *review = qobject_cast<CleanupReviewView *>(shellfixture::shownScreen(shell, SidebarDestination::scan));
    ASSERT_NE(review, nullptr);
    settle();
    ASSERT_TRUE(keyboard::tabTo(review->startScanButton()));

    FocusArrivals arrivals;
    keyboard::press(Qt::Key_Return);
    ASSERT_TRUE(shell.viewModel().isScanning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard::focused() == review->cancelButton(); }, 20'000));
    EXPECT_TRUE(shell.viewModel().isScanning());

    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleanupScanDone(shell.viewModel()); }, 20'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard::focused() == review->findingList(); }, 20'000));
    ASSERT_EQ(arrivals.arrivals().size(), 2);
    for (const FocusArrivals::Arrival &arrival : arrivals.arrivals()) {
        EXPECT_TRUE(arrival.shown) << arrival.name.toStdString();
    }
}
