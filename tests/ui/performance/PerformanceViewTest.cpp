/*
 * Tests the performance screen from its refresh timing down to the rows it paints. Timing tests
 * move a FakeClock by hand and hold captures at the fixture's gate; counting arrivals at that gate
 * tells how many refreshes really began. Content tests skip the capture, apply a finished report
 * to the view model and read the cards, chart and lists. Others cover keyboard focus during a
 * refresh, screen state across visits, and the quit dialogs. The last one applies large reports
 * and bounds the rows laid out, rebuilt and painted.
 */
#include "support/TestSupport.h"
#include "ui/support/FocusArrivals.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/support/MessageBoxButtons.h"
#include "ui/support/PaintCounter.h"
#include "ui/performance/PerformanceFixture.h"

#include "ui/performance/MemoryTrendCard.h"
#include "ui/performance/PerformanceInsightsView.h"
#include "ui/performance/PerformanceMetricCard.h"
#include "ui/performance/PerformanceRefreshLoop.h"
#include "ui/performance/PerformanceView.h"
#include "ui/performance/ProcessActivityCard.h"
#include "ui/performance/RevealListView.h"
#include "ui/performance/StartupItemListModel.h"
#include "ui/performance/StartupItemsView.h"
#include "ui/kit/AdaptiveGridLayout.h"
#include "ui/kit/ContentUnavailableView.h"
#include "ui/kit/FocusScope.h"
#include "ui/shell/DestinationScreens.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QBoxLayout>
#include <QChartView>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace performancefixture;

namespace {

// A clock the test moves by hand. It counts the loop's readings, so a test
// can wait for the sleeping loop to have looked at the time it was given.
struct FakeClock {
    // Time and count are shared, so the function given to the loop sees later advances and stays
    // valid after this object is gone.
    std::shared_ptr<std::chrono::milliseconds> now = std::make_shared<std::chrono::milliseconds>(1'000'000);
    std::shared_ptr<int> reads = std::make_shared<int>(0);
    PerformanceRefreshLoop::Clock clock() const
    {
        return [now = now, reads = reads] {
            ++*reads;
            return *now;
        };
    }
    void advance(std::chrono::milliseconds by) { *now += by; }
    // Call it after advance(): a reading counted from here on has seen the new time. It gives
    // false when none comes within five seconds.
    [[nodiscard]] bool readAgain() const
    {
        const int seen = *reads;
        return QTest::qWaitFor([this, seen] { return *reads > seen; }, 5000);
    }
};

// Queued signals and redraws run.
using testsupport::settle;

QLabel *labelNamed(const QWidget &root, const QString &name) { return root.findChild<QLabel *>(name); }

// A capture of 2,000 processes whose figures change with `round`, and the
// same 500 startup items: fifty owners of nine items, the rest without one.
PerformanceReport largeCapture(int round)
{
    QList<ResourceProcess> processes;
    // CPU stays between 0 and 99.6 and memory between 1 and 5,000 pages of 4,096 bytes. Process 0,
    // for example, goes from 0.0 in round 0 to 1.3 in round 1, so both values and order move.
    for (int i = 0; i < 2'000; ++i) {
        processes.append(process(100 + i, u"process-%1"_s.arg(i), double((i * 7 + round * 13) % 997) / 10.0,
                                 qint64(1 + (i * 31 + round) % 5000) * 4096, u"/usr/bin/process-%1"_s.arg(i)));
    }
    QList<StartupItem> items;
    for (int i = 0; i < 500; ++i) {
        // Items 0 to 449 go round App 0 to App 49 nine times; the last fifty have no owner.
        items.append(startupItem(u"agent-%1"_s.arg(i), i < 450 ? std::optional(u"App %1"_s.arg(i % 50))
                                                               : std::nullopt));
    }
    // Each round is taken ten seconds after the one before, with memory between 40 and 59 percent.
    return report(std::move(processes), std::move(items), 40 + round % 20,
                  sampleCaptureDate().addingSeconds(10.0 * round));
}

} // namespace

