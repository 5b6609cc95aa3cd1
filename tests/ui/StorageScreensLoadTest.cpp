/*
 * Measures how quickly two storage pages show and scroll very long lists, and fails when they are
 * too slow. Each test builds its data before the clock starts and gives measure() a callback that
 * publishes it to the model; measure() then shows, paints and scrolls the page. The row count and
 * list height are checked afterwards, so a page that dropped rows can't pass by being quick. The
 * limits are wall-clock times, so a busy machine counts against them.
 */
#include "StorageScreensFixtures.h"

#include "ui/storage/StorageFileListDelegate.h"
#include "ui/storage/StorageFileRow.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace storagescreens;

namespace {

struct LoadFigures {
    qint64 firstPaintMs = 0;
    double frameMs = 0;
};

// Publishes through `publish`, shows the page and paints it once, then
// scrolls from top to bottom in 60 steps, painting each.
template <typename Page>
LoadFigures measure(PageFixture<Page> &f, const std::function<void(AppViewModel &)> &publish)
{
    LoadFigures figures;
    QElapsedTimer timer;
    timer.start();
    publish(*f.model);
    f.view->show();
    settle();
    // repaint() paints before it returns, where update() would only queue the work and leave it
    // out of the figure.
    f.view->resultsScroll()->viewport()->repaint();
    figures.firstPaintMs = timer.elapsed();

    QScrollBar *bar = f.view->resultsScroll()->verticalScrollBar();
    constexpr int frames = 60;
    timer.restart();
    for (int i = 0; i <= frames; ++i) {
        // Widened before multiplying, since a tall list's maximum times 60 may not fit an int.
        // With a maximum of 2,000,000, step 30 gives 1,000,000 and step 60 the very end.
        bar->setValue(int(qint64(bar->maximum()) * i / frames));
        f.view->resultsScroll()->viewport()->repaint();
    }
    // Steps 0 to 60 inclusive paint 61 frames.
    figures.frameMs = double(timer.elapsed()) / (frames + 1);
    return figures;
}

} // namespace

TEST(StorageScreensLoadTest, FiftyThousandLargeFilesAppearAndScrollSmoothly)
{
    constexpr int count = 50'000;
    PageFixture<LargeFilesView> f;
    QList<StorageFileItem> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Sizes fall by one byte per file, and every second file has no date, so the list mixes
        // both kinds.
        files.append(fileItem(u"/data/projects/render-%1/output-%1.mov"_s.arg(i), 900'000'000 - i,
                              i % 2 == 0 ? std::optional<Date>(scanDate) : std::nullopt));
    }
    const LoadFigures figures = measure(f, [&](AppViewModel &m) {
        m.setLargeFiles(files);
        m.setLargeFileLastScanDate(scanDate);
    });
    std::printf("[ load ] 50,000 large files: first paint %lld ms, %.2f ms per scrolled frame\n",
                figures.firstPaintMs, figures.frameMs);
    EXPECT_EQ(f.listModel()->rowCount(), count);
    // Spacing lies only between rows, so there is one gap fewer than rows.
    EXPECT_EQ(f.list()->height(), count * StorageFileRow::height()
                                      + (count - 1) * StorageFileListDelegate::fileSpacing);
    // The last row ends exactly where the list does.
    const QModelIndex last = f.listModel()->index(count - 1);
    // QRect::bottom() is the last pixel inside: a rect at 100 with height 50 has bottom 149, so
    // adding 1 gives its edge.
    EXPECT_EQ(StorageFileListDelegate::contentRect(last, f.list()->visualRect(last)).bottom() + 1,
              f.list()->height());
    EXPECT_GT(f.view->resultsScroll()->verticalScrollBar()->maximum(), count * 40);
    EXPECT_LT(figures.firstPaintMs, 3000);
    EXPECT_LT(figures.frameMs, 16.0);
}

TEST(StorageScreensLoadTest, TwentyThousandDuplicateSetsAppearAndScrollSmoothly)
{
    constexpr int sets = 20'000;
    PageFixture<DuplicateFilesView> f;
    QList<DuplicateFileGroup> groups;
    groups.reserve(sets);
    for (int i = 0; i < sets; ++i) {
        groups.append(duplicateSet(i, 3, 5'000'000 + i));
    }
    const LoadFigures figures = measure(f, [&](AppViewModel &m) {
        m.setDuplicateGroups(groups);
        m.setDuplicateLastScanDate(scanDate);
    });
    std::printf("[ load ] 20,000 duplicate sets (60,000 rows): first paint %lld ms, %.2f ms per "
                "scrolled frame\n",
                figures.firstPaintMs, figures.frameMs);
    // Each set takes four model rows, so 20,000 sets make 80,000 and the last index is 79,999.
    EXPECT_EQ(f.listModel()->rowCount(), sets * 4);
    EXPECT_EQ(f.list()->visualRect(f.listModel()->index(sets * 4 - 1)).bottom() + 1, f.list()->height());
    EXPECT_LT(figures.firstPaintMs, 3000);
    EXPECT_LT(figures.frameMs, 16.0);
}
