/*
 * Checks what the two storage pages show for values set straight in the model, and what clicks
 * write back to it; no scan is run here. The state tests put both pages through one script, using
 * a table of callbacks and expected texts, while the others take the page whose details they need:
 * the header's folder choice, the removal bar, row heights, Reveal and tooltips. Values reach the
 * widgets with a delay, so a test calls settle() between publishing and reading.
 */
#include "ui/storage/StorageScreensFixtures.h"

#include "core/Formatting.h"
#include "ui/storage/StorageFileListDelegate.h"
#include "ui/storage/StorageFileListModel.h"
#include "ui/storage/StorageFileRow.h"
#include "ui/storage/StorageIssueList.h"
#include "ui/storage/StorageRemovalBar.h"
#include "ui/storage/StorageResultsSummary.h"
#include "ui/storage/StorageScanProgress.h"
#include "ui/storage/StorageToolEmptyState.h"
#include "ui/storage/StorageToolHeader.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/KitTheme.h"
#include "ui/review/RemovalRiskNotice.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHelpEvent>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;
using namespace storagescreens;
using Body = StorageToolPage::Body;

namespace {

// What differs between the two pages in the state tests: how to publish
// results, issues and a scan under way, and the page's own texts.
struct PageCase {
    const char *name;
    std::function<std::unique_ptr<StorageToolPage>(AppViewModel &)> make;
    // The count means files on one page and duplicate sets on the other. A scan date is set along
    // with it, so 0 stands for a finished scan that found nothing, not for a page never scanned.
    std::function<void(AppViewModel &, int)> publishResults;
    std::function<void(AppViewModel &, QList<StorageScanIssue>)> publishIssues;
    std::function<void(AppViewModel &, bool)> setScanning;
    std::function<void(AppViewModel &, QString)> setMessage;
    QString progressTitle;
    QString firstUseTitle;
    QString emptyTitle;
    QString emptyPartialTitle;
    QString emptyDetail;
    QString oneResult;
    QString twoResults;
};

std::vector<PageCase> pageCases()
{
    // The entries are filled by position, so a field added to PageCase needs its value at the same
    // place in both. The texts are written out rather than read from the pages, so a changed
    // wording fails a test.
    return {
        {"largeFiles",
         [](AppViewModel &m) { return std::make_unique<LargeFilesView>(m); },
         [](AppViewModel &m, int count) {
             QList<StorageFileItem> files;
             for (int i = 0; i < count; ++i) {
                 files.append(fileItem(u"/data/big-%1.mov"_s.arg(i), 300'000'000 - i));
             }
             m.setLargeFiles(files);
             m.setLargeFileLastScanDate(scanDate);
         },
         [](AppViewModel &m, QList<StorageScanIssue> issues) { m.setLargeFileIssues(issues); },
         [](AppViewModel &m, bool scanning) { m.setIsScanningLargeFiles(scanning); },
         [](AppViewModel &m, QString text) { m.setLargeFileMessage(text); },
         u"Finding large files\u2026"_s, u"Find files larger than 100 MB"_s, u"No large files found"_s,
         u"No large files in readable locations"_s,
         u"No readable regular files of at least 100 MB were found in the selected scope."_s,
         u"1 large file"_s, u"2 large files"_s},
        {"duplicates",
         [](AppViewModel &m) { return std::make_unique<DuplicateFilesView>(m); },
         [](AppViewModel &m, int count) {
             QList<DuplicateFileGroup> sets;
             for (int i = 0; i < count; ++i) {
                 sets.append(duplicateSet(i, 2, 2'000'000));
             }
             m.setDuplicateGroups(sets);
             m.setDuplicateLastScanDate(scanDate);
         },
         [](AppViewModel &m, QList<StorageScanIssue> issues) { m.setDuplicateIssues(issues); },
         [](AppViewModel &m, bool scanning) { m.setIsScanningDuplicates(scanning); },
         [](AppViewModel &m, QString text) { m.setDuplicateMessage(text); },
         u"Verifying duplicate contents\u2026"_s, u"Find exact duplicate files"_s,
         u"No exact duplicates found"_s, u"No duplicates in readable locations"_s,
         u"No readable files with identical sizes and SHA-256 content hashes were found in the "
         u"selected scope."_s,
         u"1 duplicate set"_s, u"2 duplicate sets"_s},
    };
}

// The order of the members matters: the model is made from the home and the view from the model.
// Destruction runs backwards, so the view goes before the model it refers to.
struct Page {
    explicit Page(const PageCase &c) : model(home.makeViewModel()), view(c.make(*model))
    {
        view->resize(1240, 820);
        settle();
    }
    storagetest::StorageHome home;
    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<StorageToolPage> view;
};

// Each issue gets an id of its own, so two with the same location stay distinct.
StorageScanIssue storageIssue(const QString &location)
{
    return StorageScanIssue{QUuid::createUuid(), location, u"The folder could not be read."_s};
}

} // namespace

