/*
 * Checks how the large-file and duplicate scans pick their folders, start, publish, end and fail.
 * Several tests run the same steps for both tools through a table of member pointers, so both are
 * held to the same rules. A scan changes its state as soon as it is started but publishes only
 * when events are processed; the tests use that gap to look at a running scan or to withdraw a
 * folder under it. A gate can hold the walk, and the event log shows how each scan began and
 * ended.
 */
#include "state/AppViewModelStorageFixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <system_error>

using namespace Qt::StringLiterals;
using namespace storagetest;

namespace {

const QString largeFound = u"Review paths carefully before selecting files."_s;
const QString largeNothing = u"The scan completed without finding large files in this scope."_s;
const QString duplicateNothing = u"The scan completed without finding exact duplicates in this scope."_s;

// The two tools side by side, so one table drives both.
struct Tool final {
    // Also the first word of the tool's event lines, so it must match what the model logs.
    const char *name;
    void (AppViewModel::*run)();
    bool (*wait)(const AppViewModel &);
    bool (AppViewModel::*hasTask)() const;
    const std::optional<QString> &(AppViewModel::*message)() const;
    const std::optional<Date> &(AppViewModel::*lastScanDate)() const;
    void (AppViewModel::*setFolder)(std::optional<QString>);
    SidebarDestination destination;
    QString cancelledMessage;
};

// Entries are matched to the fields above by position. The large-file and duplicate pointers have
// the same types, so swapping them between the two rows would still compile.
const Tool tools[] = {
    {"largeFileScan", &AppViewModel::runLargeFileScan, waitForLargeFileScan, &AppViewModel::hasLargeFileScanTask,
     &AppViewModel::largeFileMessage, &AppViewModel::largeFileLastScanDate, &AppViewModel::setLargeFileFolder,
     SidebarDestination::largeFiles, u"Large-file scan cancelled."_s},
    {"duplicateScan", &AppViewModel::runDuplicateScan, waitForDuplicateScan, &AppViewModel::hasDuplicateScanTask,
     &AppViewModel::duplicateMessage, &AppViewModel::duplicateLastScanDate, &AppViewModel::setDuplicateFolder,
     SidebarDestination::duplicates, u"Duplicate scan cancelled."_s},
};

QString event(const Tool &tool, const char *rest)
{
    return QString::fromUtf8(tool.name) + u' ' + QString::fromUtf8(rest);
}

} // namespace

// With no folder chosen the roots are the approved folders in approval order; a chosen folder
// narrows them to itself, but only while it is approved. The line shows a single root by its path,
// several by their count, and none by a fixed text.
TEST(AppViewModelStorageScopeTest, RootsAndScopeLinesFollowTheChosenFolder)
{
    StorageHome storage;
    const auto model = storage.makeViewModel();
    const QString a = storage.folder(u"A"_s);
    const QString b = storage.folder(u"B"_s);
    const QString c = storage.folder(u"C"_s);
    const struct {
        QStringList approved;
        std::optional<QString> chosen;
        QStringList roots;
        QString description;
    } cases[] = {
        {{}, std::nullopt, {}, u"No folders checked in setup"_s},
        {{a}, std::nullopt, {a}, a},
        {{a, b, c}, std::nullopt, {a, b, c}, u"3 folders checked in setup"_s},
        {{c, a}, std::nullopt, {c, a}, u"2 folders checked in setup"_s}, // in approval order
        {{a, b, c}, b, {b}, b},
        // A chosen folder that is no longer approved leaves nothing to scan.
        {{a, c}, b, {}, u"No folders checked in setup"_s},
        {{a, c}, a + u"/"_s, {}, u"No folders checked in setup"_s}, // compared exactly
    };
    for (const auto &c : cases) {
        model->setApprovedFolders(c.approved);
        for (const bool largeFiles : {true, false}) {
            SCOPED_TRACE(c.description.toStdString() + (largeFiles ? " large" : " duplicates"));
            // Only one tool has a chosen folder at a time and the other is reset, so a choice left
            // from the previous round cannot reach the checks.
            model->setLargeFileFolder(largeFiles ? c.chosen : std::nullopt);
            model->setDuplicateFolder(largeFiles ? std::nullopt : c.chosen);
            EXPECT_EQ(largeFiles ? model->largeFileRoots() : model->duplicateRoots(), c.roots);
            EXPECT_EQ(largeFiles ? model->largeFileScopeDescription() : model->duplicateScopeDescription(),
                      c.description);
            // The other tool still covers every approved folder.
            EXPECT_EQ(largeFiles ? model->duplicateRoots() : model->largeFileRoots(), c.approved);
        }
    }
}

