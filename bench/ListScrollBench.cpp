// Frame times of the long painted lists: each list is filled with many rows,
// shown at the window's default size, and scrolled. Then the performance
// screen's lists, republished as its refresh loop does every 10 s. Prints the
// figures and asserts nothing; the target is 16 ms or less a frame while
// scrolling, and a rebuild of the performance page after a refresh
// (publishing and redrawing, painting aside) within 16 ms.
//
//   orvelo-bench-lists [scale]
//
// `scale` multiplies the row counts (1 by default: 300,000 large files,
// 200,000 duplicate sets, 200,000 findings, 100,000 review rows, 2,000
// processes and 500 startup items).

#include "state/AppViewModel.h"
#include "support/AppFixture.h"
#include "ui/performance/PerformanceFixture.h"
#include "ui/cleanup/CleanupReviewView.h"
#include "ui/cleanup/FindingListView.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintedListView.h"
#include "ui/performance/PerformanceRefreshLoop.h"
#include "ui/performance/PerformanceView.h"
#include "ui/performance/StartupItemsView.h"
#include "ui/review/RemovalReviewListView.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/storage/DuplicateFilesView.h"
#include "ui/storage/LargeFilesView.h"
#include "ui/storage/StorageFileListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A fixed date, so the rows carry the same dates on each run.
const Date scanDate = Date::fromSecondsSinceReferenceDate(800'000'000);