TEST(StorageToolPageTest, StatesFollowThePublishedValuesInTheirOrder)
{
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        Page p(c);
        // Never scanned, nothing approved.
        EXPECT_EQ(p.view->body(), Body::firstUse);
        EXPECT_EQ(p.view->firstUseState()->title(), c.firstUseTitle);
        EXPECT_EQ(p.view->firstUseState()->actionButton()->text(), u"Open File Access Setup"_s);
        // The page is not shown in this test, so isVisible() would be false for all its parts.
        // isHidden() tells whether this widget itself was hidden.
        EXPECT_TRUE(p.view->removalBar()->isHidden());
        // The button opens the setup instead of scanning when the scope is empty.
        p.view->firstUseState()->actionButton()->click();
        EXPECT_TRUE(p.model->showsWelcome());
        // Lowered by hand, since nobody answers the setup here and the later steps should start
        // without it.
        p.model->setShowsWelcome(false);

        p.home.approve(*p.model, u"Movies"_s);
        settle();
        EXPECT_EQ(p.view->firstUseState()->actionButton()->text(), u"Scan Selected Folders"_s);

        // A scan under way hides everything else, results included.
        c.publishResults(*p.model, 2);
        // The results go in before the flag is raised, so the progress has something to hide.
        c.setScanning(*p.model, true);
        settle();
        EXPECT_EQ(p.view->body(), Body::scanProgress);
        EXPECT_EQ(p.view->scanProgress()->title(), c.progressTitle);
        EXPECT_TRUE(p.view->removalBar()->isHidden());
        EXPECT_FALSE(p.view->header()->scanButton()->isEnabled());
        EXPECT_FALSE(p.view->header()->setupButton()->isEnabled());
        EXPECT_FALSE(p.view->header()->scopePicker()->isEnabled());
        EXPECT_EQ(p.view->header()->scanButton()->text(), u"Scanning\u2026"_s);

        // Only the flag falls. The two results published before are still in the model and must
        // show without being published again.
        c.setScanning(*p.model, false);
        settle();
        EXPECT_EQ(p.view->body(), Body::results);
        EXPECT_FALSE(p.view->removalBar()->isHidden());
        EXPECT_TRUE(p.view->header()->scanButton()->isEnabled());
        EXPECT_EQ(p.view->header()->scanButton()->text(), u"Scan"_s);
        EXPECT_EQ(p.view->summary()->primary(), c.twoResults);
        // Wrapped in QString because, with Qt's string builder switched on, the sum would be a
        // builder object rather than a string.
        EXPECT_EQ(p.view->summary()->dateLine(), QString(u"Scanned "_s + compactDateTime(scanDate)));
        c.publishResults(*p.model, 1);
        settle();
        EXPECT_EQ(p.view->summary()->primary(), c.oneResult);

        // An empty result, without and then with issues.
        c.publishResults(*p.model, 0);
        c.setMessage(*p.model, u"The scan completed."_s);
        settle();
        EXPECT_EQ(p.view->body(), Body::emptyResult);
        EXPECT_TRUE(p.view->removalBar()->isHidden());
        EXPECT_EQ(p.view->emptyResultState()->title(), c.emptyTitle);
        EXPECT_EQ(p.view->emptyResultState()->symbol(), u"checkmark.circle"_s);
        // The model's message takes the place of the page's fixed detail; the next test covers the
        // case without one.
        EXPECT_EQ(p.view->emptyResultState()->detail(), u"The scan completed."_s);
        EXPECT_EQ(p.view->emptyResultState()->actionButton()->text(), u"Scan Again"_s);
        EXPECT_TRUE(p.view->emptyResultIssues()->isHidden());

        // One issue is enough to change the verdict: "nothing found" now holds only for the places
        // that could be read, so the title and the symbol change with it.
        c.publishIssues(*p.model, {storageIssue(u"/data/locked"_s)});
        c.setMessage(*p.model, QString());
        settle();
        EXPECT_EQ(p.view->emptyResultState()->title(), c.emptyPartialTitle);
        EXPECT_EQ(p.view->emptyResultState()->symbol(), u"exclamationmark.triangle"_s);
        EXPECT_FALSE(p.view->emptyResultIssues()->isHidden());
        EXPECT_EQ(p.view->emptyResultIssues()->rowTexts(),
                  QStringList{u"/data/locked: The folder could not be read."_s});
    }
}

