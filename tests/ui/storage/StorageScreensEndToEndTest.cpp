/*
 * Takes the large-file and duplicate-file pages through whole rounds on real files in a temporary
 * home: scan, tick, answer the review sheet, then read the disk, the Trash, the receipts and the
 * focus. Scans and removals may end well after the click that starts them, so the tests wait on
 * the model first and call settle() before they read widgets. The mouse rounds come first, then
 * the same rounds by keyboard, then a test that holds a scan at a gate to watch where the focus
 * goes.
 */
#include "ui/support/FocusArrivals.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/support/MessageBoxButtons.h"
#include "ui/review/RemovalReviewSheetFixtures.h"
#include "ui/storage/StorageScreensFixtures.h"

#include "ui/storage/StorageRemovalBar.h"
#include "ui/storage/StorageResultsSummary.h"
#include "ui/storage/StorageScanProgress.h"
#include "ui/storage/StorageToolEmptyState.h"
#include "ui/storage/StorageToolHeader.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/setup/HistoryView.h"
#include "ui/kit/FocusScope.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace storagescreens;
using storagetest::mebibyte;

namespace {

// The names come back sorted, so a test can compare the whole list. Hidden entries are left out,
// and a Trash folder that does not exist yet gives an empty list.
QStringList trashed(const testsupport::AppFixture &app)
{
    return QDir(app.trashFilesPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name);
}

// Builds a fresh history page over the model and reads its first card. The name is returned by
// value because the card dies with the local view; without cards the empty string fails the
// comparison instead of crashing.
QString firstReceiptCardName(AppViewModel &model)
{
    HistoryView history(model);
    return history.cards().isEmpty() ? QString() : history.cards().first()->objectName();
}

} // namespace

TEST(StorageScreensEndToEndTest, LargeFilesScanTickConfirmAndFindTheReceipt)
{
    PageFixture<LargeFilesView> f;
    f.home.approve(*f.model, u"Movies"_s);
    const QString big = f.home.file(u"Movies/holiday.mov"_s, 150 * mebibyte);
    const QString bigger = f.home.file(u"Movies/archive.mkv"_s, 200 * mebibyte, 1);
    // Far below the 100 MB limit, so two of the three files are expected in the list.
    f.home.file(u"Movies/notes.txt"_s, 4096, 2);
    f.view->show();
    settle();

    f.view->header()->scanButton()->click();
    ASSERT_TRUE(storagetest::waitForLargeFileScan(*f.model));
    settle();
    ASSERT_EQ(f.view->body(), StorageToolPage::Body::results);
    ASSERT_EQ(f.listModel()->rowCount(), 2);
    // The largest comes first: archive.mkv with 200 MiB is row 0 and holiday.mov with 150 MiB is
    // row 1, the row ticked below.
    EXPECT_EQ(f.listModel()->index(0).data(StorageFileListModel::PathRole).toString(), bigger);
    EXPECT_EQ(f.view->removalBar()->messageLabel()->text(), u"Review paths carefully before selecting files."_s);

    f.clickCheckbox(1);
    f.view->removalBar()->button()->click();
    settle();
    RemovalReviewSheet *sheet = f.view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind(), RemovalReviewKind::largeFiles);
    ASSERT_EQ(sheet->items().size(), 1);
    EXPECT_EQ(sheet->items().first().url, big);
    ASSERT_TRUE(removalreview::confirmThroughTheSheet(*sheet));
    // The removal may still be running once the sheet is confirmed. The receipt is the sign that
    // it has ended, so the disk is not read before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model->receipts().isEmpty(); }, 20'000));
    settle();

    EXPECT_EQ(f.view->reviewSheet(), nullptr);
    EXPECT_FALSE(f.model->showsLargeFileConfirmation());
    EXPECT_EQ(trashed(f.home.fixture), QStringList{u"holiday.mov"_s});
    EXPECT_FALSE(QFile::exists(big));
    EXPECT_TRUE(QFile::exists(bigger));
    ASSERT_EQ(f.listModel()->rowCount(), 1);
    EXPECT_EQ(f.view->removalBar()->messageLabel()->text(), u"Moved 1 item to Trash."_s);
    // The summary takes the focus, where the user reads what happened.
    EXPECT_EQ(f.view->window()->focusWidget(), f.view->removalBar()->messageLabel());
    EXPECT_EQ(f.model->receipts().first().outcomes.first().originalPath, big);
    EXPECT_EQ(firstReceiptCardName(*f.model), u"cleanupReceiptCard"_s);

    // Removing the last one leaves the empty result with the summary.
    f.clickCheckbox(0);
    f.view->removalBar()->button()->click();
    settle();
    ASSERT_NE(f.view->reviewSheet(), nullptr);
    ASSERT_TRUE(removalreview::confirmThroughTheSheet(*f.view->reviewSheet()));
    // The first removal already left a receipt, so this wait must count to two; a check for a
    // non-empty list would pass at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model->receipts().size() == 2; }, 20'000));
    settle();
    EXPECT_EQ(f.view->body(), StorageToolPage::Body::emptyResult);
    // With no rows left the bar is hidden, so the summary and the focus go to the empty state's
    // detail line instead.
    EXPECT_TRUE(f.view->removalBar()->isHidden());
    EXPECT_EQ(f.view->emptyResultState()->detail(), u"Moved 1 item to Trash."_s);
    EXPECT_EQ(f.view->window()->focusWidget(), f.view->emptyResultState()->detailLabel());
}

