/*
 * Drives the overview screen through a whole Shell and reads back what its buttons, cards and
 * storage ring show. Tests change the state through the shell's view model, by publishing scan
 * results, setting the activity or setting a storage snapshot, and the existing screen has to
 * follow. Clicks run the other way, from a button to the view model's destination. The last test
 * also sends a volume reading through ScanService before it reaches the card, so the block
 * arithmetic is checked together with the text.
 */
#include "core/ScanService.h"
#include "ui/support/ShellFixture.h"
#include "ui/overview/DashboardView.h"
#include "ui/kit/MetricCard.h"
#include "ui/shell/RootView.h"
#include "ui/overview/StorageCard.h"
#include "ui/overview/StorageRing.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

// Asks the window for its current screen on each call and gives null when that is another kind of
// screen. Call it again after a change of destination instead of keeping the pointer.
DashboardView *dashboardOf(const Shell &shell)
{
    return dynamic_cast<DashboardView *>(shell.app->mainWindow().currentScreen());
}

// Each finding gets an id of its own, while name and path are the same for all; size and
// recommendation are what the cards' totals are checked with.
CleanupFinding finding(qint64 size, FindingRecommendation recommendation)
{
    CleanupFinding f;
    f.id = QUuid::createUuid();
    f.displayName = u"item"_s;
    f.url = u"/home/u/Library/Logs/item.log"_s;
    f.size = size;
    f.recommendation = recommendation;
    return f;
}

} // namespace

