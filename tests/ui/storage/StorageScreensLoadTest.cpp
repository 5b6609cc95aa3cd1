/*
 * Fills the two pages with hundreds of thousands of rows and checks that the last one can be
 * scrolled to, seen whole and ticked, and that each frame paints only about as many rows as fit in
 * view. The rows are planted in the model, not scanned. The scroll to the end must come before the
 * click, which is aimed at a point in the viewport.
 */
#include "ui/support/PaintCounter.h"
#include "ui/storage/StorageScreensFixtures.h"

#include "ui/storage/StorageFileListDelegate.h"
#include "ui/storage/StorageFileRow.h"

#include <gtest/gtest.h>

#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace storagescreens;

namespace {

// Scrolled to its end, the list shows its last row whole.
void expectLastRowReachable(StorageFileListView &list)
{
    list.scrollToBottom();
    settle();
    const QModelIndex last = list.model()->index(list.model()->rowCount() - 1, 0);
    const QRect rect = list.visualRect(last);
    EXPECT_TRUE(list.viewport()->rect().contains(rect))
        << "last row at " << rect.top() << ".." << rect.bottom() << " in " << list.viewport()->height();
}

// Each frame from top to bottom paints no more rows than fit in view.
void expectFramesPaintWhatShows(StorageFileListView &list, int shortestRow)
{
    PaintCounter counter(list);
    QScrollBar *bar = list.verticalScrollBar();
    // The division drops a partly shown row, and an uneven scroll position can show one more,
    // hence the 2. With 600 pixels and rows of 50 the limit is 14; scrolled by 10 pixels, 13 rows
    // show.
    const int visible = list.viewport()->height() / shortestRow + 2;
    for (int frame = 0; frame <= 30; ++frame) {
        // Steps through 31 positions, both ends included. The product needs 64 bits, as 30 times
        // the maximum overflows an int once the maximum passes about 71.5 million.
        bar->setValue(int(qint64(bar->maximum()) * frame / 30));
        const int painted = counter.paintedInFrame();
        EXPECT_GT(painted, 0) << "frame " << frame;
        EXPECT_LE(painted, visible) << "frame " << frame;
    }
}

} // namespace

TEST(StorageScreensLoadTest, ThreeHundredThousandLargeFilesAreAllReachableAndTheLastTicks)
{
    constexpr int count = 300'000;
    PageFixture<LargeFilesView> f;
    QList<StorageFileItem> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        files.append(fileItem(u"/data/projects/render-%1/output-%1.mov"_s.arg(i), 900'000'000 - i,
                              i % 2 == 0 ? std::optional<Date>(scanDate) : std::nullopt));
    }
    f.model->setLargeFiles(files);
    f.model->setLargeFileLastScanDate(scanDate);
    f.view->show();
    settle();

    ASSERT_EQ(f.listModel()->rowCount(), count);
    const int item = StorageFileRow::height() + StorageFileListDelegate::fileSpacing;
    // Far taller than a widget may be: the list scrolls itself.
    ASSERT_GT(qint64(count) * item, QWIDGETSIZE_MAX);
    EXPECT_EQ(f.list()->rowsHeight(), count * item);
    // The rows' height counts a spacing after every file. The last one is taken off here, and 20
    // pixels are added below the rows.
    EXPECT_EQ(f.list()->verticalScrollBar()->maximum(),
              f.list()->rowsTop() + count * item + 20 - StorageFileListDelegate::fileSpacing
                  - f.list()->viewport()->height());

    expectLastRowReachable(*f.list());
    f.clickCheckbox(count - 1);
    EXPECT_EQ(f.model->selectedLargeFilePaths(), QSet<QString>{files.last().url});
    EXPECT_EQ(f.listModel()->index(count - 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    expectFramesPaintWhatShows(*f.list(), item);
}

TEST(StorageScreensLoadTest, TwoHundredThousandDuplicateSetsAreAllReachableAndTheLastCopyTicks)
{
    constexpr int sets = 200'000;
    PageFixture<DuplicateFilesView> f;
    QList<DuplicateFileGroup> groups;
    groups.reserve(sets);
    for (int i = 0; i < sets; ++i) {
        groups.append(duplicateSet(i, 3, 5'000'000 + i));
    }
    f.model->setDuplicateGroups(groups);
    f.model->setDuplicateLastScanDate(scanDate);
    f.view->show();
    settle();

    // Each set: its heading and three copies.
    const int rows = sets * 4;
    ASSERT_EQ(f.listModel()->rowCount(), rows);
    const int row = StorageFileRow::height();
    const int heading = StorageFileListDelegate::headingHeight();
    // The heading and the first two copies each carry a divider of 1 pixel; the last copy has
    // none.
    const qint64 set = heading + 1 + 2 * (row + 1) + row;
    ASSERT_GT(set * sets, QWIDGETSIZE_MAX);
    // The spacing lies between sets, so there is one fewer than there are sets.
    EXPECT_EQ(f.list()->rowsHeight(), set * sets + qint64(sets - 1) * StorageFileListDelegate::setSpacing);

    expectLastRowReachable(*f.list());
    f.clickCheckbox(rows - 1);
    EXPECT_EQ(f.model->selectedDuplicatePaths(), QSet<QString>{groups.last().files.last().url});

    expectFramesPaintWhatShows(*f.list(), row);
}