TEST(StorageScreensEndToEndTest, DuplicatesKeepOneCopyAndTheSheetListsTheKeptCopies)
{
    PageFixture<DuplicateFilesView> f;
    f.home.approve(*f.model, u"Pictures"_s);
    // The last argument tells contents apart: a, b and c share 7 and form one set, while other.jpg
    // has the same size but 8 and must stay out.
    const QString a = f.home.file(u"Pictures/a/IMG_1.jpg"_s, 2 * mebibyte, 7);
    const QString b = f.home.file(u"Pictures/b/IMG_1.jpg"_s, 2 * mebibyte, 7);
    const QString c = f.home.file(u"Pictures/c/IMG_1.jpg"_s, 2 * mebibyte, 7);
    f.home.file(u"Pictures/d/other.jpg"_s, 2 * mebibyte, 8);
    f.view->show();
    settle();

    f.view->firstUseState()->actionButton()->click();
    ASSERT_TRUE(storagetest::waitForDuplicateScan(*f.model));
    settle();
    ASSERT_EQ(f.view->body(), StorageToolPage::Body::results);
    ASSERT_EQ(f.listModel()->rowCount(), 4);
    EXPECT_EQ(f.view->summary()->primary(), u"1 duplicate set"_s);

    // Rows 1 to 3 are the copies a, b, c; the third tick is refused.
    f.clickCheckbox(1);
    f.clickCheckbox(2);
    f.clickCheckbox(3);
    // With a and b ticked, c is the last copy left, so its tick never reaches the model. The outer
    // parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(f.model->selectedDuplicatePaths(), (QSet<QString>{a, b}));
    f.view->removalBar()->button()->click();
    settle();
    RemovalReviewSheet *sheet = f.view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind(), RemovalReviewKind::duplicates);
    EXPECT_EQ(storagetest::reviewPaths(sheet->items()), (QStringList{a, b}));
    EXPECT_EQ(storagetest::reviewPaths(sheet->keptItems()), QStringList{c});
    ASSERT_TRUE(removalreview::confirmThroughTheSheet(*sheet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model->receipts().isEmpty(); }, 20'000));
    settle();

    EXPECT_EQ(trashed(f.home.fixture).size(), 2);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(c));
    // The set left with one copy leaves the list, and so do the bar and rows.
    EXPECT_EQ(f.listModel()->rowCount(), 0);
    EXPECT_EQ(f.view->body(), StorageToolPage::Body::emptyResult);
    EXPECT_TRUE(f.view->removalBar()->isHidden());
    EXPECT_EQ(f.view->emptyResultState()->detail(), u"Moved 2 items to Trash."_s);
    EXPECT_EQ(firstReceiptCardName(*f.model), u"cleanupReceiptCard"_s);
}

