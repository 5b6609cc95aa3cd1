/*
 * Exercises the uninstaller screen as a whole: how its width is shared out, when it scans, which
 * content it shows, and how search and clicks reach the list. Some tests put bundles in a
 * temporary home and let a real scan run, while others fill the model directly and mark the scan
 * as done before opening the screen. Model changes need the event loop to settle before the
 * widgets are read, and real scans must be waited for as well. The last test needs no screen,
 * because it calls static functions for row text and geometry.
 */
#include "ui/uninstaller/UninstallerScreenFixture.h"

#include "ui/uninstaller/ApplicationListModel.h"
#include "ui/uninstaller/ApplicationListRow.h"
#include "ui/kit/ContentUnavailableView.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;
using uninstallerscreen::application;
using uninstallerscreen::ScreenFixture;
using uninstallerscreen::settle;

namespace {

// The count is a running total for the fixture's life, so a test compares it with the number of
// scans so far and not with those since the last check.
int scanStarts(const testsupport::AppFixture &app)
{
    return int(app.eventLines().count(u"appScan started"_s));
}

// Numbers in the names are padded to two digits, App 00 to App 39 for a count of 40, while the
// identifiers are not. The search test depends on this padding.
QList<InstalledApplication> manyApplications(int count)
{
    QList<InstalledApplication> applications;
    for (int i = 0; i < count; ++i) {
        const QString name = u"App %1"_s.arg(i, 2, 10, QLatin1Char('0'));
        applications.append(application(name, u"com.example.app%1"_s.arg(i)));
    }
    return applications;
}

} // namespace