// A scope is empty when nothing is approved or when the chosen folder is not among the approved
// ones. Either way the run opens the setup and leaves earlier results and messages in place.
TEST(AppViewModelStorageScopeTest, AnEmptyScopeOnlyOpensTheSetup)
{
    for (const Tool &tool : tools) {
        for (const bool staleFolder : {false, true}) {
            SCOPED_TRACE(std::string(tool.name) + (staleFolder ? " stale folder" : " nothing approved"));
            StorageHome storage;
            const auto model = storage.makeViewModel();
            if (staleFolder) {
                storage.approve(*model, u"A"_s);
                (model.get()->*tool.setFolder)(storage.folder(u"B"_s));
            }
            // Stand as the results of an earlier scan; a scan that really started would clear its
            // own part of them.
            model->setLargeFileMessage(u"earlier"_s);
            model->setDuplicateMessage(u"earlier"_s);
            model->setLargeFiles({StorageFileItem{u"/kept/a"_s, largeMinimum, std::nullopt}});
            model->setDuplicateGroups({DuplicateFileGroup{u"1:x"_s, {}}});
            model->setSelectedDuplicatePaths({u"/kept/b"_s});
            ASSERT_FALSE(model->showsWelcome());
            QSignalSpy changes(model.get(), &AppViewModel::changed);

            (model.get()->*tool.run)();
            EXPECT_TRUE(model->showsWelcome());
            EXPECT_EQ(changes.count(), 1); // showsWelcome alone
            EXPECT_FALSE((model.get()->*tool.hasTask)());
            EXPECT_EQ((model.get()->*tool.message)(), u"earlier"_s);
            EXPECT_EQ(model->largeFiles().size(), 1);
            EXPECT_EQ(model->duplicateGroups().size(), 1);
            EXPECT_EQ(model->destination(), SidebarDestination::overview);
            EXPECT_EQ(storage.fixture.eventLines(), QStringList{u"launch started"_s});
        }
    }
}

// Puts old results in place, starts a scan twice, and looks at the state before and after events
// are processed. The first look shows what starting does, the second what publishing does.
TEST(AppViewModelStorageScanTest, LargeFileScanClearsPublishesAndRefusesASecondStart)
{
    StorageHome storage;
    const auto model = storage.makeViewModel();
    storage.approve(*model, u"A"_s);
    storage.approve(*model, u"B"_s);
    // The limit is inclusive: a file of exactly largeMinimum is found and one a byte shorter is
    // not.
    const QString exact = storage.file(u"A/exact.bin"_s, largeMinimum);
    storage.file(u"A/short.bin"_s, largeMinimum - 1);
    const QString biggest = storage.file(u"B/biggest.bin"_s, 3 * largeMinimum);
    // The equal file in B is written before the one in A, so the expected order cannot come from
    // the order of creation.
    const QString equalB = storage.file(u"B/equal.bin"_s, 2 * largeMinimum);
    const QString equalA = storage.file(u"A/equal.bin"_s, 2 * largeMinimum);
    const Date previous = Date::fromSecondsSinceReferenceDate(5);
    model->setLargeFileLastScanDate(previous);
    model->setLargeFiles({StorageFileItem{u"/old/file"_s, largeMinimum, std::nullopt}});
    model->setLargeFileIssues({StorageScanIssue{QUuid::createUuid(), u"old"_s, u"old"_s}});
    model->setSelectedLargeFilePaths({u"/old/file"_s});
    model->setLargeFileMessage(u"old message"_s);
    model->setDuplicateMessage(u"untouched"_s);

    model->runLargeFileScan();
    model->runLargeFileScan(); // refused: the first scan goes on
    EXPECT_TRUE(model->isScanningLargeFiles());
    EXPECT_TRUE(model->hasLargeFileScanTask());
    EXPECT_EQ(model->destination(), SidebarDestination::largeFiles);
    EXPECT_TRUE(model->largeFiles().isEmpty());
    EXPECT_TRUE(model->largeFileIssues().isEmpty());
    EXPECT_TRUE(model->selectedLargeFilePaths().isEmpty());
    EXPECT_FALSE(model->largeFileMessage());
    EXPECT_EQ(model->largeFileLastScanDate(), previous);
    ASSERT_TRUE(waitForLargeFileScan(*model));

    // Larger first; equal sizes by path.
    EXPECT_EQ(paths(model->largeFiles()), (QStringList{biggest, equalA, equalB, exact}));
    EXPECT_TRUE(model->largeFileIssues().isEmpty());
    EXPECT_TRUE(model->selectedLargeFilePaths().isEmpty());
    EXPECT_EQ(model->largeFileMessage(), largeFound);
    ASSERT_TRUE(model->largeFileLastScanDate());
    EXPECT_GT(*model->largeFileLastScanDate(), previous);
    EXPECT_FALSE(model->hasLargeFileScanTask());
    EXPECT_EQ(model->duplicateMessage(), u"untouched"_s);
    // One started line for two calls shows that the second never began. The figures are results
    // and issues: 4 files, 0 issues.
    EXPECT_EQ(storage.fixture.eventLines(), (QStringList{u"launch started"_s, u"largeFileScan started"_s,
                                                         u"largeFileScan completed 4 0"_s}));
}

