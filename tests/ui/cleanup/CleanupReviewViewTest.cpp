/*
 * Tests the cleanup view as a whole: which body it shows, which controls are available, and how
 * the review sheet, the banners and the filter field stay in step with the state object. Most
 * tests put the model into a state, call settle() and read the widgets; others press buttons or
 * type and read the model. The cancellation test replaces the fixture's model with one whose
 * folder listing blocks, so that a scan is still running when it is cancelled.
 */
#include "ui/cleanup/CleanupReviewFixtures.h"
#include "ui/support/VisibleLabel.h"

#include "core/Formatting.h"
#include "ui/kit/ContentUnavailableView.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/cleanup/PermissionBanner.h"
#include "ui/review/RemovalRiskNotice.h"
#include "ui/cleanup/StatusBanner.h"

#include "ui/kit/BusySpinner.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

using namespace Qt::StringLiterals;
using cleanupreview::ReviewFixture;
using cleanupreview::finding;
using cleanupreview::settle;
using Body = CleanupReviewView::Body;

namespace {

const QString defaultMessage = u"The first scan checks a conservative set of caches, old reports, logs, "
                               u"and installers. It does not change any files."_s;

// The message is the same for both kinds, so banners differ only by location and permission flag.
// Each call makes a new ID, which keeps issues for the same location distinct.
ScanIssue cleanupIssue(const QString &location, bool requiresPermission)
{
    return ScanIssue{QUuid::createUuid(), location, u"Could not be read."_s, requiresPermission};
}

template <typename T>
QList<T *> visibleChildren(const QWidget &root)
{
    // These widgets have no meta-object of their own, so findChildren<T>
    // would match every widget.
    QList<T *> shown;
    for (QWidget *child : root.findChildren<QWidget *>()) {
        // isVisibleTo(&root) asks whether the child would show if root did, so the tests need not
        // put the view on screen.
        if (auto *typed = dynamic_cast<T *>(child); typed != nullptr && child->isVisibleTo(&root)) {
            shown.append(typed);
        }
    }
    return shown;
}

} // namespace