// Three passes, because handling one event can post others, such as a layout request that leads to
// an update. The count is bounded instead of looping until idle, so a source that keeps posting
// events cannot hang the run.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Figures in milliseconds; they stay zero when there were no frames.
struct Spread {
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

// Takes the frames by value because it sorts them; the caller's vector keeps its order.
Spread spreadOf(std::vector<double> frames)
{
    // Without this exit, `frames.size() - 1` would wrap around to a huge index and `back()` would
    // be undefined.
    if (frames.empty()) {
        return {};
    }
    std::sort(frames.begin(), frames.end());
    // The index is cut down to a whole number, with no interpolation. For 20 values, 0.5 gives 9.5
    // and so index 9, and 0.95 gives 18.05 and so index 18, the second largest.
    const auto at = [&](double q) { return frames[std::size_t(q * double(frames.size() - 1))]; };
    return {at(0.5), at(0.95), frames.back()};
}

// One frame: the bar moves, the viewport paints at once.
double frame(PaintedListView &list, int value)
{
    QElapsedTimer timer;
    timer.start();
    list.verticalScrollBar()->setValue(value);
    // `repaint()` paints before it returns. `update()` would only schedule the paint, and the
    // timer would miss it.
    list.viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Jumps across the whole list, then wheel-sized steps through its middle
// and its end.
void scrollAndReport(const char *name, qint64 loadMs, PaintedListView &list)
{
    QScrollBar *bar = list.verticalScrollBar();
    std::vector<double> jumps;
    constexpr int jumpCount = 120;
    for (int i = 0; i <= jumpCount; ++i) {
        // The product is taken in 64 bits because it can pass the range of int: a maximum of
        // 20,000,000 times 120 is 2,400,000,000. Both ends are included, which makes 121 frames
        // from the top to the very bottom.
        jumps.push_back(frame(list, int(qint64(bar->maximum()) * i / jumpCount)));
    }
    std::vector<double> steps;
    constexpr int wheelStep = 60;
    // The second run starts 12,000 px before the end, so its last step lands 60 px short of it. On
    // a list shorter than that it starts at 0.
    for (const int start : {bar->maximum() / 2, qMax(0, bar->maximum() - 200 * wheelStep)}) {
        for (int i = 0; i < 200; ++i) {
            // Clamped for short lists: with a maximum of 1000 the middle run starts at 500 and
            // stays at 1000 from its tenth frame on, which then times repaints without movement.
            steps.push_back(frame(list, qMin(bar->maximum(), start + i * wheelStep)));
        }
    }
    const Spread jump = spreadOf(jumps);
    const Spread step = spreadOf(steps);
    std::printf("%-34s %10lld rows  first paint %6lld ms\n", name, qlonglong(list.model()->rowCount()), loadMs);
    std::printf("  %-32s median %6.2f  p95 %6.2f  max %6.2f ms a frame (%zu frames)\n", "jumps across the list",
                jump.median, jump.p95, jump.worst, jumps.size());
    std::printf("  %-32s median %6.2f  p95 %6.2f  max %6.2f ms a frame (%zu frames)\n", "wheel steps of 60 px",
                step.median, step.p95, step.worst, steps.size());
    std::fflush(stdout);
}

// Publishes through `publish`, shows `page` at the window's default size,
// and times until the list's first paint.
qint64 showAndPaint(QWidget &page, PaintedListView &list, const std::function<void()> &publish)
{
    // The caller has already built the data and the page, so the figure covers publishing,
    // showing, layout and painting, but not construction.
    QElapsedTimer timer;
    timer.start();
    publish();
    page.resize(1240, 820);
    page.show();
    settle();
    // Forces a complete paint of the list inside the timed span, whatever the events handled so
    // far have painted.
    list.viewport()->repaint();
    return timer.elapsed();
}

void largeFiles(AppViewModel &model, int count)
{
    QList<StorageFileItem> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Sizes fall by one byte a row, so they are distinct and the list arrives largest first.
        // Every second file has no date, so both kinds of row get painted.
        files.append(StorageFileItem{u"/data/projects/render-%1/output-%1.mov"_s.arg(i), 900'000'000 - i,
                                     i % 2 == 0 ? std::optional<Date>(scanDate) : std::nullopt});
    }
    LargeFilesView page(model);
    const qint64 load = showAndPaint(page, *page.fileList(), [&] {
        model.setLargeFiles(files);
        model.setLargeFileLastScanDate(scanDate);
    });
    scrollAndReport("Large Files", load, *page.fileList());
    // The model is shared with the benchmarks that follow, so the rows are dropped here. The page
    // still exists at this point.
    model.setLargeFiles({});
}

void duplicates(AppViewModel &model, int sets)
{
    QList<DuplicateFileGroup> groups;
    groups.reserve(sets);
    for (int n = 0; n < sets; ++n) {
        // The size and the set's number form the id, as in "5000007:7" for set 7, which keeps ids
        // unique. All three copies below share that size.
        DuplicateFileGroup set{QString::number(5'000'000 + n) + u':' + QString::number(n), {}};
        for (int copy = 0; copy < 3; ++copy) {
            set.files.append(StorageFileItem{u"/data/set%1/copy-%2.bin"_s.arg(n).arg(copy), 5'000'000 + n, scanDate});
        }
        groups.append(std::move(set));
    }
    DuplicateFilesView page(model);
    const qint64 load = showAndPaint(page, *page.fileList(), [&] {
        model.setDuplicateGroups(groups);
        model.setDuplicateLastScanDate(scanDate);
    });
    scrollAndReport("Duplicate Files (3 copies a set)", load, *page.fileList());
    model.setDuplicateGroups({});
}

void findings(AppViewModel &model, int count)
{
    QList<CleanupFinding> all;
    all.reserve(count);
    for (int i = 0; i < count; ++i) {
        CleanupFinding finding;
        finding.id = QUuid::createUuid();
        // Categories repeat every 4 rows and recommendations every 3, so the mix of both repeats
        // every 12 rows.
        finding.category = CleanupCategory(i % 4);
        finding.displayName = u"item-%1.log"_s.arg(i);
        finding.url = u"/home/user/.cache/tool/item-%1.log"_s.arg(i);
        finding.size = 1000 + i;
        finding.reason = u"Older than 30 days."_s;
        finding.recommendation = i % 3 == 0 ? FindingRecommendation::review : FindingRecommendation::recommended;
        finding.fileCount = 1;
        all.append(finding);
    }
    CleanupReviewView page(model);
    const qint64 load = showAndPaint(page, *page.findingList(), [&] {
        model.setFindings(all);
        model.setLastScanDate(scanDate);
    });
    scrollAndReport("Cleanup Review findings", load, *page.findingList());
    model.setFindings({});
}

void reviewSheet(int count)
{
    QList<RemovalReviewItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        items.append({u"/home/user/Downloads/archive-%1/file-%1.zip"_s.arg(i), u"%1 MB \u00B7 Downloads"_s.arg(i % 900 + 1)});
    }
    // Started before the sheet is constructed, so building it counts here, unlike the pages timed
    // by `showAndPaint`.
    QElapsedTimer timer;
    timer.start();
    RemovalReviewSheet sheet(RemovalReviewKind::largeFiles, items, {}, [] {});
    sheet.open();
    settle();
    // The lookup needs both the type and the object name to match. `findChild` returns null
    // otherwise, and the list is dereferenced right away.
    auto *list = sheet.findChild<RemovalReviewListView *>(u"itemList"_s);
    list->viewport()->repaint();
    // `elapsed()` is read as an argument, before any scrolling starts.
    scrollAndReport("Removal review sheet", timer.elapsed(), *list);
}