TEST(DashboardViewTest, TextsAndEnabledStatesFollowTheState)
{
    // One state and the texts it must lead to. An absent scan and an empty one differ: the first
    // asks for a scan, the second reports 0 reviewed items with a date.
    struct Case {
        const char *name;
        AppActivity activity;
        std::optional<QList<CleanupFinding>> scanned; // absent: never scanned
        QString scanLabel;
        bool scanEnabled;
        QString found;
        QString foundDetail;
        QString recommended;
        QString lastScan;
        QString lastScanDetail;
    };
    const QString never = u"Run a scan for real results"_s;
    // 1,500,000 bytes read as 1.5 MB, so sizes are counted in powers of ten. Being recommended,
    // the finding counts in both cards; in the larger sample the recommended part, 7.33 GB, is
    // smaller than the 10.91 GB found.
    const QList<CleanupFinding> one{finding(1'500'000, FindingRecommendation::recommended)};
    const QList<CleanupFinding> many = shellfixture::sampleFindings(u"/home/u"_s);
    const Case cases[] = {
        {"never scanned", AppActivity::idle, std::nullopt, u"Scan for Cleanup"_s, true,
         u"Zero KB"_s, never, u"Zero KB"_s, u"Not yet"_s, u"No sample results shown"_s},
        {"nothing found", AppActivity::idle, QList<CleanupFinding>{}, u"Scan for Cleanup"_s, true,
         u"Zero KB"_s, u"Across 0 reviewed items"_s, u"Zero KB"_s, u"Dec 16, 2026"_s, u"2:25 PM"_s},
        {"one finding", AppActivity::idle, one, u"Scan for Cleanup"_s, true, u"1.5 MB"_s,
         u"Across 1 reviewed items"_s, u"1.5 MB"_s, u"Dec 16, 2026"_s, u"2:25 PM"_s},
        {"many findings", AppActivity::idle, many, u"Scan for Cleanup"_s, true, u"10.91 GB"_s,
         u"Across 5 reviewed items"_s, u"7.33 GB"_s, u"Dec 16, 2026"_s, u"2:25 PM"_s},
        // A running scan has emptied the findings and cleared the date.
        {"scanning", AppActivity::scanning, std::nullopt, u"Scanning…"_s, false, u"Zero KB"_s,
         never, u"Zero KB"_s, u"Not yet"_s, u"No sample results shown"_s},
        {"cleaning", AppActivity::cleaning, many, u"Scan for Cleanup"_s, false, u"10.91 GB"_s,
         u"Across 5 reviewed items"_s, u"7.33 GB"_s, u"Dec 16, 2026"_s, u"2:25 PM"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new shell for each case, so that results published by one case cannot reach the "never
        // scanned" and "scanning" cases.
        Shell shell;
        DashboardView *dashboard = dashboardOf(shell);
        ASSERT_NE(dashboard, nullptr);
        // Set after the screen is built: it follows every change.
        if (c.scanned) {
            shellfixture::publishScanResult(shell.viewModel(), *c.scanned);
        }
        // Set last, so that the case's own activity is in force when the texts are read.
        shell.viewModel().setActivity(c.activity);

        EXPECT_EQ(dashboard->scanButton()->text(), c.scanLabel);
        // Scanning and cleaning both disable the scan button, but its label changes for scanning
        // alone.
        EXPECT_EQ(dashboard->scanButton()->isEnabled(), c.scanEnabled);
        // The way to the performance screen stays open in all these states, also while a scan or
        // cleanup runs.
        EXPECT_TRUE(dashboard->performanceButton()->isEnabled());
        EXPECT_TRUE(dashboard->viewPerformanceButton()->isEnabled());
        EXPECT_EQ(dashboard->spaceFoundCard()->title(), u"Space found"_s);
        EXPECT_EQ(dashboard->spaceFoundCard()->value(), c.found);
        EXPECT_EQ(dashboard->spaceFoundCard()->detail(), c.foundDetail);
        EXPECT_EQ(dashboard->recommendedCard()->value(), c.recommended);
        EXPECT_EQ(dashboard->recommendedCard()->detail(), u"Conservative defaults only"_s);
        EXPECT_EQ(dashboard->lastScanCard()->value(), c.lastScan);
        EXPECT_EQ(dashboard->lastScanCard()->detail(), c.lastScanDetail);
    }
}

TEST(DashboardViewTest, ButtonsLeadToTheScanAndThePerformanceOverview)
{
    Shell shell;
    AppViewModel &state = shell.viewModel();
    dashboardOf(shell)->performanceButton()->click();
    EXPECT_EQ(state.destination(), SidebarDestination::performance);
    // Back to the overview first, so the second button has to change the destination itself.
    state.setDestination(SidebarDestination::overview);
    dashboardOf(shell)->viewPerformanceButton()->click();
    EXPECT_EQ(state.destination(), SidebarDestination::performance);

    // Disabled while busy: a click starts nothing.
    state.setDestination(SidebarDestination::overview);
    state.setActivity(AppActivity::cleaning);
    dashboardOf(shell)->scanButton()->click();
    EXPECT_EQ(state.destination(), SidebarDestination::overview);
    EXPECT_EQ(state.activity(), AppActivity::cleaning);
}

TEST(DashboardViewTest, StorageCardShowsTheSnapshotWithAClampedRing)
{
    // A snapshot is given as available bytes, total bytes and an optional volume name; without a
    // name the card shows "File System".
    struct Case {
        StorageSnapshot storage;
        // The used share of the total: with 250 MB available of 1 GB it is 750 / 1000 = 0.75. It
        // stays within 0 to 1 even when the available figure exceeds the total.
        double fraction;
        QString capacity;
        QString used;
        QString name = u"File System"_s;
    };
    const Case cases[] = {
        // Before the first reading: nothing to divide by.
        {{0, 0}, 0, u"Zero KB available of Zero KB"_s, u"Zero KB used"_s},
        // More available than the total: nothing is used.
        {{600'000'000, 500'000'000}, 0, u"600 MB available of 500 MB"_s, u"Zero KB used"_s},
        {{250'000'000, 1'000'000'000, u"Debian"_s}, 0.75, u"250 MB available of 1 GB"_s, u"750 MB used"_s,
         u"Debian"_s},
        {{0, 2'000'000'000}, 1, u"Zero KB available of 2 GB"_s, u"2 GB used"_s},
    };
    Shell shell;
    StorageCard *card = dashboardOf(shell)->storageCard();
    // The fixture's disk, read once at start.
    EXPECT_NEAR(card->ring()->fraction(),
                double(shellfixture::diskTotal - shellfixture::diskAvailable) / shellfixture::diskTotal,
                1e-9);
    // One card takes all snapshots in turn, so each reading must fully replace the texts of the
    // one before.
    for (const Case &c : cases) {
        shell.viewModel().setStorage(c.storage);
        EXPECT_DOUBLE_EQ(card->ring()->fraction(), c.fraction);
        const QProgressBar *bar = card->bar();
        // Scales the bar's position to 0 to 1 whatever its own range is. The cast comes before the
        // division, which would otherwise drop the fraction.
        EXPECT_DOUBLE_EQ(double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()),
                         c.fraction);
        EXPECT_EQ(card->capacityText(), c.capacity);
        EXPECT_EQ(card->usedText(), c.used);
        EXPECT_EQ(card->nameText(), c.name);
    }
}

TEST(DashboardViewTest, StorageCardLeavesOutTheBlocksKeptForRoot)
{
    // 100 GB in 4 KiB blocks, 5 % kept for root, 41.94 GB in use as df
    // counts it. With the reserve counted it would read 47.19 GB used of
    // 104.86 GB.
    ScanService scanService;
    scanService.readVolume = [](const QString &) {
        // In use are 25,600,000 - 15,360,000 = 10,240,000 blocks, or 41.94 GB. The reserve is
        // 15,360,000 - 14,080,000 = 1,280,000 blocks, 5 % of the disk.
        return VolumeInfo::capacityOf({.blocks = 25'600'000, .freeBlocks = 15'360'000,
                                       .availableBlocks = 14'080'000, .fragmentSize = 4096});
    };
    Shell shell;
    // Takes the route of a real reading: the service turns the canned volume into a snapshot, and
    // the state hands it to the card.
    shell.viewModel().setStorage(scanService.storageSnapshot());
    StorageCard *card = dashboardOf(shell)->storageCard();
    EXPECT_EQ(card->capacityText(), u"57.67 GB available of 99.61 GB"_s);
    EXPECT_EQ(card->usedText(), u"41.94 GB used"_s);
    // The total is used plus available, 10,240,000 + 14,080,000 = 24,320,000 blocks, so the ring
    // stands at about 0.42.
    EXPECT_DOUBLE_EQ(card->ring()->fraction(), 10'240'000.0 / 24'320'000.0);
}