TEST(CleanupReviewViewTest, ChoosesTheBodyInItsOrder)
{
    // The rows spell out the precedence. A running scan wins even over old findings; findings come
    // next, also while cleaning. Only without findings does the scan date decide between
    // completedEmpty and neverScanned, and an interruption changes the wording but not the body.
    const struct {
        const char *name;
        AppActivity activity;
        bool findings;
        bool scanned;
        std::optional<QString> interruption;
        QList<ScanIssue> issues;
        Body body;
    } cases[] = {
        {"scanning", AppActivity::scanning, false, false, std::nullopt, {}, Body::scanProgress},
        {"scanning over old results", AppActivity::scanning, true, true, std::nullopt, {}, Body::scanProgress},
        {"idle with findings", AppActivity::idle, true, true, std::nullopt, {}, Body::review},
        {"cleaning", AppActivity::cleaning, true, true, std::nullopt, {}, Body::review},
        {"never scanned", AppActivity::idle, false, false, std::nullopt, {}, Body::neverScanned},
        {"interrupted", AppActivity::idle, false, false, u"Scan cancelled."_s, {}, Body::neverScanned},
        {"completed empty", AppActivity::idle, false, true, std::nullopt, {}, Body::completedEmpty},
        {"completed partial", AppActivity::idle, false, true, std::nullopt,
         {cleanupIssue(u"Downloads"_s, true), cleanupIssue(u"Application logs"_s, false)}, Body::completedEmpty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so no date, issue or interruption carries over from the
        // one before.
        ReviewFixture f;
        if (c.findings) {
            f.model->setFindings({finding(CleanupCategory::applicationLogs, u"a.log"_s, 1000)});
        }
        if (c.scanned) {
            f.model->setLastScanDate(Date::fromSecondsSinceReferenceDate(800'000'000));
        }
        f.model->setCleanupScanInterruption(c.interruption);
        f.model->setIssues(c.issues);
        f.model->setActivity(c.activity);
        // Set in every case, also in those that are not scanning, so old progress must not
        // influence the choice of the body.
        f.model->setProgress({0.25, u"Reviewing old application logs"_s});
        settle();

        EXPECT_EQ(f.view->body(), c.body);
        // The filter field depends on findings alone: it stays even while a new scan covers the
        // old results.
        EXPECT_EQ(f.view->filterField()->isVisibleTo(f.view.get()), c.findings);
        // The date is dereferenced only on the branch where the case has set one; otherwise the
        // optional would be empty.
        EXPECT_EQ(f.view->subtitleLabel()->text(),
                  c.scanned ? QString(u"Scanned "_s + compactDateTime(*f.model->lastScanDate()))
                            : u"No scan has been run"_s);
        switch (c.body) {
        case Body::scanProgress:
            EXPECT_TRUE(hasVisibleLabel(*f.view, u"Reviewing old application logs"_s));
            EXPECT_TRUE(hasVisibleLabel(*f.view, u"Orvelo is reading file metadata only. Nothing is being removed."_s));
            break;
        case Body::neverScanned:
            EXPECT_TRUE(hasVisibleLabel(*f.view, c.interruption ? u"Scan interrupted"_s : u"See what can be reviewed"_s));
            // An interruption's own text replaces the default message, for example "Scan
            // cancelled."
            EXPECT_TRUE(hasVisibleLabel(*f.view, c.interruption.value_or(defaultMessage)));
            EXPECT_EQ(f.view->startScanButton()->text(), u"Start Read-Only Scan"_s);
            break;
        case Body::completedEmpty: {
            const ContentUnavailableView *placeholder = f.view->completedPlaceholder();
            EXPECT_EQ(placeholder->title(), c.issues.isEmpty() ? u"No cleanup candidates to review"_s
                                                               : u"No candidates in readable locations"_s);
            EXPECT_EQ(placeholder->symbol(), c.issues.isEmpty() ? u"checkmark.circle"_s
                                                                : u"exclamationmark.triangle"_s);
            EXPECT_EQ(placeholder->description(),
                      c.issues.isEmpty() ? u"There are no files to review from this scan."_s
                                         : u"The scan finished with partial results. Review the skipped locations above."_s);
            // One banner for each issue: none after a complete scan and two in the partial case.
            EXPECT_EQ(visibleChildren<PermissionBanner>(*f.view).size(), c.issues.size());
            break;
        }
        case Body::review:
            EXPECT_TRUE(f.view->findingList()->isVisibleTo(f.view.get()));
            break;
        }
    }
}

TEST(CleanupReviewViewTest, ControlsFollowSelectionAndActivity)
{
    const QList<CleanupFinding> findings{finding(CleanupCategory::applicationLogs, u"a.log"_s, 1500),
                                         finding(CleanupCategory::applicationLogs, u"b.log"_s, 2500)};
    // Runs all six combinations of activity and selection, each on its own fixture.
    for (const AppActivity activity : {AppActivity::idle, AppActivity::scanning, AppActivity::cleaning}) {
        for (const bool selected : {false, true}) {
            ReviewFixture f;
            f.setFindings(findings, selected ? QList<int>{0, 1} : QList<int>{});
            f.model->setActivity(activity);
            settle();
            SCOPED_TRACE(testing::Message() << "activity " << int(activity) << " selected " << selected);
            const bool idle = activity == AppActivity::idle;
            const bool scanning = activity == AppActivity::scanning;
            const bool cleaning = activity == AppActivity::cleaning;
            EXPECT_EQ(f.view->moveToTrashButton()->isEnabled(), selected && idle);
            // Clearing the selection stays possible during a scan, whereas moving to the Trash
            // needs an idle state.
            EXPECT_EQ(f.view->clearSelectionAction()->isEnabled(), selected && !cleaning);
            EXPECT_EQ(f.view->selectRecommendedAction()->isEnabled(), !cleaning);
            EXPECT_EQ(f.view->cancelButton()->isVisibleTo(f.view.get()), scanning);
            // The two buttons take turns: Scan Again gives way to Cancel during a scan, but while
            // cleaning it stays visible and is disabled.
            EXPECT_EQ(f.view->scanAgainButton()->isVisibleTo(f.view.get()), !scanning);
            EXPECT_EQ(f.view->scanAgainButton()->isEnabled(), idle);
            EXPECT_EQ(f.view->showsCleaningSpinner(), cleaning);
            // Looked up by object name. If it is missing, the failure is recorded and the
            // remaining checks of the combination still run.
            if (const auto *spinner = f.view->findChild<BusySpinner *>(u"cleaningSpinner"_s)) {
                // The spinner should turn only while the view is on screen, so the expectation
                // reads isVisible() instead of assuming either state.
                EXPECT_EQ(spinner->isSpinning(), cleaning && f.view->isVisible());
            } else {
                ADD_FAILURE() << "no spinner";
            }
            EXPECT_EQ(f.view->moveToTrashButton()->text(), cleaning ? QString() : u"Move to Trash\u2026"_s);
            EXPECT_EQ(f.view->selectionSymbol(), selected ? u"checkmark.circle.fill"_s : u"circle"_s);
            // Both findings add up to 1500 + 2500 bytes, shown as 4 KB; an empty selection reads
            // "Zero KB", not "0 KB".
            EXPECT_EQ(f.view->selectionSummary(), selected ? u"2 selected \u2022 4 KB"_s : u"0 selected \u2022 Zero KB"_s);
        }
    }
}

TEST(CleanupReviewViewTest, ButtonsAndMenuCallTheStateObject)
{
    ReviewFixture f;
    f.setFindings({finding(CleanupCategory::applicationLogs, u"a.log"_s, 1000),
                   finding(CleanupCategory::downloadedInstallers, u"b.dmg"_s, 2000, FindingRecommendation::review)},
                  {1});
    // The installer at index 1 was selected and is marked for review. The action must replace the
    // selection, not add to it, so only a.log remains.
    f.view->selectRecommendedAction()->trigger();
    EXPECT_EQ(f.model->selectedFindingIDs(), QSet<QUuid>{f.model->findings()[0].id});
    f.view->clearSelectionAction()->trigger();
    EXPECT_TRUE(f.model->selectedFindingIDs().isEmpty());
    // Selects a.log again and lets the view catch up, because the Trash button is disabled without
    // a selection and click() does nothing on a disabled button.
    f.view->selectRecommendedAction()->trigger();
    settle();

    f.view->moveToTrashButton()->click();
    // The flag is set within the click, but the sheet is looked for only after settle().
    EXPECT_TRUE(f.model->showsCleanupConfirmation());
    settle();
    ASSERT_NE(f.view->reviewSheet(), nullptr);
    EXPECT_EQ(f.view->reviewSheet()->kind(), RemovalReviewKind::cleanup);
    EXPECT_EQ(f.view->reviewSheet()->items(), f.model->cleanupRemovalReviewItems());
    EXPECT_TRUE(f.view->reviewSheet()->keptItems().isEmpty());

    // The rows follow the selection while the sheet is open.
    f.model->selectRecommended();
    // selectRecommended() leaves just a.log; adding the installer makes the two rows expected in
    // the open sheet.
    f.model->setSelected(f.model->findings()[1], true);
    settle();
    EXPECT_EQ(f.view->reviewSheet()->items().size(), 2);

    // Closing the sheet clears the flag; clearing the flag closes the sheet.
    f.view->reviewSheet()->reject();
    // Rejecting clears the flag at once, while the sheet is gone only after settle(). The pointer
    // is therefore fetched anew each time and not kept.
    EXPECT_FALSE(f.model->showsCleanupConfirmation());
    settle();
    EXPECT_EQ(f.view->reviewSheet(), nullptr);
    f.model->setShowsCleanupConfirmation(true);
    settle();
    ASSERT_NE(f.view->reviewSheet(), nullptr);
    f.model->setShowsCleanupConfirmation(false);
    settle();
    EXPECT_EQ(f.view->reviewSheet(), nullptr);
    // Opening and closing the sheet, by either route, must not start a removal.
    EXPECT_EQ(f.model->activity(), AppActivity::idle);
}

TEST(CleanupReviewViewTest, CancelWhileScanningLeavesTheInterruptedState)
{
    ReviewFixture f;
    // Holds the scan back until the test lets it go. It is atomic so that the listing may read it
    // on another thread, and the listing captures it by reference, so the scan has to end before
    // this function returns.
    std::atomic<bool> release = false;
    AppEnvironment environment = f.app.environment();
    // Copied before the member is replaced, so the wrapper calls the earlier listing and not
    // itself.
    const ListDirectoryFunction real = environment.scanService.listDirectory;
    environment.scanService.listDirectory = [&release, real](const QString &folder) {
        while (!release) {
            QThread::msleep(5);
        }
        return real(folder);
    };
    // The view is built on a reference to the model, so it has to go before the model is replaced.
    // The new pair is then created in the opposite order.
    f.view.reset();
    f.model = std::make_unique<AppViewModel>(environment);
    f.view = std::make_unique<CleanupReviewView>(*f.model);

    f.view->startScanButton()->click();
    settle();
    EXPECT_EQ(f.view->body(), Body::scanProgress);
    // Cancelled before the listing is released. The other way round, the scan could finish first
    // and leave a completed state.
    f.view->cancelButton()->click();
    release = true;
    // Waits up to 20 seconds with the event loop running, since the scan ends only after the
    // blocked listing returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model->activity() == AppActivity::idle; }, 20'000));
    settle();
    EXPECT_EQ(f.view->body(), Body::neverScanned);
    EXPECT_TRUE(hasVisibleLabel(*f.view, u"Scan interrupted"_s));
    EXPECT_TRUE(hasVisibleLabel(*f.view, u"Scan cancelled. Start a new scan when you\u2019re ready."_s));
    // A cancelled scan records no date, so the subtitle reads as if none had been run.
    EXPECT_EQ(f.view->subtitleLabel()->text(), u"No scan has been run"_s);
}

TEST(CleanupReviewViewTest, FilterKeepsBannersAndShowsNoResultsWhenNothingMatches)
{
    ReviewFixture f;
    f.setFindings({finding(CleanupCategory::applicationLogs, u"a.log"_s, 1000),
                   finding(CleanupCategory::diagnosticReports, u"b.crash"_s, 2000)});
    // The message and the issue are set before any filtering, so the checks below can show that
    // their banners outlast an empty result.
    f.model->setStatusMessage(u"Path copied."_s);
    f.model->setIssues({cleanupIssue(u"Downloads"_s, true)});
    settle();

    // Typed as single keys: the model has the text as soon as they are sent, while the rows are
    // read only after settle().
    QTest::keyClicks(f.view->filterField(), u"crash"_s);
    EXPECT_EQ(f.model->searchText(), u"crash"_s);
    settle();
    // The one category left, and its one finding.
    EXPECT_EQ(f.listModel()->rowCount(), 2);
    EXPECT_FALSE(f.view->noResultsPlaceholder()->isVisibleTo(f.view.get()));

    f.view->filterField()->setText(u"nothing like it"_s);
    settle();
    EXPECT_TRUE(f.view->noResultsPlaceholder()->isVisibleTo(f.view.get()));
    EXPECT_EQ(f.view->noResultsPlaceholder()->title(), u"No Results for \u201Cnothing like it\u201D"_s);
    EXPECT_EQ(f.listModel()->rowCount(), 0);
    // Asserts the size because first() on the next line needs an element.
    ASSERT_EQ(visibleChildren<StatusBanner>(*f.view).size(), 1);
    EXPECT_EQ(visibleChildren<StatusBanner>(*f.view).first()->message(), u"Path copied."_s);
    EXPECT_EQ(visibleChildren<PermissionBanner>(*f.view).size(), 1);
    const auto notices = visibleChildren<RemovalRiskNotice>(*f.view);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first()->title(), u"Review recommendations before removal"_s);

    // The field follows the state object too.
    f.model->setSearchText(QString());
    settle();
    EXPECT_TRUE(f.view->filterField()->text().isEmpty());
    // Both categories are back: two section rows and two findings.
    EXPECT_EQ(f.listModel()->rowCount(), 4);
}