TEST(StorageScreensEndToEndTest, LeavingTheSheetAnyOtherWayMovesNothing)
{
    PageFixture<LargeFilesView> f;
    const QString big = f.home.file(u"Movies/holiday.mov"_s, 150 * mebibyte);
    // The result is planted in the model without a scan, but the file is real, so finding it on
    // disk at the end means something.
    f.model->setLargeFiles({fileItem(big, 150 * mebibyte)});
    f.model->setLargeFileLastScanDate(scanDate);
    // Without a selection the bar's button is disabled, and click() on it would do nothing.
    f.model->setSelectedLargeFilePaths({big});
    settle();
    // Cancel goes first, then Escape. The selection is not set again, so the second round also
    // needs the first to have left the tick in place.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        f.view->removalBar()->button()->click();
        settle();
        RemovalReviewSheet *sheet = f.view->reviewSheet();
        ASSERT_NE(sheet, nullptr);
        if (escape) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else {
            sheet->findChild<QPushButton *>(u"cancelButton"_s)->click();
        }
        settle();
        EXPECT_EQ(f.view->reviewSheet(), nullptr);
        EXPECT_FALSE(f.model->showsLargeFileConfirmation());
    }
    // Leaving the page while the sheet is up closes it without acting.
    f.view->removalBar()->button()->click();
    settle();
    ASSERT_NE(f.view->reviewSheet(), nullptr);
    // Destroys only the page. The model lives on in the fixture and can still be asked for
    // receipts.
    f.view.reset();
    settle();
    EXPECT_TRUE(f.model->receipts().isEmpty());
    EXPECT_TRUE(QFile::exists(big));
}

TEST(StorageScreensEndToEndTest, LargeFilesTickAndConfirmWithTheKeyboardAlone)
{
    PageFixture<LargeFilesView> f;
    f.home.approve(*f.model, u"Movies"_s);
    // Enough files that the list scrolls down to the smallest, the last.
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        // Sizes fall from 300 to 289 MiB, so film-00.mkv is expected in the first row and
        // film-11.mkv in the last.
        files.append(f.home.file(u"Movies/film-%1.mkv"_s.arg(i, 2, 10, QChar(u'0')), (300 - i) * mebibyte, i));
    }
    // Recording starts before any key is pressed, so the summary line's first arrival is on record
    // when it is asked for at the end.
    FocusArrivals arrivals;
    ASSERT_TRUE(keyboard::activate(*f.view));
    ASSERT_TRUE(keyboard::tabTo(f.view->header()->scanButton()));
    keyboard::press(Qt::Key_Space);
    ASSERT_TRUE(storagetest::waitForLargeFileScan(*f.model));
    settle();
    ASSERT_EQ(f.listModel()->rowCount(), 12);

    ASSERT_TRUE(keyboard::tabTo(f.list()));
    EXPECT_EQ(f.list()->currentIndex().row(), 0);
    keyboard::press(Qt::Key_End);
    keyboard::press(Qt::Key_Space);
    EXPECT_EQ(f.model->selectedLargeFilePaths(), QSet<QString>{files.last()});
    // Above zero only if the End key really scrolled the list.
    ASSERT_GT(f.list()->verticalScrollBar()->value(), 0);

    ASSERT_TRUE(keyboard::tabTo(f.view->removalBar()->button()));
    keyboard::press(Qt::Key_Space);
    RemovalReviewSheet *sheet = f.view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->items().size(), 1);
    keyboard::confirmReview(*sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model->receipts().isEmpty(); }, 20'000));
    settle();

    EXPECT_EQ(trashed(f.home.fixture), QStringList{u"film-11.mkv"_s});
    EXPECT_TRUE(QFile::exists(files.first()));
    // The summary has the focus, and was first heard with its final text.
    const QString summary = u"Moved 1 item to Trash."_s;
    QLabel *line = f.view->removalBar()->messageLabel();
    EXPECT_EQ(keyboard::focused(), line);
    EXPECT_EQ(line->text(), summary);
    // The check above sees only the present text. This one catches a focus that came too early,
    // while the line still had another text.
    EXPECT_EQ(arrivals.nameOnArrival(line), summary);
}