TEST(UninstallerViewTest, WidthRuleSizesTheListAndGivesTheInspectorTheRest)
{
    struct Case {
        int width;
        int list;
        int inspector;
    };
    // The list widths fit 36% of the total, held between 300 and 380: 850 gives 306, 700 would
    // give 252 and is raised, 1200 would give 432 and is lowered. The inspector gets the rest less
    // one pixel, 850 - 306 - 1 = 543, and never goes below 0, as at 250.
    const Case cases[] = {{700, 300, 399}, {1000, 360, 639}, {1200, 380, 819}, {850, 306, 543},
                          {301, 300, 0},   {250, 300, 0},    {0, 300, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(UninstallerView::listWidth(c.width), c.list);
        EXPECT_EQ(UninstallerView::inspectorWidth(c.width), c.inspector);
    }

    ScreenFixture f;
    f.listed({application(u"Atlas"_s, u"com.example.atlas"_s)});
    f.open(1000);
    ASSERT_EQ(f.view->content(), UninstallerView::Content::split);
    // The screen fits beside the sidebar at the window's minimum width.
    EXPECT_LE(f.view->minimumSizeHint().width(), 960 - 236 - 1);
    for (const Case &c : {cases[0], cases[1], cases[2]}) {
        SCOPED_TRACE(c.width);
        f.view->resize(c.width, 700);
        settle();
        ASSERT_EQ(f.view->splitArea()->width(), c.width);
        EXPECT_EQ(f.list().width(), c.list);
        // The inspector starts one pixel after the list ends. At 700 it starts at 301 and its 399
        // pixels reach the right edge.
        EXPECT_EQ(f.inspector().geometry(), QRect(c.list + 1, 0, c.inspector, f.view->splitArea()->height()));
    }
}

TEST(UninstallerViewTest, FirstVisitScansOnceAndComingBackDoesNot)
{
    ScreenFixture f;
    // These are bundles on disk, since this test lets the real scan find them.
    uninstallertest::makeBundle(f.applications() + u"/Atlas.app"_s,
                                uninstallertest::infoFor(u"com.example.atlas"_s, u"Atlas"_s));
    uninstallertest::makeBundle(f.applications() + u"/Harbor.app"_s,
                                uninstallertest::infoFor(u"com.example.harbor"_s, u"Harbor"_s));

    // Built but never on screen: nothing scans, and the empty state asks for a scan.
    f.build();
    settle();
    EXPECT_EQ(scanStarts(f.app), 0);
    EXPECT_EQ(f.view->content(), UninstallerView::Content::empty);
    EXPECT_EQ(f.view->emptyState()->title(), u"Scan for installed apps"_s);
    EXPECT_EQ(f.view->emptyState()->description(), u"Choose Scan Apps to find applications you can inspect."_s);
    EXPECT_EQ(f.view->scanButton()->text(), u"Scan Apps"_s);

    // What the screen shows the moment the scan starts (it may end within
    // the same turn of the event loop).
    std::optional<std::tuple<UninstallerView::Content, QString, bool>> whileScanning;
    // Qt runs direct slots in the order they were connected, so this one comes after any that the
    // view connected while it was being built. The view is also the context object, so the handler
    // is dropped with it when the view is reset below and never reads a view that is gone.
    QObject::connect(f.model.get(), &AppViewModel::changed, f.view.get(), [&](AppViewModel::Member member) {
        if (member == AppViewModel::Member::isScanningApplications && f.model->isScanningApplications()) {
            whileScanning = {f.view->content(), f.view->scanButton()->text(), f.view->scanButton()->isEnabled()};
        }
    });
    f.view->show();
    settle();
    ASSERT_TRUE(whileScanning.has_value());
    EXPECT_EQ(std::get<0>(*whileScanning), UninstallerView::Content::progress);
    EXPECT_EQ(std::get<1>(*whileScanning), u"Scanning\u2026"_s);
    EXPECT_FALSE(std::get<2>(*whileScanning));

    ASSERT_TRUE(f.waitUntilIdle());
    settle();
    EXPECT_EQ(f.view->content(), UninstallerView::Content::split);
    EXPECT_EQ(f.view->scanButton()->text(), u"Rescan"_s);
    EXPECT_TRUE(f.view->scanButton()->isEnabled());
    EXPECT_EQ(f.rows().rowCount(), 2);
    EXPECT_EQ(scanStarts(f.app), 1);

    // Leaving and coming back shows the list as it is.
    f.view.reset();
    f.open();
    settle();
    EXPECT_FALSE(f.model->isScanningApplications());
    EXPECT_EQ(scanStarts(f.app), 1);
    EXPECT_EQ(f.rows().rowCount(), 2);

    // The header's button scans again.
    f.view->scanButton()->click();
    // Read without settling, so the click itself must have set the flag.
    EXPECT_TRUE(f.model->isScanningApplications());
    ASSERT_TRUE(f.waitUntilIdle());
    EXPECT_EQ(scanStarts(f.app), 2);
}

TEST(UninstallerViewTest, AScanThatFindsNothingShowsTheEmptyState)
{
    ScreenFixture f;
    f.open();
    // The temporary home holds no bundles here, so the scan started by opening ends with an empty
    // list. The title then differs from the one shown before a first scan.
    ASSERT_TRUE(f.waitUntilIdle());
    settle();
    EXPECT_EQ(f.view->content(), UninstallerView::Content::empty);
    EXPECT_EQ(f.view->emptyState()->title(), u"No third-party apps found"_s);
    EXPECT_EQ(f.view->emptyState()->description(),
              u"Orvelo searched Applications and your personal Applications folder."_s);
    EXPECT_EQ(f.view->emptyState()->symbol(), u"app.badge.checkmark"_s);
}

TEST(UninstallerViewTest, SearchFiltersTheListAndSendsItBackToItsTop)
{
    ScreenFixture f;
    QList<InstalledApplication> applications = manyApplications(40);
    applications.append(application(u"Editor"_s, u"com.example.editor"_s));
    f.listed(applications);
    f.open(1004);
    // Watches the model from here to the end of the test and aborts on inconsistent row signals,
    // so each filter change below is checked for that too. Declared after the fixture, it is
    // destroyed before the model it watches.
    QAbstractItemModelTester tester(&f.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(f.rows().rowCount(), 41);
    f.model->setSelectedApplication(applications.last());

    QScrollBar *scroll = f.list().verticalScrollBar();
    // Returns false when the list is too short to scroll. Without that check, finding the bar at 0
    // after a search would prove nothing.
    const auto scrolledDown = [&] {
        scroll->setValue(scroll->maximum());
        return scroll->value() > 0;
    };
    ASSERT_TRUE(scrolledDown());
    QTest::keyClicks(f.view->searchField(), u"  "_s);
    settle();
    // Blanks are stored as typed but filter nothing out, and the list still goes back to its top.
    EXPECT_EQ(f.model->applicationSearch(), u"  "_s);
    EXPECT_EQ(f.rows().rowCount(), 41);
    EXPECT_EQ(scroll->value(), 0);

    ASSERT_TRUE(scrolledDown());
    f.view->searchField()->setText(u"app 1"_s);
    settle();
    // The matches are App 10 to App 19. The padding keeps App 01 out; an unpadded "App 1" would
    // make it 11.
    EXPECT_EQ(f.rows().rowCount(), 10);
    EXPECT_EQ(scroll->value(), 0);

    // Nothing matches: an empty list, while the inspector keeps its application.
    f.view->searchField()->setText(u"zzz"_s);
    settle();
    EXPECT_EQ(f.rows().rowCount(), 0);
    EXPECT_EQ(f.view->content(), UninstallerView::Content::split);
    EXPECT_FALSE(f.inspector().showsPlaceholder());
    // Editor was selected before the search and doesn't match "zzz", so the selection outlives the
    // filter.
    EXPECT_EQ(f.inspector().nameLabel()->text(), u"Editor"_s);

    f.view->searchField()->clear();
    settle();
    EXPECT_EQ(f.rows().rowCount(), 41);
    EXPECT_EQ(scroll->value(), 0);
}

TEST(UninstallerViewTest, RowsIgnoreClicksWhileAnAnalysisRuns)
{
    ScreenFixture f;
    const InstalledApplication atlas = application(u"Atlas"_s, u"com.example.atlas"_s);
    const InstalledApplication harbor = application(u"Harbor"_s, u"com.example.harbor"_s);
    f.listed({atlas, harbor});
    f.open();

    // Sets the flag by hand, with no analysis behind it, so the test decides when it ends.
    f.model->setIsAnalyzingApplication(true);
    settle();
    EXPECT_FALSE(f.rows().flags(f.rows().index(1)).testFlag(Qt::ItemIsEnabled));
    f.clickRow(1);
    EXPECT_FALSE(f.model->selectedApplication().has_value());

    f.model->setIsAnalyzingApplication(false);
    settle();
    // The same click as before now lands, which shows that the flag had blocked it and not a wrong
    // position.
    f.clickRow(1);
    ASSERT_TRUE(f.model->selectedApplication().has_value());
    EXPECT_EQ(f.model->selectedApplication()->url, harbor.url);
    EXPECT_TRUE(f.rows().index(1).data(ApplicationListModel::SelectedRole).toBool());
    EXPECT_FALSE(f.rows().index(0).data(ApplicationListModel::SelectedRole).toBool());
    // Waits out any analysis that the accepted click may have set going.
    ASSERT_TRUE(f.waitUntilIdle());
}

TEST(UninstallerViewTest, ScanningOrUninstallingKeepsTheListAndDisablesTheScanButton)
{
    ScreenFixture f;
    const InstalledApplication atlas = application(u"Atlas"_s, u"com.example.atlas"_s);
    f.listed({atlas});
    f.open();
    f.inspected(atlas, UninstallAnalysis{});
    // Taken first as a baseline, so that the button being disabled further down can be put down to
    // the scan flag.
    EXPECT_TRUE(f.inspector().moveToTrashButton()->isEnabled());

    // An uninstall holds the scan flag.
    f.model->setIsScanningApplications(true);
    settle();
    // With applications already listed, the flag doesn't bring up the progress content that a
    // first scan shows.
    EXPECT_EQ(f.view->content(), UninstallerView::Content::split);
    EXPECT_EQ(f.view->scanButton()->text(), u"Scanning\u2026"_s);
    EXPECT_FALSE(f.view->scanButton()->isEnabled());
    EXPECT_FALSE(f.inspector().moveToTrashButton()->isEnabled());
    f.model->setIsScanningApplications(false);
}

TEST(UninstallerViewTest, RowsShowTheVersionOrTheIdentifierAndTheLockHelp)
{
    const InstalledApplication versioned = application(u"Atlas"_s, u"com.example.atlas"_s, u"2.4"_s);
    const InstalledApplication bare = application(u"Harbor"_s, u"com.example.harbor"_s, std::nullopt);
    EXPECT_EQ(ApplicationListModel::secondLine(versioned), u"Version 2.4"_s);
    EXPECT_EQ(ApplicationListModel::secondLine(bare), u"com.example.harbor"_s);
    EXPECT_EQ(ApplicationListModel::lockHelp(), u"This app\u2019s parent folder is not writable"_s);

    // The lock sits at the row's trailing edge, clear of the texts.
    const QRect row(12, 12, 300, ApplicationListRow::height());
    const QRect lock = ApplicationListRow::lockRect(row);
    EXPECT_TRUE(row.contains(lock));
    EXPECT_GT(lock.left(), ApplicationListRow::iconRect(row).right() + 100);
}