TEST(PerformanceViewTest, RefreshLoopRefreshesAtOnceThenAfterEachOwnRefreshAndStopsWhenHidden)
{
    // Declared before the view, so that the view is destroyed first, while the state it refers to
    // still exists.
    Screen screen;
    PerformanceView view(*screen.viewModel);
    FakeClock clock;
    // Set before show(), because showing the view starts the first refresh at once.
    view.refreshLoop().setTiming({10s, 1ms, clock.clock()});
    // Closed in advance, which holds the first capture and leaves its running state open to
    // inspection.
    screen.gate->close();
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.gate->arrivals() == 1; }, 5000));
    EXPECT_TRUE(screen.viewModel->isRefreshingPerformance());
    EXPECT_TRUE(view.refreshLoop().isWaitingForRefresh());

    // While its refresh runs the loop never starts another one.
    clock.advance(60s);
    settle();
    EXPECT_EQ(screen.gate->arrivals(), 1);

    screen.gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.viewModel->isRefreshingPerformance(); }, 5000));
    settle();
    EXPECT_TRUE(view.refreshLoop().isSleeping());
    // The interval counts from the end of the refresh, not from its start.
    clock.advance(9'999ms);
    // Without this wait the checks below could pass just because the loop had not yet looked at
    // the clock.
    ASSERT_TRUE(clock.readAgain());
    EXPECT_FALSE(screen.viewModel->isRefreshingPerformance());
    EXPECT_EQ(screen.gate->arrivals(), 1);
    // Closed before the last millisecond, so the second capture is caught as well.
    screen.gate->close();
    clock.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.gate->arrivals() == 2; }, 5000));
    screen.gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.viewModel->isRefreshingPerformance(); }, 5000));
    settle();

    // A Refresh press while the loop sleeps refreshes at once; the loop's
    // tick that finds it still running does nothing and sleeps again.
    screen.gate->close();
    // The press comes before the interval is over, so the third arrival is the button's doing and
    // not the loop's.
    view.findChild<QPushButton *>(u"refreshButton"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.gate->arrivals() == 3; }, 5000));
    clock.advance(10s);
    ASSERT_TRUE(clock.readAgain());
    EXPECT_EQ(screen.gate->arrivals(), 3);
    EXPECT_TRUE(view.refreshLoop().isSleeping());
    screen.gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.viewModel->isRefreshingPerformance(); }, 5000));

    // Hiding stops the loop itself: an hour on the clock then brings no further capture.
    view.hide();
    EXPECT_FALSE(view.refreshLoop().isRunning());
    clock.advance(3'600s);
    settle();
    EXPECT_EQ(screen.gate->arrivals(), 3);

    // Shown again: a refresh at once.
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.gate->arrivals() == 4; }, 5000));
}

TEST(PerformanceViewTest, LeavingDuringARefreshStillPublishesButNeverSleepsAgain)
{
    Screen screen;
    auto view = std::make_unique<PerformanceView>(*screen.viewModel);
    FakeClock clock;
    view->refreshLoop().setTiming({10s, 1ms, clock.clock()});
    screen.gate->close();
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.gate->arrivals() == 1; }, 5000));
    // The view goes while its capture is still held; the view model owns the refresh and has to
    // finish it alone.
    view.reset();
    screen.gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.viewModel->isRefreshingPerformance(); }, 5000));
    // distantPast stands for "no capture yet", so any other time shows that the result was
    // published.
    EXPECT_NE(screen.viewModel->performanceSnapshot().capturedAt, Date::distantPast());
    clock.advance(60s);
    settle();
    // The clock has moved past the interval, but no loop is left to start a second capture.
    EXPECT_EQ(screen.gate->arrivals(), 1);
}