TEST(StorageToolPageTest, EmptyResultWithoutMessageUsesTheFixedDetail)
{
    for (const PageCase &c : pageCases()) {
        SCOPED_TRACE(c.name);
        Page p(c);
        c.publishResults(*p.model, 0);
        settle();
        EXPECT_EQ(p.view->emptyResultState()->detail(), c.emptyDetail);
    }
}

TEST(StorageToolPageTest, BothPagesLieOnTheScreensCanvas)
{
    for (const PageCase &c : pageCases()) {
        Page p(c);
        // The same page goes through all themes, so this also shows that a switch reaches the
        // canvas, not just that a new page starts with the right one.
        for (const AppTheme theme : allCases<AppTheme>()) {
            applyTheme(p.view.get(), theme);
            settle();
            const QImage picture = p.view->grab().toImage();
            // A point near the lower left corner, where only canvas is expected. The height is
            // taken from the picture because a scaled screen gives more pixels: at a ratio of 2
            // the page's 820 become 1640.
            EXPECT_EQ(picture.pixelColor(4, picture.height() - 4).rgb(), canvas(theme).rgb())
                << c.name << " " << rawValue(theme).toStdString();
        }
    }
}

TEST(StorageToolPageTest, HeaderPickerListsApprovedFoldersAndSetsTheScope)
{
    PageFixture<LargeFilesView> f;
    settle();
    StorageToolHeader *header = f.view->header();
    EXPECT_TRUE(header->scopePicker()->isHidden());
    EXPECT_EQ(header->scopeLabel()->fullText(), u"No folders checked in setup"_s);

    const QString movies = f.home.approve(*f.model, u"Movies"_s);
    const QString projects = f.home.approve(*f.model, u"Projects/Client Work"_s);
    settle();
    EXPECT_FALSE(header->scopePicker()->isHidden());
    QStringList options;
    for (int i = 0; i < header->scopePicker()->count(); ++i) {
        options.append(header->scopePicker()->itemText(i));
    }
    // Entry 0 stands for all folders and the approved ones follow, so movies is entry 1 and
    // projects is entry 2 in the calls below.
    EXPECT_EQ(options, (QStringList{u"All checked folders"_s, movies, projects}));
    EXPECT_EQ(header->scopeLabel()->fullText(), u"2 folders checked in setup"_s);

    // Sends the signal that a user's choice would send, which by itself does not move the combo
    // box. That currentIndex() is 2 afterwards shows the header setting the picker from the chosen
    // scope.
    header->scopePicker()->activated(2);
    settle();
    EXPECT_EQ(f.model->largeFileFolder(), projects);
    EXPECT_EQ(header->scopePicker()->currentIndex(), 2);
    EXPECT_EQ(header->scopeLabel()->fullText(), projects);
    header->scopePicker()->activated(0);
    EXPECT_EQ(f.model->largeFileFolder(), std::nullopt);

    // The setup button only raises the setup sheet.
    header->setupButton()->click();
    EXPECT_TRUE(f.model->showsWelcome());

    // Withdrawing the chosen folder while the page is open falls back to all.
    header->scopePicker()->activated(1);
    f.model->setFolderAccess(movies, false);
    settle();
    EXPECT_EQ(f.model->largeFileFolder(), std::nullopt);
    // What is left is the entry for all folders and projects. With a single approved folder the
    // label shows its path instead of a count, even though the scope is "all".
    EXPECT_EQ(header->scopePicker()->count(), 2);
    EXPECT_EQ(header->scopePicker()->currentIndex(), 0);
    EXPECT_EQ(header->scopeLabel()->fullText(), projects);
}

