/*
 * Runs the application's state object through its public calls and compares its getters, change
 * signals, stored files and recorded event lines with exact expected values. A test prepares the
 * fixture's home folder, stored defaults and receipt files first, because the model reads them
 * when it is built, and service hooks are likewise replaced in the environment before that. Scans
 * and removals run in the background and hand their results back through the event loop, so a test
 * starts the work, checks the immediate state, then waits before checking the outcome. Where
 * timing matters, a hook blocks a worker on an atomic flag that the test captured by reference, so
 * the flag must outlive the worker.
 */
#include "support/AppFixture.h"
#include "support/ReleaseGuard.h"

#include <gtest/gtest.h>

#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

using testsupport::AppFixture;
using testsupport::daysAgo;
using Member = AppViewModel::Member;

namespace {

// These must match the keys the model itself uses. With a misspelled key the wrong-type test would
// still find the folder list empty and pass without having tested anything.
const QString approvedKey = QStringLiteral("orvelo.approvedScanFolders.v2");
const QString setupKey = QStringLiteral("orvelo.folderAccessSetup.v2");

// One finding in each category, two of them recommended.
void makeCleanupHome(const AppFixture &fixture)
{
    // Sizes and ages are chosen so that each entry qualifies as a finding and can be told apart by
    // its bytes. The installer is found only when the test also approves Downloads; without that a
    // scan of this tree gives three findings instead of four.
    testsupport::makeTree(fixture.homePath(), {
        {QStringLiteral("Library/Developer/Xcode/DerivedData/App-abcdefghijklmnop/Build/a.o"), 5000},
        {QStringLiteral("Library/Logs/DiagnosticReports/old.crash"), 2000, daysAgo(20)},
        {QStringLiteral("Library/Logs/old.log"), 70'000, daysAgo(40)},
        {QStringLiteral("Downloads/setup.dmg"), 11 * 1024 * 1024, daysAgo(100)},
    });
}

// Turns the event loop while waiting, which is what lets background results arrive, and gives
// false after 20 seconds, so callers must assert on it. It watches only the cleanup activity:
// large-file and duplicate scans, or a receipt that is merged later, need a wait of their own.
[[nodiscard]] bool waitUntilIdle(const AppViewModel &model)
{
    return QTest::qWaitFor([&] { return model.activity() == AppActivity::idle; }, 20'000);
}

QStringList findingNames(const QList<CleanupFinding> &findings)
{
    QStringList result;
    for (const CleanupFinding &finding : findings) {
        result.append(finding.displayName);
    }
    return result;
}

// The scanner's one-level listings wait until `release` turns true.
void holdListingUntil(AppEnvironment &environment, const std::atomic<bool> &release)
{
    // The original function is copied before the member is overwritten, and the wrapper keeps that
    // copy. Calling through the environment instead would make the wrapper call itself.
    const ListDirectoryFunction real = environment.scanService.listDirectory;
    // The flag is held by reference and polled every 5 ms on the scanning thread, so it must stay
    // alive until the scan has ended.
    environment.scanService.listDirectory = [&release, real](const QString &folder) {
        while (!release) {
            QThread::msleep(5);
        }
        return real(folder);
    };
}

// The receipt has no items and gets a fresh id on each call, so two receipts with the same date
// still differ.
CleanupReceipt receiptAt(double seconds)
{
    return CleanupReceipt{QUuid::createUuid(), Date::fromSecondsSinceReferenceDate(seconds), {}};
}

} // namespace

TEST(AppViewModelStartTest, FirstStartReadsEverythingAndStartsNothing)
{
    AppFixture fixture;
    ReceiptStore stored(fixture.path(QStringLiteral(".local/share")));
    // Stored out of order on purpose: 10 went in first and 20 last, so finding 30 at the front
    // below can only come from sorting newest first.
    for (const double createdAt : {10, 30, 20}) {
        stored.add(receiptAt(createdAt));
    }
    fixture.defaults.setValue(approvedKey, QJsonArray{fixture.path(QStringLiteral("Movies/")),
                                                      fixture.path(QStringLiteral("Pictures/../Movies"))});
    AppEnvironment environment = fixture.environment();
    // A fixed answer keeps the storage numbers independent of the disk the test runs on.
    environment.scanService.readVolume = [](const QString &) { return VolumeCapacity{100, 400}; };
    AppViewModel model(environment);

    ASSERT_EQ(model.receipts().size(), 3);
    EXPECT_EQ(model.receipts().first().createdAt.secondsSinceReferenceDate, 30);
    EXPECT_TRUE(model.uninstallReceipts().isEmpty());
    EXPECT_EQ(model.storage().available, 100);
    EXPECT_EQ(model.storage().total, 400);
    // Both stored spellings stay, standardized to one path.
    EXPECT_EQ(model.approvedFolders(), QStringList(2, fixture.path(QStringLiteral("Movies"))));
    EXPECT_TRUE(model.showsWelcome());
    EXPECT_EQ(model.destination(), SidebarDestination::overview);
    EXPECT_EQ(model.progress().message, QStringLiteral("Ready"));
    EXPECT_FALSE(model.hasScanTask());
    // The launch is the sole event, which shows that starting up does not begin a scan.
    EXPECT_EQ(fixture.eventLines(), QStringList{QStringLiteral("launch started")});
}

TEST(AppViewModelStartTest, StoredValuesOfTheWrongTypeReadAsNothing)
{
    AppFixture fixture;
    // A bare string stands where a list belongs, and it must not be taken as a list of one folder.
    // The setup flag beside it is a proper boolean and is still honoured, so one unusable value
    // does not spoil the other.
    fixture.defaults.setValue(approvedKey, QJsonValue(fixture.homePath()));
    fixture.defaults.setValue(setupKey, QJsonValue(true));
    const auto model = fixture.makeViewModel();
    EXPECT_TRUE(model->approvedFolders().isEmpty());
    EXPECT_FALSE(model->showsWelcome());
}

TEST(AppViewModelFolderAccessTest, ApproveAndWithdrawRewriteOnlyOnRealChange)
{
    AppFixture fixture;
    const QString movies = fixture.path(QStringLiteral("Movies"));
    // Two spellings of the same folder, one with a trailing slash and one ending in "/./", so that
    // a single withdrawal has to remove both entries.
    fixture.defaults.setValue(approvedKey, QJsonArray{QString(movies + QLatin1Char('/')), QString(movies + QStringLiteral("/./"))});
    const auto model = fixture.makeViewModel();
    // Created after the model, so the count covers only writes caused by the calls below.
    QSignalSpy writes(&fixture.defaults, &UserDefaults::valueChanged);

    // Access is compared on standardized paths, so a trailing "/." makes no difference, but letter
    // case does.
    EXPECT_TRUE(model->hasFolderAccess(movies + QStringLiteral("/.")));
    EXPECT_FALSE(model->hasFolderAccess(fixture.path(QStringLiteral("movies"))));
    // Approving a folder that is already approved and withdrawing one that never was both leave
    // the list unchanged, so neither may write to the defaults.
    model->setFolderAccess(movies, true);
    model->setFolderAccess(fixture.path(QStringLiteral("Documents")), false);
    EXPECT_EQ(writes.count(), 0);

    // Sets up state for the withdrawal to act on: the large-file folder is the one being
    // withdrawn, the duplicate folder is another one, and the selected paths lie outside both.
    model->setLargeFileFolder(movies);
    model->setDuplicateFolder(fixture.path(QStringLiteral("Pictures")));
    model->setSelectedLargeFilePaths({QStringLiteral("/elsewhere/a")});
    model->setSelectedDuplicatePaths({QStringLiteral("/elsewhere/b")});
    model->setFolderAccess(movies + QLatin1Char('/'), false);
    EXPECT_TRUE(model->approvedFolders().isEmpty());
    EXPECT_FALSE(model->largeFileFolder());
    // Only a chosen folder equal to the withdrawn one is reset. The two selections are emptied
    // regardless, even though the duplicate folder stays and the selected paths were not under
    // Movies.
    EXPECT_EQ(model->duplicateFolder(), fixture.path(QStringLiteral("Pictures")));
    EXPECT_TRUE(model->selectedLargeFilePaths().isEmpty());
    EXPECT_TRUE(model->selectedDuplicatePaths().isEmpty());
    EXPECT_EQ(fixture.defaults.stringListValue(approvedKey), QStringList());

    model->setFolderAccess(fixture.path(QStringLiteral("Pictures/")), true);
    EXPECT_EQ(fixture.defaults.stringListValue(approvedKey), QStringList{fixture.path(QStringLiteral("Pictures"))});
    // One write for the withdrawal, although it dropped two stored spellings, and one for the
    // approval of Pictures.
    EXPECT_EQ(writes.count(), 2);
}

TEST(AppViewModelFolderAccessTest, WhichFoldersMayBeAdded)
{
    AppFixture fixture;
    const auto model = fixture.makeViewModel();
    const QString home = fixture.homePath();
    // Home itself, Library with everything listed below it, and places outside home are refused.
    // LibraryBackup is allowed, which needs a comparison by whole path components: a plain prefix
    // test on "/Library" would refuse it.
    const struct {
        QString path;
        bool allowed;
    } cases[] = {
        {home, false},
        {home + QStringLiteral("/Library"), false},
        {home + QStringLiteral("/Library/Caches"), false},
        {home + QStringLiteral("/LibraryBackup"), true},
        {home + QStringLiteral("/Projects"), true},
        {QStringLiteral("/tmp"), false},
        {QStringLiteral("/"), false},
        {QStringLiteral("/media"), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(model->canAddScanFolder(c.path), c.allowed) << c.path.toStdString();
    }
}

TEST(AppViewModelFolderAccessTest, HomeBehindALinkAcceptsResolvedFolders)
{
    AppFixture fixture;
    const QString realHome = fixture.path(QStringLiteral("real-home"));
    // Creates a real folder with Projects inside, and a link beside it that points to that folder.
    // The model is then told that the link is home.
    testsupport::makeTree(fixture.homePath(), {{QStringLiteral("real-home/Projects"), 0, std::nullopt, true},
                                               {QStringLiteral("linked-home"), 0, std::nullopt, false, realHome}});
    AppEnvironment environment = fixture.environment();
    environment.homeDirectory = fixture.path(QStringLiteral("linked-home"));
    AppViewModel model(environment);
    // The candidate is spelled through the real folder while home is spelled through the link, so
    // the two agree only once the link is resolved. The refusals for Library and for home itself
    // must hold in the resolved spelling too; Library does not exist here, so its path alone
    // decides.
    EXPECT_TRUE(model.canAddScanFolder(realHome + QStringLiteral("/Projects")));
    EXPECT_FALSE(model.canAddScanFolder(realHome + QStringLiteral("/Library")));
    EXPECT_FALSE(model.canAddScanFolder(realHome));
}

TEST(AppViewModelFolderAccessTest, WelcomeTrashAndSettingsGoThroughThePlatform)
{
    AppFixture fixture;
    const auto model = fixture.makeViewModel();
    model->completeWelcome();
    // The flag has to reach the defaults as well as the model, or the welcome would come back at
    // the next start.
    EXPECT_TRUE(fixture.defaults.boolValue(setupKey));
    EXPECT_FALSE(model->showsWelcome());

    model->showTrash();
    EXPECT_EQ(fixture.workspace.openedFolders, QStringList{fixture.trashFilesPath()});
}

// Asked once at start: an answer at once is there before anything reads
// it; a later one is published like any change. A no stays a no.
TEST(AppViewModelFolderAccessTest, WhetherFoldersCanBeOpenedIsThePlatformsAnswer)
{
    for (const bool found : {true, false}) {
        AppFixture fixture;
        fixture.workspace.folderOpenerFound = found;
        EXPECT_EQ(fixture.makeViewModel()->canOpenFolders(), found);
    }
    AppFixture fixture;
    // The fixture now keeps the question as a callback instead of answering it, so the model has
    // to report false until the answer comes.
    fixture.workspace.answersLater = true;
    const auto model = fixture.makeViewModel();
    EXPECT_FALSE(model->canOpenFolders());
    // Asserted rather than expected, because the test calls this function a few lines further down
    // and an empty one would throw.
    ASSERT_TRUE(fixture.workspace.folderOpenerQuestion);
    QSignalSpy changes(model.get(), &AppViewModel::changed);
    fixture.workspace.folderOpenerQuestion(true);
    EXPECT_TRUE(model->canOpenFolders());
    // Exactly one change, carrying the member whose value changed, so that a listener knows what
    // to read again.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().first().value<Member>(), Member::canOpenFolders);
}

TEST(AppViewModelFolderAccessTest, ClearHistoryEmptiesBothFilesAndSaysSo)
{
    AppFixture fixture;
    const QString support = fixture.path(QStringLiteral(".local/share"));
    // Both histories are saved before the model is built, so these are the entries it has loaded
    // and may clear.
    ReceiptStore(support).add(receiptAt(1));
    UninstallReceiptStore(support).add(UninstallReceipt{QUuid::createUuid(), QStringLiteral("App"),
                                                        QStringLiteral("com.example.app"), Date{2}, {}});
    const auto model = fixture.makeViewModel();
    // Another copy of the application saves a receipt after this one loaded.
    const CleanupReceipt theirs = receiptAt(3);
    ReceiptStore(support).add(theirs);
    // Clearing has to remove the loaded receipts from what the file holds now. Writing out an
    // empty list would also wipe the receipt added just above.
    model->clearHistory();
    EXPECT_TRUE(model->receipts().isEmpty());
    EXPECT_TRUE(model->uninstallReceipts().isEmpty());
    // What this history showed is gone; what it never saw stays.
    EXPECT_EQ(ReceiptStore(support).load(), QList<CleanupReceipt>{theirs});
    EXPECT_TRUE(UninstallReceiptStore(support).load().isEmpty());
    EXPECT_TRUE(QFile::exists(support + QStringLiteral("/Orvelo Velmor/cleanup-receipts.json")));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Cleanup history cleared. Files in Trash were not changed."));
}

TEST(AppViewModelCleanupTest, ScanPublishesStepsResultsAndSelection)
{
    AppFixture fixture;
    makeCleanupHome(fixture);
    const auto model = fixture.makeViewModel();
    model->setFolderAccess(fixture.path(QStringLiteral("Downloads")), true);
    QStringList steps;
    // The message is read inside the handler, so the list holds the value that was current at each
    // signal. This works only if the model updates its progress before it announces the change.
    QObject::connect(model.get(), &AppViewModel::changed, [&](Member member) {
        if (member == Member::progress) {
            steps.append(model->progress().message);
        }
    });

    model->runScan();
    EXPECT_EQ(model->destination(), SidebarDestination::scan);
    EXPECT_TRUE(model->isScanning());
    // Were this call not ignored, a second "Preparing scan" step and a second "cleanupScan
    // started" event would appear in the lists below.
    model->runScan(); // ignored while scanning
    ASSERT_TRUE(waitUntilIdle(*model));

    EXPECT_EQ(steps, (QStringList{QStringLiteral("Preparing scan"), QStringLiteral("Checking developer build caches"),
                                  QStringLiteral("Reviewing old diagnostic reports"),
                                  QStringLiteral("Reviewing old application logs"),
                                  QStringLiteral("Checking downloaded installers"),
                                  // The scanner's last step, then the published result.
                                  QStringLiteral("Scan complete"), QStringLiteral("Scan complete")}));
    EXPECT_EQ(findingNames(model->findings()), (QStringList{QStringLiteral("App"), QStringLiteral("old.crash"),
                                                     QStringLiteral("old.log"), QStringLiteral("setup.dmg")}));
    EXPECT_TRUE(model->issues().isEmpty());
    EXPECT_TRUE(model->lastScanDate());
    EXPECT_EQ(model->progress().fraction, 1.0);
    // DerivedData, the report and the log are recommended; the installer is for review.
    EXPECT_EQ(model->selectedCount(), 3);
    EXPECT_EQ(model->inspectedFinding()->displayName, QStringLiteral("App"));
    // The only difference between the two totals is the unrecommended installer of 11 MiB, which
    // is 11,534,336 bytes.
    EXPECT_EQ(model->recommendedBytes(), model->totalFoundBytes() - 11 * 1024 * 1024);
    // The numbers in the closing event are findings, then issues: four found and none unreadable.
    EXPECT_EQ(fixture.eventLines(), (QStringList{QStringLiteral("launch started"), QStringLiteral("cleanupScan started"),
                                                 QStringLiteral("cleanupScan completed 4 0")}));
}

TEST(AppViewModelCleanupTest, WithoutDownloadsTheScanEndsPartialWithItsIssueEvent)
{
    AppFixture fixture;
    const auto model = fixture.makeViewModel();
    model->runScan();
    ASSERT_TRUE(waitUntilIdle(*model));
    ASSERT_EQ(model->issues().size(), 1);
    EXPECT_EQ(model->issues().first().location, QStringLiteral("Downloads"));
    EXPECT_TRUE(model->findings().isEmpty());
    EXPECT_FALSE(model->inspectedFindingID());
    // Skips the launch and scan-started lines. The access event is recorded before the closing
    // one, which reads partial because there is an issue: 0 findings, 1 issue.
    EXPECT_EQ(fixture.eventLines().mid(2), (QStringList{QStringLiteral("downloadsAccess unavailable"),
                                                        QStringLiteral("cleanupScan partial 0 1")}));
}

TEST(AppViewModelCleanupTest, ARemovalEndingAtQuitStillSavesItsReceipt)
{
    AppFixture fixture;
    makeCleanupHome(fixture);
    AppEnvironment environment = fixture.environment();
    // The receipt is dated last: once the removal asks the time, it has
    // moved everything, and it waits there until the test quits.
    std::atomic<bool> holding = false;
    // Two signals in opposite directions: the worker sets this one to say it has reached the
    // receipt's date, and the test sets the other to let it go on. The clock blocks only while
    // holding is set, so earlier uses of it pass straight through.
    std::atomic<bool> asked = false;
    std::atomic<bool> released = false;
    environment.cleanupService.now = [&] {
        if (holding) {
            asked = true;
            while (!released) {
                QThread::msleep(1);
            }
        }
        return Date::now();
    };
    // Placed after the flags and before the model, so it is destroyed after the model but before
    // the flags the worker still reads by reference. Without it, a failed assertion above the
    // normal release would leave the worker spinning on flags that are gone.
    const testsupport::ReleaseGuard letGo([&] {
        released = true;
        background::waitForDone(10'000);
    });
    auto model = std::make_unique<AppViewModel>(environment);
    model->runScan();
    ASSERT_TRUE(waitUntilIdle(*model));
    ASSERT_EQ(model->selectedCount(), 3);

    holding = true;
    model->performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.load(); }, 20'000));
    // Its result cannot arrive before the event loop turns again: it ends at quit.
    released = true;
    // Called with no turn of the event loop since the release, so the ordinary delivery of the
    // result has had no chance to run and this call has to finish the work, within 10 seconds.
    model->settleBeforeQuit(10'000);
    // The model is gone before the store is read, so the check sees only what reached the disk.
    model.reset();

    const QList<CleanupReceipt> saved = ReceiptStore(fixture.path(QStringLiteral(".local/share"))).load();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().succeededCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(fixture.trashFilesPath() + QStringLiteral("/old.crash")));
}

TEST(AppViewModelCleanupTest, CancelledScanDropsItsReportAndSaysSo)
{
    AppFixture fixture;
    makeCleanupHome(fixture);
    AppEnvironment environment = fixture.environment();
    // Hold the scan inside its first stage until the test has cancelled it.
    std::atomic<bool> release = false;
    holdListingUntil(environment, release);
    AppViewModel model(environment);
    model.runScan();
    model.cancelScan();
    // The task is given up at once, but the activity stays at scanning because the worker is still
    // blocked in the held listing. The two getters therefore disagree for a while after a cancel.
    EXPECT_FALSE(model.hasScanTask());
    EXPECT_TRUE(model.isScanning()); // until the scan itself notices
    release = true;
    ASSERT_TRUE(waitUntilIdle(model));
    // The released listing goes on to return real entries, so an empty list shows that the late
    // report was discarded and not that there was nothing to find.
    EXPECT_TRUE(model.findings().isEmpty());
    EXPECT_EQ(model.cleanupScanInterruption(), QStringLiteral("Scan cancelled. Start a new scan when you’re ready."));
    EXPECT_EQ(model.progress().message, QStringLiteral("Scan cancelled"));
    EXPECT_EQ(fixture.eventLines().last(), QStringLiteral("cleanupScan cancelled"));
}

TEST(AppViewModelCleanupTest, WithdrawingDownloadsCancelsTheScanOtherFoldersDoNot)
{
    // Both rounds take the same steps and differ only in the folder withdrawn. Losing Downloads
    // must interrupt the scan and leave no findings; losing Movies, which this scan does not
    // depend on, must let it finish with its findings.
    for (const bool downloads : {true, false}) {
        AppFixture fixture;
        makeCleanupHome(fixture);
        AppEnvironment environment = fixture.environment();
        std::atomic<bool> release = false;
        holdListingUntil(environment, release);
        AppViewModel model(environment);
        const QString other = fixture.path(QStringLiteral("Movies"));
        model.setFolderAccess(fixture.path(QStringLiteral("Downloads")), true);
        model.setFolderAccess(other, true);
        model.runScan();
        // The listing is still held here, so the withdrawal is certain to land while the scan is
        // running.
        model.setFolderAccess(downloads ? fixture.path(QStringLiteral("Downloads")) : other, false);
        release = true;
        ASSERT_TRUE(waitUntilIdle(model));
        EXPECT_EQ(model.cleanupScanInterruption().has_value(), downloads);
        EXPECT_EQ(model.findings().isEmpty(), downloads);
    }
}

TEST(AppViewModelCleanupTest, SelectionOperationsAndSearch)
{
    AppFixture fixture;
    makeCleanupHome(fixture);
    const auto model = fixture.makeViewModel();
    model->runScan();
    ASSERT_TRUE(waitUntilIdle(*model));

    model->clearSelection();
    EXPECT_EQ(model->selectedCount(), 0);
    model->setCategory(CleanupCategory::applicationLogs, true);
    EXPECT_EQ(model->selectedBytes(), 70'000);
    model->selectRecommended();
    EXPECT_EQ(model->selectedCount(), 3);

    // Blank text matches everything; otherwise the text is sought without regard to case in the
    // path and the category title. Spaces are not trimmed: "LOG" finds old.crash through its Logs
    // folder, while " log" needs the space in front and so matches only the title of old.log's
    // category.
    const struct {
        QString text;
        QStringList expected;
    } searches[] = {
        {QStringLiteral("  "), findingNames(model->findings())},
        {QStringLiteral("LOG"), {QStringLiteral("old.crash"), QStringLiteral("old.log")}}, // path and category title
        {QStringLiteral(" log"), {QStringLiteral("old.log")}},                               // "Old Application Logs"
        {QStringLiteral("developer build"), {QStringLiteral("App")}},
        {QStringLiteral("nothing"), {}},
    };
    const qint64 total = model->totalFoundBytes();
    for (const auto &search : searches) {
        model->setSearchText(search.text);
        EXPECT_EQ(findingNames(model->filteredFindings()), search.expected) << search.text.toStdString();
        // The total covers all findings, whatever the search currently hides.
        EXPECT_EQ(model->totalFoundBytes(), total);
    }

    // A hidden finding of the category keeps its selection.
    model->setSearchText(QStringLiteral("crash"));
    model->clearSelection();
    // With "crash" as the search, old.log is hidden, so selecting its category has nothing visible
    // to act on and the count stays at 0.
    model->setCategory(CleanupCategory::applicationLogs, true);
    EXPECT_EQ(model->selectedCount(), 0);
}

TEST(AppViewModelCleanupTest, RemovalMovesReceiptsAndSummarizes)
{
    AppFixture fixture;
    makeCleanupHome(fixture);
    const auto model = fixture.makeViewModel();
    model->setFolderAccess(fixture.path(QStringLiteral("Downloads")), true);
    model->runScan();
    ASSERT_TRUE(waitUntilIdle(*model));
    ASSERT_EQ(model->selectedCount(), 3);
    const QList<RemovalReviewItem> rows = model->cleanupRemovalReviewItems();
    ASSERT_EQ(rows.size(), 3);
    // Rows follow the order of the findings, so the third is the log. The size is in decimal
    // units: 70,000 bytes read as 70 KB.
    EXPECT_TRUE(rows.at(2).detail.startsWith(QStringLiteral("Old Application Logs · 70 KB · ")));

    // The log vanishes before the removal: it fails and stays listed, unselected.
    QFile::remove(fixture.path(QStringLiteral("Library/Logs/old.log")));
    model->performCleanup();
    EXPECT_TRUE(model->isCleaning());
    model->runScan(); // ignored while cleaning
    ASSERT_TRUE(waitUntilIdle(*model));

    // What remains is the log that could not be moved and the installer that was never selected;
    // the two moved items are gone from the list.
    EXPECT_EQ(findingNames(model->findings()), (QStringList{QStringLiteral("old.log"), QStringLiteral("setup.dmg")}));
    EXPECT_EQ(model->selectedCount(), 0);
    // The finding inspected after the scan has been moved away, so the inspection passes to the
    // first one left.
    EXPECT_EQ(model->inspectedFinding()->displayName, QStringLiteral("old.log"));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Moved 2 item(s) to Trash; 1 could not be moved."));
    ASSERT_EQ(model->receipts().size(), 1);
    EXPECT_EQ(model->receipts().first().succeededCount(), 2);
    EXPECT_EQ(ReceiptStore(fixture.path(QStringLiteral(".local/share"))).load(), model->receipts());
    EXPECT_TRUE(QFileInfo::exists(fixture.trashFilesPath() + QStringLiteral("/old.crash")));
    // Skips the launch and the two scan events. Three items were handed over; the closing event
    // counts 2 moved and 1 failed.
    EXPECT_EQ(fixture.eventLines().mid(3),
              (QStringList{QStringLiteral("cleanupRemoval started 3"), QStringLiteral("cleanupRemoval partial 2 1")}));

    // One more, alone: the singular summary.
    model->setSelected(model->findings().last(), true);
    model->performCleanup();
    ASSERT_TRUE(waitUntilIdle(*model));
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Moved 1 item to Trash."));
    EXPECT_EQ(model->receipts().size(), 2);
}

TEST(AppViewModelCleanupTest, ScanThatThrowsEndsAsFailedWithItsCategory)
{
    AppFixture fixture;
    makeCleanupHome(fixture);
    AppEnvironment environment = fixture.environment();
    // The exception's text holds a path on purpose. The status message and the event are compared
    // exactly below, and neither may repeat it.
    environment.scanService.listDirectory = [](const QString &) -> DirectoryListing {
        throw std::runtime_error("/private/path");
    };
    AppViewModel model(environment);
    QStringList changes;
    QObject::connect(&model, &AppViewModel::changed, [&](Member member) {
        if (member == Member::activity || member == Member::cleanupScanInterruption
            || member == Member::statusMessage || member == Member::progress) {
            changes.append(QString::number(int(member)));
        }
    });
    model.runScan();
    // Drops the signals sent by the start itself. Nothing from the worker is lost, because its
    // reports are delivered only when the event loop turns in the wait that follows.
    changes.clear();
    ASSERT_TRUE(waitUntilIdle(model));

    // After the scanner's first step: activity, then the interruption, the
    // message and the progress.
    EXPECT_EQ(changes, (QStringList{QString::number(int(Member::progress)), QString::number(int(Member::activity)),
                                    QString::number(int(Member::cleanupScanInterruption)),
                                    QString::number(int(Member::statusMessage)),
                                    QString::number(int(Member::progress))}));
    EXPECT_EQ(model.cleanupScanInterruption(),
              QStringLiteral("Scan could not finish. Try again or contact support if it keeps happening."));
    EXPECT_EQ(model.statusMessage(),
              QStringLiteral("The operation could not be completed because of an internal error."));
    EXPECT_EQ(model.progress().fraction, 0.0);
    EXPECT_EQ(model.progress().message, QStringLiteral("Scan could not finish"));
    EXPECT_TRUE(model.findings().isEmpty());
    EXPECT_FALSE(model.lastScanDate());
    EXPECT_EQ(fixture.eventLines().mid(1), (QStringList{QStringLiteral("cleanupScan started"),
                                                        QStringLiteral("cleanupScan failed app=0")}));

    // The failure leaves the workflow usable.
    model.runScan();
    EXPECT_TRUE(model.isScanning());
    // Starting again clears the old interruption at once, before the new scan has any result. The
    // listing still throws, so this run fails too, and the last wait lets it end before the model
    // is destroyed.
    EXPECT_FALSE(model.cleanupScanInterruption());
    ASSERT_TRUE(waitUntilIdle(model));
}

TEST(AppViewModelCleanupTest, RemovalThatThrowsEndsAsFailedAndFreesTheWorkflow)
{
    AppFixture fixture;
    makeCleanupHome(fixture);
    AppEnvironment environment = fixture.environment();
    // Thrown once the items have moved: only the journal says what went.
    environment.cleanupService.now = []() -> Date { throw std::bad_alloc(); };
    AppViewModel model(environment);
    model.runScan();
    ASSERT_TRUE(waitUntilIdle(model));
    ASSERT_EQ(model.selectedCount(), 3);
    model.performCleanup();
    EXPECT_TRUE(model.isCleaning());
    ASSERT_TRUE(waitUntilIdle(model));
    // The journal's receipt of the run joins the history in the background.
    ASSERT_TRUE(testsupport::settleBackgroundWork());

    // Running out of memory is reported as the system error ENOMEM, both in this text and as
    // system=12 in the event below.
    EXPECT_EQ(model.statusMessage(), QString::fromLocal8Bit(std::strerror(ENOMEM)));
    // The receipt of what moved is kept; the list stays as it was.
    ASSERT_EQ(model.receipts().size(), 1);
    EXPECT_EQ(model.receipts().first().succeededCount(), 3);
    EXPECT_EQ(ReceiptStore(fixture.path(QStringLiteral(".local/share"))).load(), model.receipts());
    // The journal is removed once its receipt is in the history, so the same run is not left there
    // to be added again.
    EXPECT_FALSE(QFileInfo::exists(*RemovalJournal::pathIn(fixture.path(QStringLiteral(".local/share")))));
    EXPECT_EQ(model.findings().size(), 3);
    // Four lines are skipped here and not three, because Downloads was not approved and the scan
    // therefore also recorded the access event.
    EXPECT_EQ(fixture.eventLines().mid(4), (QStringList{QStringLiteral("cleanupRemoval started 3"),
                                                        QStringLiteral("cleanupRemoval failed system=12")}));
}

TEST(AppViewModelCleanupTest, ShortWorkFinishesWhileScansFillTheirPool)
{
    AppFixture fixture;
    makeCleanupHome(fixture);
    testsupport::makeTree(fixture.homePath(), {{QStringLiteral("Movies/big.mov"), 10}});
    AppEnvironment environment = fixture.environment();
    std::atomic<bool> release = false;
    std::atomic<int> heldScans = 0;
    // The storage scans stop at their first folder until released.
    environment.storageToolsService = StorageToolsService(FileWalker([&](WalkStep, const QString &) {
        ++heldScans;
        while (!release) {
            QThread::msleep(2);
        }
        return 0;
    }));
    PerformanceService::Sources sources;
    sources.readMemoryInformation = [] { return std::optional<QString>(); };
    environment.performanceService = PerformanceService(sources);
    AppViewModel model(environment);
    // Placed after the model, so it is destroyed first: blocked workers are let go and waited for
    // while the model still exists.
    const testsupport::ReleaseGuard letGo([&] {
        release = true;
        background::waitForDone(10'000);
    });
    // The cleanup scan has to finish before the pool is filled, since it provides the selection
    // that is removed later.
    model.runScan();
    ASSERT_TRUE(waitUntilIdle(model));
    ASSERT_EQ(model.selectedCount(), 3);

    model.setFolderAccess(fixture.path(QStringLiteral("Movies")), true);
    model.runLargeFileScan();
    model.runDuplicateScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldScans.load() >= 2; }, 10'000));
    // Whatever threads the scan pool has left are taken by held scans too.
    QObject filler;
    // Two threads are already held by the scans above. In a pool of 4 this leaves 2 to fill, and
    // the wait below then expects 4 held in all.
    const int spare = background::pool(background::Lane::scan).maxThreadCount() - 2;
    for (int i = 0; i < spare; ++i) {
        background::run(&filler, background::Lane::scan,
                        [&](std::stop_token) {
                            ++heldScans;
                            while (!release) {
                                QThread::msleep(2);
                            }
                            return 0;
                        },
                        [](int) {}, [](const PlatformError &) {});
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldScans.load() >= spare + 2; }, 10'000));

    // Both jobs have to finish while every scan thread is blocked. If they queued behind the
    // scans, the wait below would time out.
    model.refreshPerformance();
    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !model.isRefreshingPerformance() && model.activity() == AppActivity::idle; }, 10'000));
    EXPECT_EQ(model.receipts().size(), 1);
    // Both scans still running shows that the pool stayed blocked the whole time, so the short
    // work did not simply wait for a free thread.
    EXPECT_TRUE(model.isScanningLargeFiles());
    EXPECT_TRUE(model.isScanningDuplicates());

    release = true;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !model.isScanningLargeFiles() && !model.isScanningDuplicates(); }, 10'000));
    // The two flags cover only the model's own scans; this also waits for the filler tasks, which
    // use local variables by reference.
    EXPECT_TRUE(background::waitForDone(10'000));
}

TEST(AppViewModelCleanupTest, NothingSelectedOrBusyRecordsNothing)
{
    AppFixture fixture;
    const auto model = fixture.makeViewModel();
    model->performCleanup();
    // Checked without waiting: with nothing selected the call has to return before it enters the
    // cleaning state or records an event.
    EXPECT_EQ(model->activity(), AppActivity::idle);
    EXPECT_EQ(fixture.eventLines(), QStringList{QStringLiteral("launch started")});
}

TEST(AppViewModelCleanupTest, CopyAndRevealGoThroughThePlatform)
{
    AppFixture fixture;
    const auto model = fixture.makeViewModel();
    CleanupFinding finding;
    // The name holds a space, a semicolon and "$(x)", which a shell would interpret. The path must
    // reach the clipboard and the file manager character for character, without quoting. The file
    // is never created, so neither call may depend on it existing.
    finding.url = fixture.path(QStringLiteral("Library/Logs/a b;$(x).log"));
    model->copyPath(finding);
    EXPECT_EQ(fixture.pasteboard.text, finding.url);
    EXPECT_EQ(model->statusMessage(), QStringLiteral("Path copied."));
    model->reveal(finding);
    ASSERT_EQ(fixture.workspace.revealed.size(), 1);
    EXPECT_EQ(fixture.workspace.revealed.first(), QStringList{finding.url});
}

TEST(AppViewModelLoadTest, BigScanKeepsTheEventLoopTurning)
{
    AppFixture fixture;
    const QString logs = fixture.path(QStringLiteral("Library/Logs/many"));
    ASSERT_TRUE(QDir().mkpath(logs));
    // Makes 100 folders of 1,000 files, 100,000 in all, so that the walk takes long enough to be
    // noticed.
    for (int folder = 0; folder < 100; ++folder) {
        const QString dir = logs + QStringLiteral("/d%1").arg(folder);
        QDir().mkpath(dir);
        for (int file = 0; file < 1000; ++file) {
            QFile(dir + QStringLiteral("/f%1.log").arg(file)).open(QIODevice::WriteOnly);
        }
    }
    const auto model = fixture.makeViewModel();
    // The timer can fire only when the main thread returns to its event loop. A scan done entirely
    // inside runScan would already be idle at the wait, which would then return without a single
    // tick.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    model->runScan();
    ASSERT_TRUE(waitUntilIdle(*model));
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(model->findings().isEmpty()); // fresh, empty logs are not old enough
}

TEST(AppViewModelThreadTest, TouchingTheStateOrItsLogOffTheMainThreadEndsTheProcess)
{
    // In this style the child process runs the test again from its start instead of continuing
    // from a bare fork, which matters in a program that already has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::AppFixture fixture;
    const auto model = fixture.makeViewModel();
    // The thread is joined inside the statement so that the check runs before the statement ends.
    // The text must appear in the error output, so dying for another reason does not count.
    EXPECT_DEATH(std::thread([&] { model->setSearchText(QStringLiteral("x")); }).join(), "off the main thread");
    // The event log has its own thread check with its own message, and it must hold even when the
    // log is reached through the model's getter.
    EXPECT_DEATH(std::thread([&] {
                     model->diagnostics().record(DiagnosticAction::launch, DiagnosticOutcome::started);
                 }).join(),
                 "off the thread that owns it");
}