TEST(StorageScreensEndToEndTest, DuplicatesTickCopiesAndConfirmWithTheKeyboardAlone)
{
    PageFixture<DuplicateFilesView> f;
    f.home.approve(*f.model, u"Pictures"_s);
    // Six sets of three copies: the list scrolls down to the last set.
    QList<QStringList> sets;
    for (int set = 0; set < 6; ++set) {
        QStringList copies;
        for (const char16_t folder : {u'a', u'b', u'c'}) {
            // All 18 files are 1 MiB, so only the last argument, 1 to 6, parts them into sets.
            copies.append(f.home.file(u"Pictures/%1/IMG_%2.jpg"_s.arg(QChar(folder)).arg(set), mebibyte, set + 1));
        }
        sets.append(copies);
    }
    FocusArrivals arrivals;
    ASSERT_TRUE(keyboard::activate(*f.view));
    ASSERT_TRUE(keyboard::tabTo(f.view->firstUseState()->actionButton()));
    keyboard::press(Qt::Key_Space);
    ASSERT_TRUE(storagetest::waitForDuplicateScan(*f.model));
    settle();
    // Six sets of one heading and three copies make 24 rows. The last set has its heading at row
    // 20 and its copies at 21 to 23.
    ASSERT_EQ(f.listModel()->rowCount(), 24);

    // The last set's three copies from the bottom up; Space on the third is
    // refused, its box springs back, and the row says why.
    ASSERT_TRUE(keyboard::tabTo(f.list()));
    keyboard::press(Qt::Key_End);
    ASSERT_GT(f.list()->verticalScrollBar()->value(), 0);
    for (int copy = 0; copy < 3; ++copy) {
        if (copy > 0) {
            keyboard::press(Qt::Key_Up);
        }
        // Visits rows 23, 22 and 21. By the third, both other copies of the set are ticked, so
        // that tick must be refused.
        ASSERT_EQ(f.list()->currentIndex().row(), 23 - copy);
        keyboard::press(Qt::Key_Space);
    }
    // Kept as a copy, since it is compared with the disk after the removal has changed the list.
    const QSet<QString> ticked = f.model->selectedDuplicatePaths();
    ASSERT_EQ(ticked.size(), 2);
    const QModelIndex refused = f.listModel()->index(21);
    EXPECT_EQ(refused.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(ticked.contains(refused.data(StorageFileListModel::PathRole).toString()));
    const std::optional<QString> why = f.model->duplicateMessage();
    ASSERT_TRUE(why.has_value());
    // The list's accessible child 21 stands for model row 21, the refused copy. Its description
    // must begin with the model's message, so the reason is heard where the focus is.
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(f.list())->child(21);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->state().focused);
    EXPECT_TRUE(row->text(QAccessible::Description).startsWith(*why));

    ASSERT_TRUE(keyboard::tabTo(f.view->removalBar()->button()));
    keyboard::press(Qt::Key_Space);
    RemovalReviewSheet *sheet = f.view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    // Only the set with ticks adds a kept copy; the five untouched sets are not listed.
    EXPECT_EQ(sheet->keptItems().size(), 1);
    keyboard::confirmReview(*sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model->receipts().isEmpty(); }, 20'000));
    settle();

    EXPECT_EQ(trashed(f.home.fixture).size(), 2);
    for (const QStringList &copies : std::as_const(sets)) {
        for (const QString &path : copies) {
            // Checks all 18 files both ways: the two ticked ones are gone and the other 16 remain.
            EXPECT_EQ(QFile::exists(path), !ticked.contains(path)) << path.toStdString();
        }
    }
    // The set left with one copy leaves the list; the others stay, and the
    // summary has the focus.
    EXPECT_EQ(f.listModel()->rowCount(), 20);
    const QString summary = u"Moved 2 items to Trash."_s;
    QLabel *line = f.view->removalBar()->messageLabel();
    EXPECT_EQ(keyboard::focused(), line);
    EXPECT_EQ(line->text(), summary);
    EXPECT_EQ(arrivals.nameOnArrival(line), summary);
}