TEST(StorageToolPageTest, RemovalBarCountsTheSelectionAndEnablesItsButton)
{
    PageFixture<LargeFilesView> f;
    f.model->setLargeFiles({fileItem(u"/data/a.mov"_s, 300'000'000), fileItem(u"/data/b.mov"_s, 200'000'000)});
    f.model->setLargeFileLastScanDate(scanDate);
    settle();
    StorageRemovalBar *bar = f.view->removalBar();
    EXPECT_EQ(bar->selectionLabel()->text(), QString(u"0 selected \u2022 "_s + fileSize(0)));
    // The check above would still pass if fileSize() worded zero differently; this one pins the
    // words.
    EXPECT_EQ(bar->selectionLabel()->text(), u"0 selected \u2022 Zero KB"_s);
    EXPECT_FALSE(bar->button()->isEnabled());
    EXPECT_EQ(bar->button()->text(), u"Move to Trash\u2026"_s);
    EXPECT_TRUE(bar->messageLabel()->isHidden());
    // The size of both files together, although none is ticked; only the bar counts the selection.
    EXPECT_EQ(f.view->summary()->secondary(), fileSize(500'000'000));

    f.clickCheckbox(1);
    EXPECT_EQ(f.model->selectedLargeFilePaths(), QSet<QString>{u"/data/b.mov"_s});
    EXPECT_EQ(bar->selectionLabel()->text(), QString(u"1 selected \u2022 "_s + fileSize(200'000'000)));
    EXPECT_TRUE(bar->button()->isEnabled());

    f.model->setLargeFileMessage(u"Review paths carefully before selecting files."_s);
    settle();
    EXPECT_FALSE(bar->messageLabel()->isHidden());
    EXPECT_EQ(bar->messageLabel()->text(), u"Review paths carefully before selecting files."_s);

    f.clickCheckbox(1);
    EXPECT_TRUE(f.model->selectedLargeFilePaths().isEmpty());
    EXPECT_FALSE(bar->button()->isEnabled());
}