// The set that frees the most space comes first, and copies within a set go by path: one.bin,
// sub/two.bin, three.bin.
TEST(AppViewModelStorageScanTest, DuplicateScanPublishesGroupsWithNothingSelected)
{
    StorageHome storage;
    const auto model = storage.makeViewModel();
    storage.approve(*model, u"A"_s);
    const QString one = storage.file(u"A/one.bin"_s, 2 * mebibyte, 1);
    const QString two = storage.file(u"A/sub/two.bin"_s, 2 * mebibyte, 1);
    const QString three = storage.file(u"A/three.bin"_s, 2 * mebibyte, 1);
    const QString pairA = storage.file(u"A/pair-a.bin"_s, 5 * mebibyte, 2);
    const QString pairB = storage.file(u"A/pair-b.bin"_s, 5 * mebibyte, 2);
    // The same size as the set of three but written with another content number, so equal size
    // alone must not make it a copy.
    storage.file(u"A/unique.bin"_s, 2 * mebibyte, 3);
    storage.file(u"A/tiny-a.bin"_s, mebibyte - 1, 4); // below the minimum
    storage.file(u"A/tiny-b.bin"_s, mebibyte - 1, 4);

    model->runDuplicateScan();
    EXPECT_EQ(model->destination(), SidebarDestination::duplicates);
    EXPECT_TRUE(model->isScanningDuplicates());
    ASSERT_TRUE(waitForDuplicateScan(*model));

    // The pair frees 5 MiB, the set of three 4 MiB.
    EXPECT_EQ(groupPaths(model->duplicateGroups()), (QList<QStringList>{{pairA, pairB}, {one, two, three}}));
    EXPECT_EQ(model->duplicateReclaimableBytes(), 9 * mebibyte);
    EXPECT_TRUE(model->selectedDuplicatePaths().isEmpty());
    EXPECT_EQ(model->duplicateMessage(), duplicateFound);
    EXPECT_TRUE(model->duplicateLastScanDate());
    EXPECT_FALSE(model->hasDuplicateScanTask());
    EXPECT_EQ(storage.fixture.eventLines().mid(1),
              (QStringList{u"duplicateScan started"_s, u"duplicateScan completed 2 0"_s}));
}

