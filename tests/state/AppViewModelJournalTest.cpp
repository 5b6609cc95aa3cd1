/*
 * Checks how a removal's journal turns into saved receipts: while a clean-up runs, when it fails,
 * and at the next start after a kill. Many of the tests build by hand what a killed run leaves,
 * that is journal lines plus items and info files in a Trash, and then create a view model, which
 * folds the journal as it starts. A line recorded with a TrashReservation is an intent, written
 * before the rename, and has to be proved against the Trash; a line without one is a result and
 * counts by itself. The outcome is then compared in three places: the model's histories, the
 * stores read afresh from disk, and the journal file, which is gone once nothing in it waits. All
 * setup must therefore be on disk before the model exists.
 */
#include "support/AppFixture.h"
#include "core/WatchedMove.h"
#include "platform/AtomicFile.h"
#include "support/TrashFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

using testsupport::AppFixture;
using testsupport::daysAgo;

namespace {

// Three old diagnostic reports, all recommended.
void makeReports(const AppFixture &fixture)
{
    // The tests that use these reports expect exactly three selected findings, so a name added or
    // dropped here changes their counts.
    for (const char *name : {"a.crash", "b.crash", "c.crash"}) {
        testsupport::makeEntry(fixture.homePath(),
                               {QStringLiteral("Library/Logs/DiagnosticReports/") + QString::fromUtf8(name), 10,
                                daysAgo(20)});
    }
}

// The data folder that the receipt stores, the journal and the home Trash are all found from; the
// helpers below derive their paths from it.
QString supportOf(const AppFixture &fixture) { return fixture.path(QStringLiteral(".local/share")); }

// pathIn() gives an optional that is read unchecked here, so the support folder has to be one it
// accepts.
QString journalOf(const AppFixture &fixture) { return *RemovalJournal::pathIn(supportOf(fixture)); }

// Waits by running the event loop, so the scan's results can reach the model. A failed ASSERT
// leaves this helper alone and the calling test goes on, which is why callers that need the
// findings check selectedCount() next.
void scan(AppViewModel &model)
{
    // isScanning() must be true by the time this returns: the wait below ends at its first look if
    // it is not.
    model.runScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanning(); }, 20'000));
}

// An item of a run, in the fixture's Trash.
CleanupOutcome movedOutcome(const AppFixture &fixture, const QString &name)
{
    // The original is a mere name: no file is made there. What really exists is the item in the
    // Trash, so an intent or a result for this outcome can both be borne out.
    const QString original = QStringLiteral("/h/Library/Logs/") + name;
    return CleanupOutcome{QUuid::createUuid(), name, original,
                          testsupport::makeTrashedItem(supportOf(fixture), name, original), 5, true,
                          QStringLiteral("Moved to Trash")};
}

// Reads the journal through a reader and a Trash of its own, apart from any model's, so a test can
// look at it in the middle of a run. The callback answers for the intents, and value() throws if
// the journal could not be read, which fails the test.
RemovalJournalContents journalContents(AppFixture &fixture)
{
    const Trash trash(fixture.environment().trashLocation);
    return RemovalJournal(journalOf(fixture))
        .read([&trash](const TrashReservation &reservation, const QString &originalPath) {
            return trash.presence(reservation, originalPath);
        })
        .value();
}

// What a move reserved for an item a fixture put in the Trash.
TrashReservation reservationOf(const CleanupOutcome &outcome)
{
    // Where the original is still in place, tests pass it as the second argument. These items
    // already stand in the Trash, so their path there serves as both the target and the item to
    // identify.
    return testsupport::reservationFor(*outcome.trashedPath, *outcome.trashedPath);
}

} // namespace

// Looks at the journal from inside the run, through the clock hook, and again after it. The lines
// must be there while the receipt is not yet saved, and be gone afterwards.
TEST(AppViewModelJournalTest, ARemovalJournalsEachItemUntilItsReceiptIsSaved)
{
    AppFixture fixture;
    makeReports(fixture);
    AppEnvironment environment = fixture.environment();
    // Dated after the last item: what the journal holds by then.
    std::optional<RemovalJournalContents> duringRun;
    // Set before the model is built, as the environment is handed over at construction. The hook
    // still returns the real time, so the receipt is dated as usual.
    environment.cleanupService.now = [&] {
        duringRun = journalContents(fixture);
        return Date::now();
    };
    AppViewModel model(environment);
    scan(model);
    ASSERT_EQ(model.selectedCount(), 3);

    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 20'000));

    // Without this check a clean-up that never asked for the date would leave nothing to compare.
    ASSERT_TRUE(duringRun.has_value());
    ASSERT_EQ(duringRun->cleanupReceipts.size(), 1);
    EXPECT_TRUE(duringRun->uninstallReceipts.isEmpty());
    ASSERT_EQ(model.receipts().size(), 1);
    const CleanupReceipt &receipt = model.receipts().first();
    EXPECT_EQ(receipt.succeededCount(), 3);
    // The saved receipt is the journal's run, with the same items.
    EXPECT_EQ(duringRun->cleanupReceipts.first().id, receipt.id);
    // Outcomes are compared whole, ids and Trash paths included, so a journal that names the right
    // files under other ids would fail here.
    EXPECT_EQ(duringRun->cleanupReceipts.first().outcomes, receipt.outcomes);
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model.receipts());
    // isCleaning() can turn false before the run's lines have been dropped, so the background work
    // has to end before the file's absence means anything.
    ASSERT_TRUE(testsupport::settleBackgroundWork());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