TEST(StorageToolPageTest, DuplicateCardsWordTheirCopiesAndKeepOneCopy)
{
    PageFixture<DuplicateFilesView> f;
    f.model->setDuplicateGroups({duplicateSet(0, 3, 2'000'000), duplicateSet(1, 2, 5'000'000)});
    f.model->setDuplicateLastScanDate(scanDate);
    settle();
    EXPECT_EQ(f.view->summary()->primary(), u"2 duplicate sets"_s);
    // One copy of each set stays, so two copies of 2,000,000 bytes and one of 5,000,000 can go:
    // 9,000,000 in all.
    EXPECT_EQ(f.view->summary()->secondary(),
              QString(u"Up to "_s + fileSize(2 * 2'000'000 + 5'000'000) + u" reclaimable"_s));
    EXPECT_EQ(f.view->riskNotice()->title(), u"Identical does not mean unnecessary"_s);
    EXPECT_EQ(f.view->removalBar()->button()->text(), u"Move Copies to Trash\u2026"_s);

    // Heading, three copies, heading, two copies.
    StorageFileListModel *model = f.listModel();
    ASSERT_EQ(model->rowCount(), 7);
    EXPECT_EQ(model->index(0).data(StorageFileListModel::CopyCountRole).toInt(), 3);
    EXPECT_EQ(StorageFileListModel::copyCountLine(3), u"3 identical copies"_s);
    EXPECT_EQ(StorageFileListModel::sizeLine(f.model->duplicateGroups()[0]),
              QString(fileSize(2'000'000) + u" each \u2022 "_s + fileSize(4'000'000)
                      + u" reclaimable while keeping one"_s));
    // Every copy but a set's last has a divider below it.
    const int row = StorageFileRow::height();
    const int heading = StorageFileListDelegate::headingHeight();
    // The 1 added is the divider. The second heading, at index 4, also carries the spacing between
    // the sets, so the gap belongs to the later heading and not to the copy before it.
    const QList<int> heights{heading + 1, row + 1, row + 1, row,
                             StorageFileListDelegate::setSpacing + heading + 1, row + 1, row};
    for (int i = 0; i < model->rowCount(); ++i) {
        EXPECT_EQ(StorageFileListDelegate::itemHeight(model->index(i)), heights[i]) << i;
    }
    EXPECT_EQ(f.list()->rowsHeight(), std::accumulate(heights.begin(), heights.end(), 0));
    // QRect::bottom() is the last pixel inside, hence the 1. visualRect() counts from the
    // viewport's top, so the comparison holds only while the list is not scrolled.
    EXPECT_EQ(f.list()->visualRect(model->index(6)).bottom() + 1, f.list()->rowsTop() + f.list()->rowsHeight());

    f.clickCheckbox(1);
    f.clickCheckbox(2);
    EXPECT_EQ(f.model->selectedDuplicatePaths().size(), 2);
    // The last unticked copy springs back and the bar says why.
    f.clickCheckbox(3);
    EXPECT_EQ(model->index(3).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(f.model->selectedDuplicatePaths().size(), 2);
    EXPECT_EQ(f.view->removalBar()->messageLabel()->text(),
              u"Keep at least one copy in every duplicate set. Unselect another copy before choosing this one."_s);
    // Still two copies of 2,000,000 bytes; the refused tick adds nothing.
    EXPECT_EQ(f.view->selectionText(), QString(u"2 selected \u2022 "_s + fileSize(4'000'000)));

    f.clickCheckbox(1);
    EXPECT_EQ(model->index(1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // A click that is accepted replaces the refusal with the general advice, so the old reason
    // does not linger.
    EXPECT_EQ(f.view->removalBar()->messageLabel()->text(),
              u"Select only copies you recognize. Check that a copy you keep still exists; scan again if anything changed."_s);
}

TEST(StorageToolPageTest, RevealShowsExactlyThatFileEvenWhenItHasGone)
{
    PageFixture<LargeFilesView> f;
    // The accents and the long dash would reveal a path altered on its way to the workspace.
    const QString gone = f.home.folder(u"Movies/\u00E9t\u00E9 \u2014 vanished.mkv"_s);
    f.model->setLargeFiles({fileItem(gone, 300'000'000, std::nullopt)});
    f.model->setLargeFileLastScanDate(scanDate);
    f.view->show();
    settle();
    // Renders the page once, so the row has been painted before the click although its file is
    // missing.
    f.view->grab();
    f.clickReveal(0);
    ASSERT_EQ(f.home.fixture.workspace.revealed.size(), 1);
    EXPECT_EQ(f.home.fixture.workspace.revealed.first(), QStringList{gone});
    // The Reveal button lies inside the row, so its click must not count as a tick.
    EXPECT_TRUE(f.model->selectedLargeFilePaths().isEmpty());
    EXPECT_EQ(f.model->largeFileMessage(), std::nullopt);
    // A file of no known type still gets the kit's document symbol.
    EXPECT_FALSE(StorageFileRow::fileIcon(gone, f.view.get()).isNull());
    EXPECT_FALSE(StorageFileRow::fileIcon(u"/nowhere/no-extension"_s, f.view.get()).isNull());
}

TEST(StorageToolPageTest, AFileRowsHoverHelpIsItsWholePath)
{
    PageFixture<DuplicateFilesView> f;
    // Deep enough that the row shortens the folder in the middle.
    const QString deep = u"/data/"_s + QStringList(20, u"a folder with a long name"_s).join(u'/')
                         + u"/<b>copy</b>.bin"_s;
    DuplicateFileGroup set{u"2000000:0"_s, {fileItem(deep, 2'000'000), fileItem(u"/data/b.bin"_s, 2'000'000)}};
    f.model->setDuplicateGroups({set});
    f.model->setDuplicateLastScanDate(scanDate);
    f.view->show();
    settle();
    const QModelIndex copy = f.listModel()->index(1);
    // The model hands out the plain path; how it is displayed is checked further down.
    EXPECT_EQ(copy.data(Qt::ToolTipRole).toString(), deep);
    EXPECT_FALSE(f.listModel()->index(0).data(Qt::ToolTipRole).isValid()) << "a set's heading has none";

    // Resting the pointer on the row shows it, as text.
    const QPoint over = f.list()->visualRect(copy).center();
    // Sent straight to the viewport, where an item view handles tooltips, so the test need not
    // wait for a pointer to rest there.
    QHelpEvent help(QEvent::ToolTip, over, f.list()->viewport()->mapToGlobal(over));
    QApplication::sendEvent(f.list()->viewport(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    // Reads the tip as rich text and turns it back into plain text. Had the path gone in
    // unescaped, the b tags in the file name would be taken as markup and be missing here.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), deep);
    // The tooltip belongs to the whole application, so it is taken down before the next test.
    QToolTip::hideText();
}

TEST(StorageToolPageTest, ListModelPassesTheTester)
{
    PageFixture<DuplicateFilesView> f;
    // Attached before the first change, so it sees the model's signals from the start. In Fatal
    // mode an inconsistency ends the program, which is why the test needs no expectations of its
    // own.
    QAbstractItemModelTester tester(f.listModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The rows go from none to four, then one tick changes, then all rows go, which covers
    // filling, a change in place and clearing.
    f.model->setDuplicateGroups({duplicateSet(0, 3, 2'000'000)});
    f.model->setSelectedDuplicatePaths({u"/data/set0/copy-0.bin"_s});
    f.model->setDuplicateGroups({});
    SUCCEED();
}