// Finding nothing is still a finished scan: the message is the same and a scan date is set whether
// the folder is empty or missing. Only the issues and the logged end differ.
TEST(AppViewModelStorageScanTest, NothingFoundCompletesOrIsPartialWithZeroResults)
{
    for (const Tool &tool : tools) {
        for (const bool missingFolder : {false, true}) {
            SCOPED_TRACE(std::string(tool.name) + (missingFolder ? " missing" : " empty"));
            StorageHome storage;
            const auto model = storage.makeViewModel();
            // With false as the last argument the folder is approved but not there on disk, which
            // gives the issue checked below.
            storage.approve(*model, u"A"_s, !missingFolder);
            // The name begins with the approved folder's name, so a check that compared only the
            // start of the path would let it in.
            storage.file(u"A-sibling/big.bin"_s, largeMinimum); // outside the scope
            (model.get()->*tool.run)();
            ASSERT_TRUE(tool.wait(*model));
            const bool large = tool.destination == SidebarDestination::largeFiles;
            EXPECT_EQ((model.get()->*tool.message)(), large ? largeNothing : duplicateNothing);
            const QList<StorageScanIssue> &issues = large ? model->largeFileIssues() : model->duplicateIssues();
            if (missingFolder) {
                ASSERT_EQ(issues.size(), 1);
                EXPECT_EQ(issues.first().location, u"A"_s);
                EXPECT_EQ(issues.first().message, u"This folder was not found."_s);
            } else {
                EXPECT_TRUE(issues.isEmpty());
            }
            EXPECT_TRUE((model.get()->*tool.lastScanDate)());
            EXPECT_EQ(storage.fixture.eventLines().last(),
                      event(tool, missingFolder ? "partial 0 1" : "completed 0 0"));
        }
    }
}

// The two scans have separate tasks and results, and neither start refuses the other. The page
// shown follows the tool that was started last.
TEST(AppViewModelStorageScanTest, BothToolsRunAtOnceAndBothPublish)
{
    StorageHome storage;
    ScanGate gate;
    const auto model = storage.makeViewModel(&gate);
    storage.approve(*model, u"A"_s);
    const QString big = storage.file(u"A/big.bin"_s, largeMinimum, 1);
    const QString copy = storage.file(u"A/copy.bin"_s, largeMinimum, 1);

    // Both start before either can finish.
    gate.closed = true;
    model->runLargeFileScan();
    model->runDuplicateScan();
    EXPECT_TRUE(model->isScanningLargeFiles());
    EXPECT_TRUE(model->isScanningDuplicates());
    EXPECT_EQ(model->destination(), SidebarDestination::duplicates);
    gate.closed = false;
    ASSERT_TRUE(waitForLargeFileScan(*model));
    ASSERT_TRUE(waitForDuplicateScan(*model));

    EXPECT_EQ(paths(model->largeFiles()), (QStringList{big, copy}));
    EXPECT_EQ(groupPaths(model->duplicateGroups()), (QList<QStringList>{{big, copy}}));
    EXPECT_EQ(model->largeFileMessage(), largeFound);
    EXPECT_EQ(model->duplicateMessage(), duplicateFound);
    QStringList events = storage.fixture.eventLines().mid(1);
    events.sort(); // the two scans may end in either order
    // In alphabetical order, not in time. The same two files count as 1 set for one tool and as 2
    // results for the other.
    EXPECT_EQ(events, (QStringList{u"duplicateScan completed 1 0"_s, u"duplicateScan started"_s,
                                   u"largeFileScan completed 2 0"_s, u"largeFileScan started"_s}));
}