// Replaces the rename itself with one that looks in the journal first and adds the name it finds
// to `named`. A move that reached its rename unnamed would leave a gap in that list.
TEST(AppViewModelJournalTest, ACleanupNamesEachItemInTheJournalBeforeItsRename)
{
    AppFixture fixture;
    makeReports(fixture);
    AppEnvironment environment = fixture.environment();
    QStringList named;
    environment.cleanupService.trashLocation.rename = testsupport::renameNamedInJournal(journalOf(fixture), named);
    AppViewModel model(environment);
    scan(model);
    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 20'000));

    // Sorted because the order in which the clean-up takes its items is no part of what is
    // checked.
    named.sort();
    EXPECT_EQ(named, (QStringList{QStringLiteral("a.crash"), QStringLiteral("b.crash"), QStringLiteral("c.crash")}));
    EXPECT_EQ(model.receipts().first().succeededCount(), 3);
}

// Mixes in one journal a clean-up run, an uninstall run and a run that the store already holds.
// Each must end in its own history once, with its items in the order of their lines.
TEST(AppViewModelJournalTest, AtStartEachRunLeftInTheJournalJoinsItsOwnHistoryOnce)
{
    AppFixture fixture;
    const QString support = supportOf(fixture);
    // A run whose receipt was saved before its lines were dropped.
    const CleanupReceipt saved{QUuid::createUuid(), Date{100}, {movedOutcome(fixture, QStringLiteral("saved.log"))}};
    ReceiptStore(support).add(saved);
    const QUuid cleanupRun = QUuid::createUuid();
    const QUuid uninstallRun = QUuid::createUuid();
    const CleanupOutcome first = movedOutcome(fixture, QStringLiteral("first.log"));
    const CleanupOutcome second = movedOutcome(fixture, QStringLiteral("second.log"));
    const UninstallOutcome bundle{QUuid::createUuid(), QStringLiteral("Tool.app"),
                                  QStringLiteral("/h/Applications/Tool.app"),
                                  testsupport::makeTrashedItem(support, QStringLiteral("Tool.app"),
                                                               QStringLiteral("/h/Applications/Tool.app")),
                                  true,
                                  QStringLiteral("Moved to Trash")};
    {
        // The block closes this journal object before the model opens the same file.
        RemovalJournal journal(journalOf(fixture));
        journal.record(cleanupRun, first);
        journal.record(uninstallRun, QStringLiteral("Tool"), QStringLiteral("com.example.tool"), bundle);
        // A result for a receipt that is already saved. It must be matched by the run's id and
        // merged, so the history holds two clean-up receipts and not three.
        journal.record(saved.id, saved.outcomes.first());
        // Written after the lines of two other runs on purpose: items are gathered by run id and
        // not by standing next to each other.
        journal.record(cleanupRun, second);
    }

    const auto model = fixture.makeViewModel();
    ASSERT_EQ(model->receipts().size(), 2);
    // The history has the newest run first. The saved receipt is dated 100, far in the past, so
    // the folded run stands ahead of it.
    const CleanupReceipt &folded = model->receipts().first();
    EXPECT_EQ(folded.id, cleanupRun);
    EXPECT_EQ(folded.outcomes, (QList<CleanupOutcome>{first, second}));
    EXPECT_EQ(model->receipts().last(), saved);
    ASSERT_EQ(model->uninstallReceipts().size(), 1);
    const UninstallReceipt &uninstall = model->uninstallReceipts().first();
    // The application's name and bundle identifier have no other source than the journal line, so
    // they show that the line carries all a receipt needs.
    EXPECT_EQ(uninstall.id, uninstallRun);
    EXPECT_EQ(uninstall.applicationName, QStringLiteral("Tool"));
    EXPECT_EQ(uninstall.bundleIdentifier, QStringLiteral("com.example.tool"));
    EXPECT_EQ(uninstall.outcomes, QList<UninstallOutcome>{bundle});

    // The stores are read again from disk: a model that showed the runs without having saved them
    // would lose them once the journal is gone.
    EXPECT_EQ(ReceiptStore(support).load(), model->receipts());
    EXPECT_EQ(UninstallReceiptStore(support).load(), model->uninstallReceipts());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
    // Nothing is added twice at the next start.
    EXPECT_EQ(fixture.makeViewModel()->receipts(), model->receipts());
}

namespace {

// Counts the files renamed onto each name in a folder while it lives: every
// save of a store or rewrite of the journal is one.
class RenamesInto final {
public:
    // Counting starts here, so anything renamed before this object was made is not seen. The
    // descriptor is non-blocking so that count() can read until nothing is pending instead of
    // hanging.
    explicit RenamesInto(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO), 0);
    }
    // Closing the inotify descriptor also drops its watch.
    ~RenamesInto() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    RenamesInto(const RenamesInto &) = delete;
    RenamesInto &operator=(const RenamesInto &) = delete;

    // Reads all pending events, adds them to the totals and returns the total for `name`, 0 if it
    // was never seen. The first call takes the events of the other names as well, so later calls
    // answer from the totals and the order of calls does not matter.
    int count(const QString &name)
    {
        // Aligned for inotify_event because the bytes are read in place as that type. It must hold
        // at least one whole event with its name, or read() fails and the loop would end as if
        // nothing had happened.
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t size = 0;
        // With nothing left to read, the non-blocking read() returns -1 and ends the loop.
        while ((size = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            // One read can return several events of different lengths, so the step is taken from
            // each event and not from a fixed size.
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // The kernel has dropped events by then. The count would be too low and a check
                // for 0 or 1 could pass wrongly, so the test fails instead.
                if ((event->mask & IN_Q_OVERFLOW) != 0) {
                    ADD_FAILURE() << "too many events to count";
                }
                // Events that name no file, such as the overflow one, have a length of 0 and no
                // name to read.
                if (event->len > 0) {
                    ++m_counts[QFile::decodeName(event->name)];
                }
                // The length covers the name with its padding. For "cleanup-receipts.json", 21
                // characters and a null padded to 32 bytes, the step is 16 + 32 = 48.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_counts.value(name);
    }

private:
    int m_fd;
    // Totals since construction; they are never reset, as an event can be read from the descriptor
    // just once.
    QHash<QString, int> m_counts;
};

} // namespace