TEST(PerformanceViewTest, HeaderShowsTheReadingTimeAndABusyRefreshButton)
{
    Screen screen;
    PerformanceView view(*screen.viewModel);
    // The temporary clock may go, as the function shares its time. That time never moves, so the
    // loop starts no second refresh that would replace the report applied below.
    view.refreshLoop().setTiming({10s, 1s, FakeClock().clock()});
    screen.gate->close();
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.gate->arrivals() == 1; }, 5000));
    settle();
    auto *refresh = view.findChild<QPushButton *>(u"refreshButton"_s);
    // Nothing has been read yet, so there is no time to show.
    EXPECT_FALSE(labelNamed(view, u"updatedLabel"_s)->isVisible());
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_TRUE(view.findChild<QWidget *>(u"refreshSpinner"_s)->isVisible());
    EXPECT_TRUE(view.insights()->isWaiting());

    screen.gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.viewModel->isRefreshingPerformance(); }, 5000));
    // Replaces the capture just made, whose time is not fixed, with one taken at the sample date.
    screen.viewModel->applyPerformanceReport(report());
    settle();
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->text(), u"Refresh"_s);
    EXPECT_FALSE(view.findChild<QWidget *>(u"refreshSpinner"_s)->isVisible());
    // The start of the text is compared; what follows the seconds is left open.
    EXPECT_TRUE(labelNamed(view, u"updatedLabel"_s)->text().startsWith(u"Updated 2:25:07"_s))
        << labelNamed(view, u"updatedLabel"_s)->text().toStdString();
    EXPECT_FALSE(view.insights()->isWaiting());
}

// While a refresh runs the Refresh button is unavailable and shows a
// spinner, yet a focus left on it stays there: whether the user pressed it,
// the loop refreshed on its own, or another window was in front meanwhile.
// A screen reader hears it named and unavailable and hears nothing else; a
// press meanwhile does nothing.
TEST(PerformanceViewTest, ARefreshLeavesTheFocusOnAnUnavailableRefresh)
{
    // Three ways a refresh can begin while Refresh holds the focus. The clock is handed to start,
    // since the loop's own refresh is brought about by moving time.
    struct Case {
        const char *name;
        bool otherWindowInFront;
        // Starts a refresh with the focus on Refresh.
        std::function<void(FakeClock &)> start;
    };
    const Case cases[] = {
        {"a press of Refresh", false, [](FakeClock &) { keyboard::press(Qt::Key_Space); }},
        {"the loop's own refresh", false, [](FakeClock &clock) { clock.advance(10s); }},
        {"the loop's refresh behind another window", true, [](FakeClock &clock) { clock.advance(10s); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        // A neighbour that can take the focus, so a Refresh that lost it would have somewhere to
        // lose it to.
        row->addWidget(new QPushButton(u"Sidebar"_s));
        auto *scope = new FocusScope;
        row->addWidget(scope, 1);
        auto *view = new PerformanceView(*screen.viewModel);
        (new QVBoxLayout(scope))->addWidget(view);
        FakeClock clock;
        view->refreshLoop().setTiming({10s, 1ms, clock.clock()});
        window.resize(1240, 820);
        ASSERT_TRUE(keyboard::activate(window));
        // The refresh that showing the view sets off must be over before the focus is put on the
        // button.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.viewModel->isRefreshingPerformance(); }, 5000));
        settle();
        auto *refresh = view->findChild<QPushButton *>(u"refreshButton"_s);
        ASSERT_TRUE(keyboard::tabTo(refresh));
        QWidget other;
        if (c.otherWindowInFront) {
            // From here on the tested window is behind, but keeps its own record of the focus
            // widget.
            ASSERT_TRUE(keyboard::activate(other));
        }

        screen.gate->close();
        // Earlier refreshes have passed the gate too, so arrivals are compared with this count and
        // not with fixed numbers.
        const int passed = screen.gate->arrivals();
        // Created after the focus was placed, so it records the moves from the refresh onwards and
        // not the tabbing before.
        FocusArrivals arrivals;
        c.start(clock);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.gate->arrivals() > passed; }, 5000));
        settle();
        EXPECT_FALSE(refresh->isEnabled());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(refresh);
        EXPECT_TRUE(accessible->state().disabled);
        EXPECT_EQ(accessible->text(QAccessible::Name), u"Refresh"_s);
        EXPECT_TRUE(view->findChild<QWidget *>(u"refreshSpinner"_s)->isVisible());
        // The window's own focus widget can be asked for even when the window is behind; the
        // application's focus, checked next, applies to the window in front.
        EXPECT_EQ(window.focusWidget(), refresh);
        if (!c.otherWindowInFront) {
            EXPECT_EQ(keyboard::focused(), refresh);
            EXPECT_TRUE(refresh->hasFocus());
            // Refresh is busy: the press starts nothing.
            keyboard::press(Qt::Key_Space);
            EXPECT_EQ(keyboard::focused(), refresh);
        }

        screen.gate->open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.viewModel->isRefreshingPerformance(); }, 5000));
        settle();
        // The press while busy started no capture of its own.
        EXPECT_EQ(screen.gate->arrivals(), passed + 1);
        EXPECT_TRUE(refresh->isEnabled());
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(refresh)->state().disabled);
        EXPECT_EQ(refresh->text(), u"Refresh"_s);
        if (c.otherWindowInFront) {
            // The focus can be seen on Refresh again once its window is back in front.
            ASSERT_TRUE(keyboard::activate(window));
        }
        EXPECT_EQ(keyboard::focused(), refresh);
        // Nothing else took the focus; only the window coming back gives
        // it to Refresh again.
        EXPECT_EQ(arrivals.arrivals().isEmpty(), !c.otherWindowInFront);
        for (const FocusArrivals::Arrival &arrival : arrivals.arrivals()) {
            EXPECT_EQ(arrival.widget, refresh) << arrival.name.toStdString();
        }
    }
}