// A capture of `processes` processes and `items` startup items; each round
// changes the figures, as a real refresh does.
PerformanceReport largeCapture(int round, int processes, int items)
{
    using namespace performancefixture;
    QList<ResourceProcess> list;
    list.reserve(processes);
    for (int i = 0; i < processes; ++i) {
        // Ids and names stay the same from round to round while the figures move. The third
        // argument runs from 0 to 99.6 and wraps: for i = 142 it is 99.4 in round 0 and 1.0 in
        // round 1, so rows also change places. The fourth is 1 to 5000 times 4096, never zero.
        list.append(process(100 + i, u"process-%1"_s.arg(i), double((i * 7 + round * 13) % 997) / 10.0,
                            qint64(1 + (i * 31 + round) % 5000) * 4096, u"/usr/bin/process-%1"_s.arg(i)));
    }
    // Stable because the CPU figures repeat every 997 processes; equal ones keep the order in
    // which they were made.
    std::stable_sort(list.begin(), list.end(),
                     [](const ResourceProcess &a, const ResourceProcess &b) { return a.cpuPercent > b.cpuPercent; });
    QList<StartupItem> startup;
    startup.reserve(items);
    for (int i = 0; i < items; ++i) {
        // Nine items for each of fifty owners, the rest without one.
        std::optional<QString> owner;
        // The number of owners is fixed, so nine each holds for 500 items only; 1,000 items give
        // each owner 18.
        if (i < items * 9 / 10) {
            owner = u"App %1"_s.arg(i % 50);
        }
        startup.append(startupItem(u"agent-%1"_s.arg(i), owner));
    }
    // Captures are dated 10 s apart, matching the refresh interval.
    return report(std::move(list), std::move(startup), 40 + round % 20,
                  sampleCaptureDate().addingSeconds(10.0 * round));
}

// One refresh: publishing the capture, the screen's redraw (layout included)
// and painting the whole window, in milliseconds.
struct Refresh {
    double publish = 0;
    double redraw = 0;
    double paint = 0;
    double total() const { return publish + redraw + paint; }
    // What the screen does itself: publishing and rebuilding its content.
    double build() const { return publish + redraw; }
};

Refresh refreshWith(AppViewModel &state, QWidget &window, const PerformanceReport &report)
{
    // Reads and restarts the timer, so the three stages follow one another without overlapping.
    const auto lap = [](QElapsedTimer &timer) {
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        return ms;
    };
    Refresh refresh;
    QElapsedTimer timer;
    timer.start();
    state.applyPerformanceReport(report);
    refresh.publish = lap(timer);
    // Runs the work that publishing has queued, so that it counts as redraw and not as part of the
    // paint below.
    QCoreApplication::processEvents();
    refresh.redraw = lap(timer);
    window.repaint();
    refresh.paint = lap(timer);
    return refresh;
}