TEST(CleanupReviewViewTest, PermissionBannersShowTheirKind)
{
    ReviewFixture f;
    f.setFindings({finding(CleanupCategory::applicationLogs, u"a.log"_s, 1000)});
    // One issue needs permission and one does not; the banners are expected in the same order.
    f.model->setIssues({cleanupIssue(u"Downloads"_s, true), cleanupIssue(u"Application logs"_s, false)});
    settle();
    const auto banners = visibleChildren<PermissionBanner>(*f.view);
    ASSERT_EQ(banners.size(), 2);
    EXPECT_EQ(banners[0]->symbol(), u"lock.trianglebadge.exclamationmark"_s);
    EXPECT_EQ(banners[1]->symbol(), u"exclamationmark.triangle"_s);
    // A refused folder keeps its message, but no button leads to privacy
    // settings this desktop does not have.
    QStringList texts;
    for (const QLabel *label : banners[0]->findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    // Compares all labels of the banner, so an additional hint would fail here. The second issue
    // is made only for its message, which does not depend on the arguments.
    EXPECT_EQ(texts, QStringList({u"Downloads"_s, cleanupIssue(u"Downloads"_s, true).message}));
    // Searches for the base class, so a tool button or a check box would be found as well as a
    // push button.
    EXPECT_TRUE(banners[0]->findChildren<QAbstractButton *>().isEmpty());
}