// Two runs, each with an intent and no result, as a kill leaves them. The one whose item is found
// in the Trash gets a receipt; the other must leave neither a receipt nor a line.
TEST(AppViewModelJournalTest, AtStartARunWithNothingLeftInTheTrashLeavesNoReceiptAndItsLinesGo)
{
    AppFixture fixture;
    const CleanupOutcome inTrash = movedOutcome(fixture, QStringLiteral("in-trash.log"));
    CleanupOutcome neverMoved = movedOutcome(fixture, QStringLiteral("never-moved.log"));
    // Points the intent at a name that nothing holds. The item made under the plain name stays in
    // the Trash, so a fold that looked for something similar instead of this very path would be
    // caught.
    neverMoved.trashedPath = fixture.trashFilesPath() + QStringLiteral("/never-moved 2.log");
    const QUuid killedAfterRename = QUuid::createUuid();
    const QUuid killedBeforeRename = QUuid::createUuid();
    {
        RemovalJournal journal(journalOf(fixture));
        journal.record(killedAfterRename, inTrash, reservationOf(inTrash));
        journal.record(killedBeforeRename, neverMoved, reservationOf(neverMoved));
    }

    const auto model = fixture.makeViewModel();
    ASSERT_EQ(model->receipts().size(), 1);
    EXPECT_EQ(model->receipts().first().id, killedAfterRename);
    EXPECT_EQ(model->receipts().first().outcomes, QList<CleanupOutcome>{inTrash});
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

// Folds 200 clean-up runs of three items and 200 uninstall runs. The journal holds 200 × 3 × 2 +
// 200 = 1400 lines, yet each store may be written once, so the cost of a start does not grow by
// one save per run.
TEST(AppViewModelJournalTest, ManyRunsFoldInOneWriteOfEachStore)
{
    constexpr int runs = 200;
    constexpr int itemsPerRun = 3;
    AppFixture fixture;
    const QString support = supportOf(fixture);
    {
        RemovalJournal journal(journalOf(fixture));
        for (int run = 0; run < runs; ++run) {
            const QUuid id = QUuid::createUuid();
            for (int item = 0; item < itemsPerRun; ++item) {
                const CleanupOutcome outcome = movedOutcome(fixture, QStringLiteral("r%1-%2.log").arg(run).arg(item));
                // The intent and then the result of the same item, as a finished move leaves them.
                // The pair must count as one outcome, which the check for three outcomes in each
                // receipt shows.
                journal.record(id, outcome, reservationOf(outcome));
                journal.record(id, outcome);
            }
            // The bundles share a display name and an original path, but each needs its own name
            // in the Trash to be a separate item there.
            const UninstallOutcome bundle{QUuid::createUuid(), QStringLiteral("Tool.app"),
                                          QStringLiteral("/h/Applications/Tool.app"),
                                          testsupport::makeTrashedItem(support, QStringLiteral("Tool-%1.app").arg(run),
                                                                       QStringLiteral("/h/Applications/Tool.app")),
                                          true, QStringLiteral("Moved to Trash")};
            journal.record(QUuid::createUuid(), QStringLiteral("Tool"), QStringLiteral("com.example.tool"), bundle);
        }
    }
    // Made after the journal is filled and before the model, so the counts cover the fold alone.
    // The stores are saved in the journal's folder, so one watch sees all three files.
    RenamesInto renames(QFileInfo(journalOf(fixture)).path());

    const auto model = fixture.makeViewModel();
    EXPECT_EQ(model->receipts().size(), runs);
    EXPECT_EQ(model->uninstallReceipts().size(), runs);
    for (const CleanupReceipt &receipt : model->receipts()) {
        EXPECT_EQ(receipt.outcomes.size(), itemsPerRun);
    }
    EXPECT_EQ(renames.count(QStringLiteral("cleanup-receipts.json")), 1);
    EXPECT_EQ(renames.count(QStringLiteral("uninstall-receipts.json")), 1);
    // Every run settled: the journal goes without being written again.
    EXPECT_EQ(renames.count(QStringLiteral("removals.journal")), 0);
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
    EXPECT_EQ(ReceiptStore(support).load(), model->receipts());
    EXPECT_EQ(UninstallReceiptStore(support).load(), model->uninstallReceipts());
}

// The point at which the quit meets the fold is left to chance. The test therefore accepts either
// end state and then checks that both lead to the same 600 receipts.
TEST(AppViewModelJournalTest, AQuitAskedForDuringTheFoldLosesNothingForTheNextStart)
{
    AppFixture fixture;
    {
        RemovalJournal journal(journalOf(fixture));
        for (int run = 0; run < 600; ++run) {
            journal.record(QUuid::createUuid(), movedOutcome(fixture, QStringLiteral("r%1.log").arg(run)));
        }
    }
    // Kept byte for byte, so that even a journal cut or rewritten in part would show.
    const QByteArray before = testsupport::contentsOf(journalOf(fixture));

    {
        // Whatever the fold had done by then: the journal whole or gone,
        // never cut, and every run either saved or still in it.
        AppViewModel model(fixture.environment());
        // Called straight after construction, without waiting for the fold as the other tests do.
        model.settleBeforeQuit(-1);
        const bool folded = !QFileInfo::exists(journalOf(fixture));
        EXPECT_TRUE(folded || testsupport::contentsOf(journalOf(fixture)) == before);
        // A journal that is gone is right only if the store already has all of its runs.
        if (folded) {
            EXPECT_EQ(ReceiptStore(supportOf(fixture)).load().size(), 600);
        }
    }

    // The first model has been destroyed by the end of the block, so this is a true second start.
    // It finds the runs in the store or folds them now, and the total is 600 either way.
    EXPECT_EQ(fixture.makeViewModel()->receipts().size(), 600);
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

namespace {

// A file put at `relative` below the fixture's home; returns its path.
QString makeFile(const AppFixture &fixture, const QString &relative)
{
    testsupport::makeEntry(fixture.homePath(), {relative, 1});
    return fixture.path(relative);
}

// A run's item whose move ended after the Trash wrote its info file and the
// journal its intent, before the rename: the item is still in its place.
CleanupOutcome intentBeforeRename(AppFixture &fixture, const QUuid &run, const QString &relative)
{
    // The file has to exist before the reservation is made below, since that is to stand for this
    // very file.
    const QString original = makeFile(fixture, relative);
    const QString name = QFileInfo(original).fileName();
    // The info file carries the item's name with .trashinfo added; that shared name is what pairs
    // it with its place in the files folder.
    testsupport::makeEntry(supportOf(fixture), {QStringLiteral("Trash/info/") + name + QStringLiteral(".trashinfo"), 0,
                                                std::nullopt, false, {}, testsupport::trashInfo(original)});
    // The files folder is made but left empty: a case can then rename the item into it, and until
    // then nothing stands at the trashed path.
    EXPECT_TRUE(QDir().mkpath(fixture.trashFilesPath()));
    const CleanupOutcome outcome{QUuid::createUuid(), name, original, fixture.trashFilesPath() + u'/' + name, 1, true,
                                 QStringLiteral("Moved to Trash")};
    // Passing the reservation is what makes this line an intent and not a result.
    RemovalJournal(journalOf(fixture)).record(run, outcome, testsupport::reservationFor(*outcome.trashedPath, original));
    return outcome;
}

QString infoFileOf(const AppFixture &fixture, const QString &name)
{
    return supportOf(fixture) + QStringLiteral("/Trash/info/") + name + QStringLiteral(".trashinfo");
}

} // namespace

// Changes the disk between an intent and the next start so that a simple test would mislead: a
// file at the original, or one at the trashed path, does not tell whether this move took place.
// Ends with a volume's Trash that is reached through a link.
TEST(AppViewModelJournalTest, AnIntentCountsByTheVeryItemItReservedWhateverStandsAtTheOriginal)
{
    const QString uid = QString::number(::getuid());
    const struct {
        const char *name;
        // What happened between the intent and the next start.
        std::function<void(AppFixture &, const CleanupOutcome &)> since;
        // Whether the run is to have a receipt after the next start.
        bool receipt;
    } cases[] = {
        // The cache's owner wrote it again before the next start.
        {"renamed, then the original written again",
         [](AppFixture &fixture, const CleanupOutcome &intended) {
             // A rename keeps the file's identity, so the item in the Trash is still the reserved
             // one, while the new file at the original is another.
             ASSERT_TRUE(QFile::rename(intended.originalPath, *intended.trashedPath));
             makeFile(fixture, QStringLiteral("Library/Logs/same.log"));
         },
         true},
        {"never renamed, the Trash emptied and another file trashed under its name",
         [](AppFixture &fixture, const CleanupOutcome &) {
             // Frees the name, so that the next file trashed as same.log lands on the path the
             // intent names.
             ASSERT_TRUE(QDir(supportOf(fixture) + QStringLiteral("/Trash")).removeRecursively());
             const QString other = makeFile(fixture, QStringLiteral("Elsewhere/same.log"));
             ASSERT_TRUE(Trash(fixture.environment().trashLocation).moveToTrash(fixture.homePath(), other).succeeded());
         },
         false},
        // A later removal moved the item itself into the freed name: that
        // move is the later one's, not this one's.
        {"never renamed, then the item itself trashed later under its name",
         [](AppFixture &fixture, const CleanupOutcome &intended) {
             ASSERT_TRUE(QDir(supportOf(fixture) + QStringLiteral("/Trash")).removeRecursively());
             const TrashResult later =
                 Trash(fixture.environment().trashLocation).moveToTrash(fixture.homePath(), intended.originalPath);
             ASSERT_TRUE(later.succeeded());
             // The case depends on the later move getting the very path of the intent. Item and
             // path then both match, and still the move is not this run's.
             ASSERT_EQ(later.trashedPath, *intended.trashedPath);
         },
         false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        AppFixture fixture;
        const QUuid run = QUuid::createUuid();
        const CleanupOutcome intended = intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/same.log"));
        // Must run after the intent is written and before the model below, which settles the
        // intent as it starts.
        entry.since(fixture, intended);

        const auto model = fixture.makeViewModel();
        if (entry.receipt) {
            ASSERT_EQ(model->receipts().size(), 1);
            EXPECT_EQ(model->receipts().first().outcomes, QList<CleanupOutcome>{intended});
        } else {
            EXPECT_TRUE(model->receipts().isEmpty());
        }
        EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
        // Gone in all three cases: an intent that is disproved is settled just as one that is
        // proved.
        EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
        // What is in the Trash keeps its info file.
        EXPECT_TRUE(QFileInfo::exists(infoFileOf(fixture, QStringLiteral("same.log"))));
    }

    // A Trash a move would refuse proves nothing: a volume's Trash folder
    // that is a link, holding an item and info file made to match.
    AppFixture fixture;
    const QString volume = fixture.path(QStringLiteral("Volume"));
    const QString original = makeFile(fixture, QStringLiteral("Volume/data/x.log"));
    // The info file gives the path relative to the volume's top folder, data/x.log, as a volume's
    // Trash does, so its content matches the intent.
    testsupport::makeTree(fixture.path(QStringLiteral("Crafted")),
                          {{QStringLiteral("info/x.log.trashinfo"), 0, std::nullopt, false, {},
                            testsupport::trashInfo(QStringLiteral("data/x.log"))}});
    ASSERT_TRUE(QDir().mkpath(fixture.path(QStringLiteral("Crafted/files"))));
    // Makes .Trash-<uid> a link to the crafted folder instead of a folder of its own.
    testsupport::makeTree(volume, {{QStringLiteral(".Trash-") + uid, 0, std::nullopt, false,
                                    fixture.path(QStringLiteral("Crafted"))}});
    const QString trashed = volume + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/x.log");
    // Taken while the item is still at its original; the rename below then brings that same item
    // to the trashed path through the link. Item, info file and path all fit, which leaves the
    // link as the one reason to refuse.
    const TrashReservation reservation = testsupport::reservationFor(trashed, original);
    ASSERT_TRUE(QFile::rename(original, fixture.path(QStringLiteral("Crafted/files/x.log"))));
    RemovalJournal(journalOf(fixture))
        .record(QUuid::createUuid(),
                CleanupOutcome{QUuid::createUuid(), QStringLiteral("x.log"), original, trashed, 1, true,
                               QStringLiteral("Moved to Trash")},
                reservation);
    EXPECT_TRUE(fixture.makeViewModel()->receipts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

namespace {

// The Trash and journal a clean-up of `count` logs leaves when it is killed
// right after the rename of item `renamed` (counted from 1): the items
// before it have their intent and result, that one its intent alone, and
// the rest never went. Returns the outcomes of the items moved.
QList<CleanupOutcome> killedAfterRename(AppFixture &fixture, const QUuid &run, int count, int renamed)
{
    // For count 6 and renamed 3, items 1 and 2 get an intent and a result, item 3 an intent alone,
    // and items 4 to 6 are created but stay where they are. Three outcomes are returned.
    RemovalJournal journal(journalOf(fixture));
    const RemovalWatch<CleanupOutcome> watch = journal.watch(run);
    const Trash trash(fixture.environment().trashLocation);
    QList<CleanupOutcome> moved;
    for (int index = 1; index <= count; ++index) {
        const QString original = makeFile(fixture, QStringLiteral("Library/Logs/item-%1.log").arg(index));
        if (index > renamed) {
            continue;
        }
        // The trashed path is still empty because the name is known only once the Trash has
        // reserved one.
        CleanupOutcome outcome{QUuid::createUuid(), QFileInfo(original).fileName(), original, std::nullopt, 1, true,
                               QStringLiteral("Moved to Trash")};
        WatchedMove<CleanupOutcome> move(watch, outcome);
        // The callback from reserved() is how the intent gets written: the Trash calls it with the
        // name it has reserved, ahead of the rename.
        const TrashResult result = trash.moveToTrash(fixture.homePath(), original, {}, move.reserved());
        EXPECT_TRUE(result.succeeded()) << result.message.toStdString();
        outcome.trashedPath = result.trashedPath;
        // Skipping finish() for the last moved item is what stands for the kill: its rename is
        // done, but no result follows.
        if (index < renamed) {
            move.finish(outcome);
        }
        moved.append(outcome);
    }
    return moved;
}

} // namespace

// The same killed run, two results and one intent, meets four fates of the Trash. Results count
// whatever is left there; the intent counts as long as its item can be found, so the expected
// number is 3 or 2.
TEST(AppViewModelJournalTest, EveryMoveTheJournalProvesIsReceiptedWhateverBecameOfTheTrash)
{
    const struct {
        const char *name;
        // What happened before the next start; returns the home it is made
        // on, when that is another name for the fixture's.
        std::function<std::optional<QString>(AppFixture &)> since;
        // Of the three moved items, those receipted: the last one is told
        // by its intent alone.
        int receipted;
    } cases[] = {
        {"nothing", [](AppFixture &) { return std::nullopt; }, 3},
        {"the Trash emptied",
         [](AppFixture &fixture) {
             // Empties the Trash but leaves both of its folders standing, unlike the next case,
             // which takes the Trash folder itself away.
             for (const char *folder : {"files", "info"}) {
                 const QString path = supportOf(fixture) + QStringLiteral("/Trash/") + QString::fromUtf8(folder);
                 EXPECT_TRUE(QDir(path).removeRecursively() && QDir().mkpath(path));
             }
             return std::nullopt;
         },
         2},
        {"the whole Trash folder removed",
         [](AppFixture &fixture) {
             EXPECT_TRUE(QDir(supportOf(fixture) + QStringLiteral("/Trash")).removeRecursively());
             return std::nullopt;
         },
         2},
        {"the home reached through a link",
         [](AppFixture &fixture) -> std::optional<QString> {
             const QString link = fixture.homePath() + QStringLiteral("-link");
             // The journal's lines name the home by its first path, while the next start sees it
             // through this link. The intent must still be recognised as the home Trash's.
             EXPECT_EQ(::symlink(QFile::encodeName(fixture.homePath()).constData(), QFile::encodeName(link).constData()),
                       0);
             return link;
         },
         3},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        AppFixture fixture;
        const QUuid run = QUuid::createUuid();
        const QList<CleanupOutcome> moved = killedAfterRename(fixture, run, 6, 3);
        const std::optional<QString> otherName = entry.since(fixture);
        // The link stands beside the fixture's home and not in it, so it is removed here. Removing
        // a link leaves its target alone.
        const auto removeLink = qScopeGuard([&] {
            if (otherName) {
                QFile::remove(*otherName);
            }
        });

        // Declared outside the `if` so that the second fixture lives as long as the model made
        // from it.
        std::optional<AppFixture> linked;
        if (otherName) {
            linked.emplace(*otherName);
        }
        const auto model = (linked ? *linked : fixture).makeViewModel();
        ASSERT_EQ(model->receipts().size(), 1);
        EXPECT_EQ(model->receipts().first().id, run);
        // Outcomes keep the order of the moves, so the first two are those with results; the third
        // is the one told by its intent.
        EXPECT_EQ(model->receipts().first().outcomes, moved.first(entry.receipted));
        EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
        // Nothing waits: the home Trash is never out of sight.
        EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
    }
}

// Two starts: one with the volume away, when what is proved is saved and the one unclear intent
// stays in the journal, and one with it back, when that item is added to the receipt its run
// already has.
TEST(AppViewModelJournalTest, AnIntentInAVolumesTrashOutOfSightWaitsAloneAndJoinsItsRunsReceiptLater)
{
    AppFixture fixture;
    // A volume's Trash, named relative to the volume's top folder; the
    // volume is not mounted at the first start.
    const QString volume = fixture.path(QStringLiteral("Volume"));
    const QString volumeTrash = volume + QStringLiteral("/.Trash-") + QString::number(::getuid());
    const QString original = makeFile(fixture, QStringLiteral("Volume/data/away.log"));
    const QUuid far = QUuid::createUuid();
    const QUuid near = QUuid::createUuid();
    const CleanupOutcome away{QUuid::createUuid(),
                              QStringLiteral("away.log"),
                              original,
                              volumeTrash + QStringLiteral("/files/away.log"),
                              5,
                              true,
                              QStringLiteral("Moved to Trash")};
    // Made while the volume is still in place, as the item has to be there to be identified.
    const TrashReservation reservation = testsupport::reservationFor(*away.trashedPath, original);
    const CleanupOutcome here = movedOutcome(fixture, QStringLiteral("here.log"));
    const CleanupOutcome nearby = movedOutcome(fixture, QStringLiteral("nearby.log"));
    {
        // Run `far` has a result in the home Trash and an intent on the volume; run `near` is
        // there to show that a waiting item does not hold up other runs.
        RemovalJournal journal(journalOf(fixture));
        journal.record(far, here);
        journal.record(far, away, reservation);
        journal.record(near, nearby);
    }
    // The volume away: its top folder is not there.
    const QString parked = fixture.path(QStringLiteral("Parked"));
    // Renaming the top folder takes the item, and any Trash beside it, out of sight in one step.
    ASSERT_TRUE(QFile::rename(volume, parked));

    {
        const auto model = fixture.makeViewModel();
        ASSERT_EQ(model->receipts().size(), 2);
        for (const CleanupReceipt &receipt : model->receipts()) {
            // The run with the waiting item already gets a receipt, holding the one outcome that
            // is proved.
            EXPECT_EQ(receipt.outcomes, QList<CleanupOutcome>{receipt.id == far ? here : nearby});
        }
        EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
    }
    // Only the waiting item's line is left.
    const RemovalJournalContents waiting = journalContents(fixture);
    EXPECT_EQ(waiting.runs, QSet<QUuid>{far});
    EXPECT_EQ(waiting.waiting, (QSet<JournalItem>{JournalItem{far, away.id}}));
    // Three lines were written. The two that now have receipts are gone, so a later start cannot
    // add them again.
    EXPECT_EQ(testsupport::contentsOf(journalOf(fixture)).count('\n'), 1);

    // The volume is back, with the item its move left there.
    ASSERT_TRUE(QFile::rename(parked, volume));
    // Builds what a completed move would have left: the info file, the files folder and, by the
    // rename below, the same item the reservation was made for.
    testsupport::makeTree(volumeTrash, {{QStringLiteral("info/away.log.trashinfo"), 0, std::nullopt, false, {},
                                         testsupport::trashInfo(QStringLiteral("data/away.log"))}});
    ASSERT_TRUE(QDir().mkpath(volumeTrash + QStringLiteral("/files")));
    ASSERT_TRUE(QFile::rename(original, *away.trashedPath));
    const auto model = fixture.makeViewModel();
    ASSERT_EQ(model->receipts().size(), 2);
    for (const CleanupReceipt &receipt : model->receipts()) {
        // The late item joins under the same run id, behind the one already saved, so there are
        // still two receipts and not three.
        EXPECT_EQ(receipt.outcomes, receipt.id == far ? (QList<CleanupOutcome>{here, away}) : QList<CleanupOutcome>{nearby});
    }

    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

// The counterpart of the test above: there the volume's top folder was missing and the intent
// waited; here the folder stands and its Trash does not, so waiting longer would bring nothing.
TEST(AppViewModelJournalTest, AnIntentInAVolumeWhoseTrashWasDeletedWhileMountedWaitsForNothing)
{
    AppFixture fixture;
    const QString volume = fixture.path(QStringLiteral("Volume"));
    const QString original = makeFile(fixture, QStringLiteral("Volume/data/x.log"));
    // This Trash folder is never created; the path appears in the journal alone.
    const QString trashed = volume + QStringLiteral("/.Trash-") + QString::number(::getuid()) + QStringLiteral("/files/x.log");
    // The top folder is on the item's device: the volume is here, and its
    // Trash is gone.
    RemovalJournal(journalOf(fixture))
        .record(QUuid::createUuid(),
                CleanupOutcome{QUuid::createUuid(), QStringLiteral("x.log"), original, trashed, 1, true,
                               QStringLiteral("Moved to Trash")},
                testsupport::reservationFor(trashed, original));
    EXPECT_TRUE(fixture.makeViewModel()->receipts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

// Five intents of one run, none of them renamed, each with an info file. One is removed only while
// it is still the one that move wrote and no item stands under its name: left and rotated go, the
// other three stay.
TEST(AppViewModelJournalTest, AtStartTheInfoFileOfAMoveEndedBeforeItsRenameGoesAndNoOtherDoes)
{
    AppFixture fixture;
    const QUuid run = QUuid::createUuid();
    intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/left.log"));
    // The log rotated away before the next start.
    const CleanupOutcome rotated = intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/rotated.log"));
    // With neither an original nor a trashed item left, the info file belongs to nothing and still
    // has to go.
    ASSERT_TRUE(QFile::remove(rotated.originalPath));
    // Its info file names another item since the Trash was emptied.
    intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/renamed.log"));
    // write() returns an error that is empty on success, hence the ASSERT_FALSE.
    ASSERT_FALSE(AtomicFile::write(infoFileOf(fixture, QStringLiteral("renamed.log")),
                                   testsupport::trashInfo(fixture.path(QStringLiteral("Elsewhere/renamed.log")))));
    // Another program took the freed name at another moment.
    const CleanupOutcome reused = intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/reused.log"));
    // Changes the date alone. The path still matches, so the date has to tell the two info files
    // apart.
    ASSERT_FALSE(AtomicFile::write(infoFileOf(fixture, QStringLiteral("reused.log")),
                                   testsupport::trashInfo(reused.originalPath).replace("2024-", "2025-")));
    // Its name holds an item too: whatever that is, its info file stays.
    intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/taken.log"));
    // Puts a file in the Trash under the intent's name. It is not the reserved item, so it earns
    // no receipt, but taking its info file would leave it without a record of where it came from.
    makeFile(fixture, QStringLiteral(".local/share/Trash/files/taken.log"));

    const auto model = fixture.makeViewModel();
    EXPECT_TRUE(model->receipts().isEmpty());
    for (const auto &[name, removed] : {std::pair{"left.log", true}, std::pair{"rotated.log", true},
                                        std::pair{"renamed.log", false}, std::pair{"reused.log", false},
                                        std::pair{"taken.log", false}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(QFileInfo::exists(infoFileOf(fixture, QString::fromUtf8(name))), !removed);
    }
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

// The journal is a safeguard and no condition for removing: when it cannot be written, the items
// still move and the receipt is saved from the run itself.
TEST(AppViewModelJournalTest, AJournalThatCannotBeWrittenIsLoggedOnceAndTheRemovalGoesOn)
{
    AppFixture fixture;
    makeReports(fixture);
    AppEnvironment environment = fixture.environment();
    // A file where the journal's folder should be.
    const QString blocked = fixture.path(QStringLiteral("blocked"));
    ASSERT_FALSE(AtomicFile::write(blocked, "a file"));
    // A path below a plain file cannot be opened and fails with ENOTDIR, the error the log is
    // expected to show.
    environment.removalJournal = blocked + QStringLiteral("/removals.journal");
    AppViewModel model(environment);
    scan(model);
    ASSERT_EQ(model.selectedCount(), 3);
    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 20'000));

    ASSERT_EQ(model.receipts().size(), 1);
    EXPECT_EQ(model.receipts().first().succeededCount(), 3);
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model.receipts());
    const QStringList events = fixture.eventLines();
    // The comparison starts at the removal's first event, so whatever the start or the scan logged
    // before it does not matter.
    const qsizetype started = events.indexOf(QStringLiteral("cleanupRemoval started 3"));
    ASSERT_GE(started, 0);
    // Three items would each write to the journal, yet one failure stands between the start and
    // the end.
    EXPECT_EQ(events.mid(started), (QStringList{QStringLiteral("cleanupRemoval started 3"),
                                                QStringLiteral("cleanupRemoval failed system=%1").arg(ENOTDIR),
                                                QStringLiteral("cleanupRemoval completed 3 0")}));
}

// The run fails after its moves, so its receipt has to come from the journal. Folding must then be
// limited to that run's id, as another run's lines stand in the same file.
TEST(AppViewModelJournalTest, AFailedRemovalFoldsItsOwnRunAloneAndLeavesTheLinesOfOthers)
{
    AppFixture fixture;
    makeReports(fixture);
    AppEnvironment environment = fixture.environment();
    // Thrown once the items have moved: only the journal says what went.
    environment.cleanupService.now = []() -> Date { throw std::bad_alloc(); };
    AppViewModel model(environment);
    // The lines of a run still going on elsewhere, written after the start.
    const QUuid other = QUuid::createUuid();
    const CleanupOutcome otherItem = movedOutcome(fixture, QStringLiteral("other.log"));
    // Recorded after the model is built: the fold at start would otherwise have taken this line
    // into the history.
    RemovalJournal(journalOf(fixture)).record(other, otherItem);
    scan(model);
    ASSERT_EQ(model.selectedCount(), 3);
    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 20'000));
    // The failed run's lines may still be on their way out when isCleaning() turns false, and what
    // is left in the journal is checked below.
    ASSERT_TRUE(testsupport::settleBackgroundWork());

    ASSERT_EQ(model.receipts().size(), 1);
    EXPECT_NE(model.receipts().first().id, other);
    // The three outcomes can only come from the journal, since the clean-up threw before it had a
    // receipt to return.
    EXPECT_EQ(model.receipts().first().succeededCount(), 3);
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model.receipts());
    const RemovalJournalContents left = journalContents(fixture);
    // The other run's line is still there and still yields its item, so it was neither dropped nor
    // damaged by the rewrite.
    EXPECT_EQ(left.runs, QSet<QUuid>{other});
    ASSERT_EQ(left.cleanupReceipts.size(), 1);
    EXPECT_EQ(left.cleanupReceipts.first().outcomes, QList<CleanupOutcome>{otherItem});
}

// Makes the save fail by filling the disk while the store already has a receipt with this run's
// id. Lines may go only once the store holds their outcomes, not merely a receipt of the same run.
TEST(AppViewModelJournalTest, ARunsLinesStayUntilTheStoreHoldsEveryOutcomeTheyProve)
{
    AppFixture fixture;
    // The stores and the journal on a volume of their own, which fills up.
    const QString storeFolder = supportOf(fixture) + QStringLiteral("/Orvelo Velmor");
    ASSERT_TRUE(QDir().mkpath(storeFolder));
    const QByteArray volume = QFile::encodeName(storeFolder);
    // Mounting needs privileges, so the test is skipped where they are missing. The Trash lies
    // outside this small volume, so filling it leaves the trashed items untouched.
    if (::mount("tmpfs", volume.constData(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "mounting is not allowed here";
    }
    // Detaches even if a file is still open there. As it is declared after the fixture it runs
    // first, so the fixture's folder is free of the mount when it is removed.
    const auto unmount = qScopeGuard([&] { ::umount2(volume.constData(), MNT_DETACH); });

    // The store already holds the run's first item: a kill came after that
    // save, before the run's second item was proven.
    const QUuid run = QUuid::createUuid();
    const CleanupOutcome first = movedOutcome(fixture, QStringLiteral("first.log"));
    const CleanupOutcome second = movedOutcome(fixture, QStringLiteral("second.log"));
    ReceiptStore(supportOf(fixture)).add(CleanupReceipt{run, Date::now(), {first}});
    {
        RemovalJournal journal(journalOf(fixture));
        journal.record(run, first);
        journal.record(run, second);
    }
    // Taken before the failing start, to show afterwards that not a byte of the journal changed.
    const QByteArray lines = testsupport::contentsOf(journalOf(fixture));
    {
        QFile fill(storeFolder + QStringLiteral("/filler"));
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
        // QFile buffers its writes, so a full disk may show only at flush(). The work is all in
        // the condition, and at 256k the volume takes at most 64 blocks of 4096 bytes.
        while (fill.write(QByteArray(4096, 'x')) == 4096 && fill.flush()) {
        }
    }

    // The save of the second item fails: the store's receipt of the run is
    // no proof that it holds it.
    {
        // In a block of its own, so that this model is gone before space is made and the next
        // start begins.
        const auto model = fixture.makeViewModel();
        ASSERT_EQ(ReceiptStore(supportOf(fixture)).load().size(), 1);
        EXPECT_EQ(ReceiptStore(supportOf(fixture)).load().first().outcomes, QList<CleanupOutcome>{first});
        EXPECT_EQ(testsupport::contentsOf(journalOf(fixture)), lines);
    }

    // With room again, the next start saves it and the lines go.
    ASSERT_TRUE(QFile::remove(storeFolder + QStringLiteral("/filler")));
    const auto model = fixture.makeViewModel();
    ASSERT_EQ(model->receipts().size(), 1);
    // The second item is merged into the saved receipt behind the first, and the first, which both
    // store and journal hold, is not doubled.
    EXPECT_EQ(model->receipts().first().outcomes, (QList<CleanupOutcome>{first, second}));
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}