void refreshAndReport(const char *name, AppViewModel &state, QWidget &window, int processes, int items)
{
    // Reported separately, since it replaces whatever the screen held before with the first large
    // capture.
    const double first = refreshWith(state, window, largeCapture(0, processes, items)).total();
    std::vector<Refresh> rounds;
    for (int round = 1; round <= 20; ++round) {
        // Built outside `refreshWith`, so generating the data is not timed.
        const PerformanceReport next = largeCapture(round, processes, items);
        rounds.push_back(refreshWith(state, window, next));
    }
    std::vector<double> builds;
    for (const Refresh &refresh : rounds) {
        builds.push_back(refresh.build());
    }
    // Whole rounds are sorted by their total, so the publish, redraw and paint figures printed
    // come from one refresh and add up to its total. Separate medians need not.
    std::sort(rounds.begin(), rounds.end(), [](const Refresh &a, const Refresh &b) { return a.total() < b.total(); });
    // Index 10 of 20, the upper middle one, whereas `spreadOf` takes index 9 for the build times.
    const Refresh &median = rounds[rounds.size() / 2];
    const Spread build = spreadOf(builds);
    std::printf("%-34s %10d processes, %d startup items  first refresh %6.2f ms\n", name, processes, items, first);
    std::printf("  %-32s median %6.2f  p95 %6.2f  max %6.2f ms (%zu refreshes)\n", "build (publish + redraw)",
                build.median, build.p95, build.worst, builds.size());
    std::printf("  %-32s median %6.2f ms (publish %.2f, redraw %.2f, paint %.2f)\n", "whole refresh",
                median.total(), median.publish, median.redraw, median.paint);
    std::fflush(stdout);
}

void performanceScreen(int processes, int items)
{
    // Declared before the view, so the view model it owns outlives the view that refers to it.
    performancefixture::Screen screen;
    PerformanceView view(*screen.viewModel);
    // Set before `show()`, ahead of the first refresh that is awaited below.
    view.refreshLoop().setTiming({10s, 1s, [] { return 0ms; }});
    view.resize(1004, 820);
    view.show();
    // The screen's own first refresh, from the fixture's canned tool.
    if (!QTest::qWaitFor([&] { return !screen.viewModel->isRefreshingPerformance(); }, 5000)) {
        // Skips the rest of this benchmark after 5 s; the program still exits with 0.
        std::printf("Performance screen: its first refresh never ended\n");
        return;
    }
    settle();

    refreshAndReport("Performance insights", *screen.viewModel, view, processes, items);
    view.setSection(PerformanceSection::startup);
    settle();
    // Replaces the capture left by the previous rounds, so the first refresh of this section does
    // not start from their rows.
    screen.viewModel->applyPerformanceReport(PerformanceReport{});
    refreshAndReport("Performance startup items", *screen.viewModel, view, processes, items);

    QElapsedTimer typing;
    typing.start();
    // Filters the last round's items. The owner names "App 1" and "App 10" to "App 19" contain
    // this text. The figure is a single sample covering the filter, its events and a repaint of
    // the whole view.
    view.startupItems()->setStartupSearch(u"App 1"_s);
    QCoreApplication::processEvents();
    view.repaint();
    std::printf("  %-32s %6.2f ms\n", "one keystroke in the filter", double(typing.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before the QApplication is constructed, which picks the platform. A value
    // already set wins, so the lists can also be timed on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    applyTheme(app, AppTheme::light);
    // Text that is not a number converts to 0, which leaves one row in each list.
    const double scale = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;
    // Truncates, but keeps at least one: a scale of 0.001 turns 500 items into 0.5, then 0, then
    // 1.
    const auto scaled = [scale](int count) { return qMax(1, int(count * scale)); };

    std::printf("Painted lists at 1240 x 820, %s platform; target: 16 ms a frame or less.\n",
                qPrintable(QGuiApplication::platformName()));
    // Declared before the model made from it, so it is destroyed after the model.
    testsupport::AppFixture fixture;
    std::unique_ptr<AppViewModel> model = fixture.makeViewModel();
    largeFiles(*model, scaled(300'000));
    duplicates(*model, scaled(200'000));
    findings(*model, scaled(200'000));
    reviewSheet(scaled(100'000));
    performanceScreen(scaled(2'000), scaled(500));
    return 0;
}