TEST(PerformanceViewTest, MetricCardsFollowTheSnapshot)
{
    struct Case {
        std::optional<int> percent;
        const char16_t *value;
        KitColor color;
    };
    // The values sit on both sides of each limit: below 10 is red, 10 to 24 is orange, 25 and up
    // is green. A missing reading has a neutral colour and no number.
    const Case cases[] = {
        {std::nullopt, u"Unavailable", KitColor::secondaryText},
        {7, u"7%", KitColor::red},
        {9, u"9%", KitColor::red},
        {10, u"10%", KitColor::orange},
        {24, u"24%", KitColor::orange},
        {25, u"25%", KitColor::green},
        {100, u"100%", KitColor::green},
    };
    Screen screen;
    // Built without PerformanceView around it, so no loop runs and refresh() is called by hand
    // after each report.
    PerformanceInsightsView insights(*screen.viewModel);
    for (const Case &c : cases) {
        screen.viewModel->applyPerformanceReport(report({}, {}, c.percent));
        insights.refresh();
        const auto cards = insights.metricCards();
        ASSERT_EQ(cards.size(), 5);
        EXPECT_EQ(cards[0]->value(), QString::fromUtf16(c.value));
        EXPECT_EQ(cards[0]->color(), c.color);
        // The colour function must agree with the card, so the two cannot drift apart.
        EXPECT_EQ(memoryColor(c.percent), c.color);
    }
    const auto cards = insights.metricCards();
    QStringList titles;
    for (const PerformanceMetricCard *card : cards) {
        titles.append(card->title());
    }
    EXPECT_EQ(titles, (QStringList{u"Memory availability"_s, u"Installed memory"_s, u"Swap used"_s,
                                   u"System uptime"_s, u"Active processors"_s}));
    EXPECT_EQ(cards[1]->value(), u"17.18 GB"_s);
    EXPECT_EQ(cards[2]->value(), u"1.07 GB"_s);
    EXPECT_EQ(cards[3]->value(), u"3d 4h"_s);
    EXPECT_EQ(cards[4]->value(), u"8"_s);
    PerformanceReport noSwap = report();
    // A missing swap figure must read as unavailable, not as zero.
    noSwap.snapshot.swapUsedBytes.reset();
    screen.viewModel->applyPerformanceReport(noSwap);
    insights.refresh();
    // Read through the pointers fetched before this report, so refresh() has to update the
    // existing cards and not put new ones in their place.
    EXPECT_EQ(cards[2]->value(), u"Unavailable"_s);

    // Columns of at least 235 as the width allows.
    EXPECT_EQ(insights.grid()->columnCount(1040), 4);
    EXPECT_EQ(insights.grid()->columnCount(400), 1);
}