// Withdrawing the folder only cancels the scan: the task stays until its end is processed, and
// what the walk found is dropped then. A first full scan supplies the date that a cancelled one
// must leave alone.
TEST(AppViewModelStorageScanTest, WithdrawingAFolderCancelsTheRunningScan)
{
    for (const Tool &tool : tools) {
        // Withdrawn while the walk is held, or after it had already ended
        // but before its report was published: both end cancelled.
        for (const bool afterWalk : {false, true}) {
            SCOPED_TRACE(std::string(tool.name) + (afterWalk ? " after the walk" : " mid-walk"));
            StorageHome storage;
            ScanGate gate;
            const auto model = storage.makeViewModel(&gate);
            storage.approve(*model, u"A"_s);
            const QString b = storage.approve(*model, u"B"_s);
            storage.file(u"A/one.bin"_s, largeMinimum, 1);
            storage.file(u"B/two.bin"_s, largeMinimum, 1);
            (model.get()->*tool.run)();
            ASSERT_TRUE(tool.wait(*model));
            const std::optional<Date> previous = (model.get()->*tool.lastScanDate)();
            ASSERT_TRUE(previous);
            (model.get()->*tool.setFolder)(b);

            if (afterWalk) {
                (model.get()->*tool.run)();
                // The walk has ended once the pools are idle; no events are
                // processed here, so its report waits in the queue.
                ASSERT_TRUE(background::waitForDone(20'000));
            } else {
                gate.closed = true;
                (model.get()->*tool.run)();
                ASSERT_TRUE(QTest::qWaitFor([&] { return gate.arrived > 0; }, 20'000));
            }
            // These paths are in A, which stays approved, so the checks below show that
            // withdrawing B empties both selections as a whole.
            model->setSelectedLargeFilePaths({storage.folder(u"A/one.bin"_s)});
            model->setSelectedDuplicatePaths({storage.folder(u"A/one.bin"_s)});
            model->setFolderAccess(b, false);
            EXPECT_TRUE((model.get()->*tool.hasTask)()); // cancelled, not cleared
            EXPECT_TRUE(model->selectedLargeFilePaths().isEmpty());
            EXPECT_TRUE(model->selectedDuplicatePaths().isEmpty());
            gate.closed = false;
            ASSERT_TRUE(tool.wait(*model));

            EXPECT_EQ((model.get()->*tool.message)(), tool.cancelledMessage);
            EXPECT_TRUE(model->largeFiles().isEmpty());
            EXPECT_TRUE(model->duplicateGroups().isEmpty());
            EXPECT_TRUE(model->largeFileIssues().isEmpty());
            EXPECT_TRUE(model->duplicateIssues().isEmpty());
            EXPECT_EQ((model.get()->*tool.lastScanDate)(), previous);
            EXPECT_FALSE((model.get()->*tool.hasTask)());
            EXPECT_FALSE(model->largeFileFolder());
            EXPECT_FALSE(model->duplicateFolder());
            // Skips the launch line and the two lines of the first scan. No completed line may
            // appear, even when the walk itself had ended.
            EXPECT_EQ(storage.fixture.eventLines().mid(3),
                      (QStringList{event(tool, "started"), event(tool, "cancelled")}));

            // The next scan covers what is still approved.
            (model.get()->*tool.run)();
            ASSERT_TRUE(tool.wait(*model));
            // Only the cancelled text is ruled out, because the tools now differ: A still holds a
            // large file, but that one file has no duplicate left.
            EXPECT_NE((model.get()->*tool.message)(), tool.cancelledMessage);
        }
    }
}

// An error on a worker thread has to reach the model and end the scan there, with the task cleared
// and a message set. The message carries the system's reason and the log only the category and
// code, so the path in the exception appears in neither.
TEST(AppViewModelStorageScanTest, AScanThatThrowsEndsAsFailedWithItsCategory)
{
    for (const Tool &tool : tools) {
        SCOPED_TRACE(tool.name);
        StorageHome storage;
        AppEnvironment environment = storage.fixture.environment();
        // Thrown on one of the scan's own worker threads.
        environment.storageToolsService = StorageToolsService(FileWalker([](WalkStep, const QString &) -> int {
            throw std::system_error(EMFILE, std::generic_category(), "/private/path");
        }));
        AppViewModel model(environment);
        storage.approve(model, u"A"_s);
        storage.file(u"A/big.bin"_s, largeMinimum, 1);
        (model.*tool.run)();
        ASSERT_TRUE(tool.wait(model));

        const bool large = tool.destination == SidebarDestination::largeFiles;
        const QString reason = QString::fromLocal8Bit(std::strerror(EMFILE));
        EXPECT_EQ((model.*tool.message)(), (large ? u"The large-file scan could not finish: "_s
                                                  : u"The duplicate scan could not finish: "_s)
                                               + reason);
        EXPECT_FALSE((model.*tool.hasTask)());
        EXPECT_FALSE((model.*tool.lastScanDate)());
        // The expected line relies on EMFILE having the value 24, as it does on Linux.
        EXPECT_EQ(storage.fixture.eventLines().mid(1), (QStringList{event(tool, "started"),
                                                                    event(tool, "failed system=24")}));
    }
}