// A scan started from the keyboard keeps the focus on its page while it
// runs, on the progress, since Scan is disabled meanwhile; then the results
// take it. Nothing outside the page takes it on the way.
TEST(StorageScreensEndToEndTest, AScanByKeysKeepsTheFocusOnItsPageUntilTheResultsTakeIt)
{
    struct Case {
        const char *name;
        // The page is made without a parent. The layout it is added to gives it one, so the window
        // deletes it.
        StorageToolPage *(*make)(AppViewModel &);
    };
    const Case cases[] = {
        {"Large Files", [](AppViewModel &model) -> StorageToolPage * { return new LargeFilesView(model); }},
        {"Duplicate Files", [](AppViewModel &model) -> StorageToolPage * { return new DuplicateFilesView(model); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order of these locals matters. They are destroyed in reverse, so the window and its
        // page go before the model, and the model before the home and the gate it was made with.
        storagetest::ScanGate gate;
        storagetest::StorageHome home;
        std::unique_ptr<AppViewModel> model = home.makeViewModel(&gate);
        home.approve(*model, u"Movies"_s);
        // Two equal copies, large enough for either tool.
        home.file(u"Movies/film.mkv"_s, 150 * mebibyte, 1);
        home.file(u"Movies/film copy.mkv"_s, 150 * mebibyte, 1);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        // Something focusable outside the page, so that a straying focus has a place to go and is
        // noticed.
        row->addWidget(new QPushButton(u"Sidebar"_s));
        auto *scope = new FocusScope;
        row->addWidget(scope, 1);
        StorageToolPage *page = c.make(*model);
        (new QVBoxLayout(scope))->addWidget(page);
        window.resize(1240, 820);
        ASSERT_TRUE(keyboard::activate(window));
        settle();
        ASSERT_TRUE(keyboard::tabTo(page->header()->scanButton()));

        // Created after the Tab moves, so it records only what follows the Space key.
        FocusArrivals arrivals;
        // Closed before the key press, so the scan is held and the progress stays up while it is
        // examined.
        gate.closed = true;
        keyboard::press(Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.arrived > 0; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard::focused() != nullptr; }, 5000));
        settle();
        EXPECT_EQ(page->body(), StorageToolPage::Body::scanProgress);
        EXPECT_TRUE(page->scanProgress()->isAncestorOf(keyboard::focused()));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(keyboard::focused())->text(QAccessible::Name),
                  page->scanProgress()->title());

        gate.closed = false;
        // Asking for both flags lets one wait serve both pages; the tool that was not started is
        // idle anyway.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !model->isScanningLargeFiles() && !model->isScanningDuplicates(); }, 20'000));
        settle();
        ASSERT_EQ(page->body(), StorageToolPage::Body::results);
        const QWidget *results = page->fileList()->parentWidget();
        ASSERT_TRUE(QTest::qWaitFor([&] { return results->isAncestorOf(keyboard::focused()); }, 5000));
        // Two moves in all: from Scan to the progress, then from the progress to the results. A
        // detour would add to the count.
        EXPECT_EQ(arrivals.arrivals().size(), 2);
        for (const FocusArrivals::Arrival &arrival : arrivals.arrivals()) {
            ASSERT_NE(arrival.widget, nullptr);
            EXPECT_TRUE(page->isAncestorOf(arrival.widget)) << arrival.name.toStdString();
        }
    }
}