TEST(PerformanceViewTest, TrendShowsAPlaceholderUntilTwoReadingsOnAFixedScale)
{
    Screen screen;
    PerformanceInsightsView insights(*screen.viewModel);
    // A single reading makes no line, so the placeholder stays.
    screen.viewModel->applyPerformanceReport(report({}, {}, 100));
    insights.refresh();
    EXPECT_FALSE(insights.trend()->showsChart());
    EXPECT_EQ(insights.trend()->placeholder()->title(), u"Collecting readings"_s);

    // The second reading carries a later time, 25 minutes on, so the two are separate points.
    screen.viewModel->applyPerformanceReport(report({}, {}, 100, sampleCaptureDate().addingSeconds(1'500)));
    insights.refresh();
    EXPECT_TRUE(insights.trend()->showsChart());
    EXPECT_EQ(insights.trend()->series()->count(), 2);
    // Both readings are 100, yet the axis still runs from 0 to 100 and does not shrink around the
    // data.
    EXPECT_EQ(insights.trend()->valueAxis()->min(), 0);
    EXPECT_EQ(insights.trend()->valueAxis()->max(), 100);
    EXPECT_EQ(insights.trend()->valueAxis()->titleText(), u"Available %"_s);
}

TEST(PerformanceViewTest, TrendTimeLabelsAreDistinctForEverySpan)
{
    // Ticks lie evenly from the first reading to the last, as the axis
    // places them; the first reading falls mid-second on purpose.
    const QDateTime first(QDate(2026, 3, 2), QTime(10, 28, 7, 345));
    // The format changes at 240 seconds: five ticks then lie 60 seconds apart, enough for each to
    // fall in a minute of its own. At 239 seconds they would lie closer, so seconds are shown.
    const struct Case {
        int seconds;
        bool showsSeconds;
    } cases[] = {{1, true},    {10, true},   {15, true},   {30, true},   {40, true},    {59, true},
                 {60, true},   {61, true},   {90, true},   {120, true},  {239, true},   {240, false},
                 {241, false}, {300, false}, {600, false}, {900, false}, {1'799, false}, {1'800, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        const qint64 span = qint64(c.seconds) * 1'000;
        const MemoryTrendCard::TimeTicks ticks = MemoryTrendCard::timeTicks(span);
        // At least two ticks are also needed for the division by count - 1 below.
        EXPECT_GE(ticks.count, 2);
        EXPECT_LE(ticks.count, c.showsSeconds ? 4 : 5);
        EXPECT_EQ(ticks.format.endsWith(u":ss"_s), c.showsSeconds);
        QStringList labels;
        for (int i = 0; i < ticks.count; ++i) {
            // The first tick falls on the first reading and the last on the end of the span. With
            // 240 seconds and five ticks the labels run 10:28, 10:29, 10:30, 10:31, 10:32.
            labels.append(first.addMSecs(span * i / (ticks.count - 1)).toString(ticks.format));
        }
        // The set drops repeated labels, so equal sizes mean that no two ticks read the same.
        EXPECT_EQ(QSet<QString>(labels.cbegin(), labels.cend()).size(), ticks.count) << labels.join(u' ').toStdString();
    }
    // The forty-second trend that once read "10:28" five times.
    EXPECT_EQ(MemoryTrendCard::timeTicks(40'000).format, u"h:mm:ss"_s);
}

TEST(PerformanceViewTest, IssuesCardOnlyWithIssuesInTheirOrder)
{
    Screen screen;
    PerformanceInsightsView insights(*screen.viewModel);
    // isVisible() is false for any child of a window that is not shown, so without this the first
    // check would prove nothing.
    insights.show();
    screen.viewModel->applyPerformanceReport(report());
    insights.refresh();
    EXPECT_FALSE(insights.issuesCard()->isVisible());

    PerformanceReport withIssues = report();
    withIssues.issues = {u"Swap use could not be read on this computer."_s, u"Could not read user background-item definitions."_s};
    screen.viewModel->applyPerformanceReport(withIssues);
    insights.refresh();
    EXPECT_TRUE(insights.issuesCard()->isVisible());
    QStringList texts;
    for (const QLabel *label : insights.issuesCard()->findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    // Compares the complete list, so an extra label in the card, a missing issue or a changed
    // order fails.
    EXPECT_EQ(texts, withIssues.issues);
}

TEST(PerformanceViewTest, EveryRecommendationHasItsRow)
{
    Screen screen;
    PerformanceInsightsView insights(*screen.viewModel);
    // One report is to bring out all the recommendations: a process at 95 percent CPU and 5
    // percent of memory available. Below come an uptime of 700,000 seconds, about eight days, and
    // a disk with 10 of 1,000 bytes left.
    PerformanceReport busy = report({process(1, u"render"_s, 95, 10)}, {}, 5);
    busy.snapshot.systemUptime = 700'000;
    screen.viewModel->applyPerformanceReport(busy);
    screen.viewModel->setStorage(StorageSnapshot{10, 1'000});
    insights.refresh();
    QStringList ids;
    for (const QWidget *row : insights.recommendationsCard()->findChildren<QWidget *>()) {
        if (row->objectName().startsWith(u"recommendation."_s)) {
            // "recommendation." has 15 characters; what follows is the id, as in
            // "recommendation.cpu".
            ids.append(row->objectName().mid(15));
        }
    }
    // Children are found in the order they were added, so this also fixes the order of the rows.
    EXPECT_EQ(ids, (QStringList{u"memory"_s, u"startup"_s, u"uptime"_s, u"storage"_s, u"cpu"_s}));
}

TEST(PerformanceViewTest, EachVisitStartsWithFreshScreenState)
{
    Screen screen;
    std::unique_ptr<QWidget> first(makeDestinationScreen(SidebarDestination::performance, *screen.viewModel));
    auto *view = dynamic_cast<PerformanceView *>(first.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->section(), PerformanceSection::insights);
    view->findChild<QPushButton *>(u"section.Startup Items"_s)->click();
    EXPECT_EQ(view->section(), PerformanceSection::startup);
    // The search texts and the sort are moved off their initial values, so a leftover would show
    // in the second screen.
    view->startupItems()->setStartupSearch(u"abc"_s);
    view->insights()->processActivity()->setProcessSearch(u"def"_s);
    view->insights()->processActivity()->setProcessSort(ProcessSort::name);
    // The first screen is destroyed but the view model stays, so anything carried over would have
    // to come through it.
    first.reset();

    std::unique_ptr<QWidget> second(makeDestinationScreen(SidebarDestination::performance, *screen.viewModel));
    view = dynamic_cast<PerformanceView *>(second.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->section(), PerformanceSection::insights);
    EXPECT_TRUE(view->startupItems()->startupSearch().isEmpty());
    EXPECT_TRUE(view->insights()->processActivity()->processSearch().isEmpty());
    EXPECT_EQ(view->insights()->processActivity()->processSort(), ProcessSort::cpu);
    EXPECT_FALSE(view->processToQuit().has_value());
}

TEST(PerformanceViewTest, QuitFlowNeverQuitsHereAndSaysSo)
{
    Screen screen;
    PerformanceView view(*screen.viewModel);
    const ResourceProcess editor = process(42, u"Editor"_s, 1, 1, u"/usr/bin/editor"_s);
    // The process is refused beforehand, so accepting the question below has to end in the failure
    // message.
    EXPECT_FALSE(screen.viewModel->canQuitProcessNormally(editor));

    // Cancel: nothing pending, no alert.
    view.setProcessToQuit(editor);
    ASSERT_NE(view.quitConfirmation(), nullptr);
    EXPECT_EQ(view.quitConfirmation()->text(), u"Quit Editor?"_s);
    buttonWithRole(*view.quitConfirmation(), QMessageBox::RejectRole)->click();
    // The answer is handled through events, so they have to run before the state is read.
    QApplication::processEvents();
    EXPECT_FALSE(view.processToQuit().has_value());
    EXPECT_EQ(view.quitResult(), nullptr);

    view.setProcessToQuit(editor);
    buttonWithRole(*view.quitConfirmation(), QMessageBox::AcceptRole)->click();
    QApplication::processEvents();
    EXPECT_FALSE(view.processToQuit().has_value());
    ASSERT_TRUE(view.quitMessage().has_value());
    // The refusal is reported with the name of the process, and the pending process is cleared all
    // the same.
    EXPECT_EQ(*view.quitMessage(),
              u"Could not quit Editor. It may have changed or stopped; check a system monitor."_s);
    ASSERT_NE(view.quitResult(), nullptr);
    EXPECT_EQ(view.quitResult()->text(), u"Process action"_s);
    buttonWithRole(*view.quitResult(), QMessageBox::AcceptRole)->click();
    QApplication::processEvents();
    // Closing the alert clears the message too, so it is not left behind for a later attempt.
    EXPECT_FALSE(view.quitMessage().has_value());
}

// What a refresh costs is in orvelo-bench-lists; here, what keeps it small:
// of 2,000 processes thirty rows are laid out, the unchanged startup list is
// left as it is, and a frame paints only the rows in view.
TEST(PerformanceViewTest, ARefreshOfALargeCaptureRebuildsOnlyWhatChangedAndPaintsWhatShows)
{
    Screen screen;
    PerformanceView view(*screen.viewModel);
    // The clock stands still at 0, so after its first refresh the loop never reaches the interval
    // and cannot overwrite the reports applied below.
    view.refreshLoop().setTiming({10s, 1s, [] { return 0ms; }});
    view.resize(1004, 820);
    view.show();
    // The first capture holds canned processes; finishing it now keeps it from replacing a large
    // report later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.viewModel->isRefreshingPerformance(); }, 5000));

    ProcessActivityCard &processes = *view.insights()->processActivity();
    for (int round = 0; round < 3; ++round) {
        screen.viewModel->applyPerformanceReport(largeCapture(round));
        QApplication::processEvents();
        // The row count stays at the limit although each report brings 2,000 processes.
        EXPECT_EQ(processes.rows()->rowCount(), ProcessActivityCard::rowLimit) << "round " << round;
        PaintCounter counter(*processes.list());
        EXPECT_LE(counter.paintedInFrame(), ProcessActivityCard::rowLimit) << "round " << round;
    }

    view.setSection(PerformanceSection::startup);
    QApplication::processEvents();
    StartupItemsView &startup = *view.startupItems();
    // Fifty owners and the other services, each a heading over its items.
    ASSERT_EQ(startup.rows()->rowCount(), 51 + 500);
    // Attached after the list was first filled, so that it counts resets caused by the rounds
    // below.
    QSignalSpy rebuilt(startup.rows(), &QAbstractItemModel::modelReset);
    // These rounds change the process figures and the capture time, while the startup items are
    // equal each time and give no reason for a reset.
    for (int round = 3; round < 6; ++round) {
        screen.viewModel->applyPerformanceReport(largeCapture(round));
        QApplication::processEvents();
    }
    EXPECT_EQ(rebuilt.count(), 0);

    // Headings and items may differ in height; the shortest row gives the largest number that
    // could fit in the view.
    int shortestRow = startup.viewport()->height();
    for (int row = 0; row < startup.rows()->rowCount(); ++row) {
        shortestRow = qMin(shortestRow, startup.visualRect(startup.rows()->index(row)).height());
    }
    ASSERT_GT(shortestRow, 0);
    // Two more for rows cut off at the top and bottom edges. A viewport of 600 with rows of 40
    // would allow 15 + 2 = 17.
    const int visible = startup.viewport()->height() / shortestRow + 2;
    PaintCounter counter(startup);
    QScrollBar *bar = startup.verticalScrollBar();
    // If the list did not scroll, the frames below would all show the same place.
    ASSERT_GT(bar->maximum(), 0);
    for (int frame = 0; frame <= 10; ++frame) {
        // Eleven positions from the very top, frame 0, to the very bottom, frame 10.
        bar->setValue(bar->maximum() * frame / 10);
        const int painted = counter.paintedInFrame();
        // A frame in which no row was painted would meet the upper bound without testing it.
        EXPECT_GT(painted, 0) << "frame " << frame;
        EXPECT_LE(painted, visible) << "frame " << frame;
    }
}
