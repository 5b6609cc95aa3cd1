/*
 * Tests the journal that takes a line for an item moved to the Trash, so that a run cut off by a
 * kill can still be turned into receipts. An intent, written before the rename, carries a
 * reservation of the Trash place; a result, written after, has none. read() groups lines by run
 * and asks a callback about an item whose last line is an intent: held gives an outcome, absent an
 * unmoved item, unseen a waiting one. forget() then drops the lines of runs that are settled. The
 * tests compare both the contents read and the bytes of the file.
 */
#include "core/RemovalJournal.h"
#include "core/ModelsJson.h"

#include "platform/AppendOnlyFile.h"
#include "platform/AtomicFile.h"
#include "support/LoopVolume.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The outcome of a successful move. The id is new on each call, and the journal tells items apart
// by it, so calling this twice with one name gives two items.
CleanupOutcome moved(const QString &name, qint64 size = 42)
{
    return CleanupOutcome{QUuid::createUuid(), name, u"/h/Library/Logs/"_s + name,
                          u"/h/.local/share/Trash/files/"_s + name, size, true, u"Moved to Trash"_s};
}

UninstallOutcome movedBundle(const QString &name)
{
    return UninstallOutcome{QUuid::createUuid(), name, u"/h/Applications/"_s + name,
                            u"/h/.local/share/Trash/files/"_s + name, true, u"Moved to Trash"_s};
}

using testsupport::contentsOf;

// What a move into the home Trash reserved for the item of `outcome`; its
// file system id needs all 64 bits.
TrashReservation reservationFor(const CleanupOutcome &outcome, quint64 inode = 7)
{
    // The Trash path must be set, as it is read without a check. The id's top bit is on, so
    // neither a signed 64-bit number nor a double would bring it back exactly.
    return {*outcome.trashedPath, 2049, inode, u"2026-12-18T10:00:00"_s, 0xF123'4567'89AB'CDEFULL, true};
}

// A Trash that holds every item an intent reserved.
TrashPresence anywhere(const TrashReservation &, const QString &) { return TrashPresence::held; }

// The journal's receipts with every item held.
RemovalJournalContents readAll(const RemovalJournal &journal) { return journal.read(anywhere).value(); }

// lstat looks at the entry itself, so a link counts as existing even when its target is gone.
bool exists(const QString &path)
{
    struct ::stat values {};
    return ::lstat(QFile::encodeName(path).constData(), &values) == 0;
}

class RemovalJournalTest : public ::testing::Test {
protected:
    testsupport::TempHome support;
    // Needs support to be built already, hence the order. pathIn returns an optional that is empty
    // for a missing or empty folder, which does not apply here.
    QString path = *RemovalJournal::pathIn(support.path());
};

} // namespace

TEST_F(RemovalJournalTest, EachItemIsALineAtOnceAndRunsReadBackAsReceiptsOfTheirStore)
{
    EXPECT_EQ(path, support.filePath(u"Orvelo Velmor/removals.journal"_s));
    EXPECT_FALSE(RemovalJournal::pathIn(std::nullopt));
    EXPECT_FALSE(RemovalJournal::pathIn(QString()));

    // Three runs in two stores, with their lines interleaved below, so reading has to group by run
    // and cannot rely on neighbouring lines.
    const QUuid cleanupRun = QUuid::createUuid();
    const QUuid uninstallRun = QUuid::createUuid();
    const QUuid storageRun = QUuid::createUuid();
    const CleanupOutcome first = moved(u"first.log"_s);
    // The line break in the name has to be escaped in the journal; otherwise this one record would
    // add two breaks to the count below and split its own line.
    const CleanupOutcome second = moved(u"second line\nname.log"_s, 7);
    const UninstallOutcome bundle = movedBundle(u"Tool.app"_s);
    const CleanupOutcome copy = moved(u"copy.bin"_s, 1 << 20);
    const Date before = Date::now();
    {
        RemovalJournal journal(path);
        journal.record(cleanupRun, first);
        // On the file before the call returns: a kill now keeps it.
        EXPECT_EQ(contentsOf(path).count('\n'), 1);
        journal.record(uninstallRun, u"Tool"_s, u"com.example.tool"_s, bundle);
        journal.record(storageRun, copy);
        journal.record(cleanupRun, second);
        EXPECT_EQ(contentsOf(path).count('\n'), 4);
        journal.sync();
    }
    const Date after = Date::now();

    struct ::stat values {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &values), 0);
    // The journal must be created with access for the owner alone; the mask drops the file type
    // bits.
    EXPECT_EQ(values.st_mode & 07777, 0600u);

    // A new object, so what it returns has come from the file and not from memory. Receipts come
    // in the order in which their runs first appear.
    const RemovalJournalContents contents = readAll(RemovalJournal(path));
    ASSERT_EQ(contents.cleanupReceipts.size(), 2);
    const CleanupReceipt &cleanup = contents.cleanupReceipts.at(0);
    EXPECT_EQ(cleanup.id, cleanupRun);
    EXPECT_EQ(cleanup.outcomes, (QList<CleanupOutcome>{first, second}));
    EXPECT_GE(cleanup.createdAt, before);
    EXPECT_LE(cleanup.createdAt, after);
    EXPECT_EQ(contents.cleanupReceipts.at(1).id, storageRun);
    EXPECT_EQ(contents.cleanupReceipts.at(1).outcomes, QList<CleanupOutcome>{copy});
    // Dated by its last item.
    EXPECT_GE(cleanup.createdAt, contents.cleanupReceipts.at(1).createdAt);

    EXPECT_EQ(contents.runs, (QSet<QUuid>{cleanupRun, uninstallRun, storageRun}));
    ASSERT_EQ(contents.uninstallReceipts.size(), 1);
    const UninstallReceipt &uninstall = contents.uninstallReceipts.first();
    EXPECT_EQ(uninstall.id, uninstallRun);
    EXPECT_EQ(uninstall.applicationName, u"Tool"_s);
    EXPECT_EQ(uninstall.bundleIdentifier, u"com.example.tool"_s);
    EXPECT_EQ(uninstall.outcomes, QList<UninstallOutcome>{bundle});
}

// Runs a table of line sequences. What counts is the item's last line: a result settles the matter
// by itself, while an intent is settled by what the Trash answers for its reservation.
TEST_F(RemovalJournalTest, AResultProvesItsMoveWhateverTheTrashHoldsAndAnIntentOnlyTheItemItReserved)
{
    const CleanupOutcome item = moved(u"item.log"_s);
    // Both variants keep the item's id, so their lines replace what was said of it before instead
    // of adding an item.
    CleanupOutcome notMoved = item;
    notMoved.trashedPath.reset();
    notMoved.succeeded = false;
    notMoved.message = u"could not be moved"_s;
    CleanupOutcome renamed = item;
    renamed.trashedPath = u"/h/.local/share/Trash/files/item 2.log"_s;
    const TrashReservation first = reservationFor(item);
    const TrashReservation second = reservationFor(renamed);
    // A line: an outcome, and for an intent what its move reserved.
    using Line = std::pair<CleanupOutcome, std::optional<TrashReservation>>;
    const struct {
        const char *name;
        QList<Line> lines;
        // What the Trash answers for each reservation it is asked of.
        QList<std::pair<TrashReservation, TrashPresence>> answers;
        // At most one of these three holds in a case. None does when the move is known to have
        // failed, as there is then nothing to save or to ask about.
        std::optional<CleanupOutcome> expected;
        bool unmoved;
        bool waiting;
    } cases[] = {
        {"a result, the Trash emptied since", {{item, std::nullopt}}, {}, item, false, false},
        {"an intent and its result", {{item, first}, {item, std::nullopt}}, {}, item, false, false},
        {"an intent whose item is in the Trash", {{item, first}}, {{first, TrashPresence::held}}, item, false, false},
        {"an intent killed before its rename", {{item, first}}, {{first, TrashPresence::absent}}, std::nullopt, true,
         false},
        {"an intent whose Trash is out of sight", {{item, first}}, {{first, TrashPresence::unseen}}, std::nullopt,
         false, true},
        {"an intent whose move failed", {{item, first}, {notMoved, std::nullopt}}, {}, std::nullopt, false, false},
        {"a second name taken before the rename", {{item, first}, {renamed, second}},
         {{second, TrashPresence::held}}, renamed, false, false},
        {"a second name never reached", {{item, first}, {renamed, second}}, {{second, TrashPresence::absent}},
         std::nullopt, true, false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // Starts from no file. Removing a journal that is not there, as in the first case, has to
        // count as success too.
        ASSERT_FALSE(AppendOnlyFile(path).remove());
        const QUuid run = QUuid::createUuid();
        {
            RemovalJournal journal(path);
            for (const auto &[outcome, intent] : entry.lines) {
                journal.record(run, outcome, intent);
            }
        }
        QList<TrashReservation> asked;
        const std::optional<RemovalJournalContents> contents =
            RemovalJournal(path).read([&](const TrashReservation &reservation, const QString &original) {
                EXPECT_EQ(original, item.originalPath);
                asked.append(reservation);
                for (const auto &[answered, presence] : entry.answers) {
                    if (answered == reservation) {
                        return presence;
                    }
                }
                // A question about a reservation the case does not list, such as the first name
                // after a second was taken, is a failure in itself.
                ADD_FAILURE() << "asked of " << reservation.trashedPath.toStdString();
                return TrashPresence::absent;
            });
        ASSERT_TRUE(contents.has_value());
        EXPECT_EQ(contents->runs, QSet<QUuid>{run});
        // Only the intent told last is asked of, and a result never.
        QList<TrashReservation> answered;
        for (const auto &answer : entry.answers) {
            answered.append(answer.first);
        }
        EXPECT_EQ(asked, answered);
        if (entry.expected) {
            ASSERT_EQ(contents->cleanupReceipts.size(), 1);
            EXPECT_EQ(contents->cleanupReceipts.first().id, run);
            EXPECT_EQ(contents->cleanupReceipts.first().outcomes, QList<CleanupOutcome>{*entry.expected});
        } else {
            EXPECT_TRUE(contents->cleanupReceipts.isEmpty());
        }
        // value(0) gives an empty reservation when nothing was asked; the list is then not used,
        // since an unmoved item implies one question.
        const QList<UnmovedItem> unmoved{UnmovedItem{run, asked.value(0), item.originalPath}};
        EXPECT_EQ(contents->unmoved, entry.unmoved ? unmoved : QList<UnmovedItem>());
        const QSet<JournalItem> waiting{JournalItem{run, item.id}};
        EXPECT_EQ(contents->waiting, entry.waiting ? waiting : QSet<JournalItem>());
    }
}

TEST_F(RemovalJournalTest, AnIntentThatDoesNotSayWhatItsRenameLeavesProvesNothing)
{
    const QUuid run = QUuid::createUuid();
    const CleanupOutcome item = moved(u"item.log"_s);
    {
        RemovalJournal journal(path);
        journal.record(run, item);
    }
    // An intent line as a journal without "trashItem" has it.
    QByteArray line = contentsOf(path);
    // Turns the result line into an intent without a reservation, by inserting the flag in front
    // of the outcome.
    line.replace("\"outcome\"", "\"intent\":true,\"outcome\"");
    ASSERT_FALSE(AtomicFile::write(path, line, 0600));
    bool asked = false;
    const RemovalJournalContents contents = RemovalJournal(path)
                                                .read([&asked](const TrashReservation &, const QString &) {
                                                    asked = true;
                                                    return TrashPresence::held;
                                                })
                                                .value();
    EXPECT_FALSE(asked);
    // The run is still reported, so its line can be forgotten, although it yields no receipt.
    EXPECT_EQ(contents.runs, QSet<QUuid>{run});
    EXPECT_TRUE(contents.cleanupReceipts.isEmpty());
    EXPECT_TRUE(contents.unmoved.isEmpty());
    EXPECT_TRUE(contents.waiting.isEmpty());
}

TEST_F(RemovalJournalTest, AnItemIsOneOutcomeHoweverOftenItIsNamedAndEachProvenMoveCounts)
{
    const QUuid run = QUuid::createUuid();
    const QUuid otherRun = QUuid::createUuid();
    const QUuid uninstallRun = QUuid::createUuid();
    const CleanupOutcome first = moved(u"first.log"_s);
    const CleanupOutcome second = moved(u"second.log"_s);
    CleanupOutcome sameItemOtherId = moved(u"other.log"_s);
    // Equal Trash paths with different ids: the id decides, so this stays a move of its own.
    sameItemOtherId.trashedPath = second.trashedPath;
    const UninstallOutcome bundle = movedBundle(u"Tool.app"_s);
    {
        RemovalJournal journal(path);
        journal.record(run, first);
        journal.record(run, second);
        journal.record(uninstallRun, u"Tool"_s, u"com.example.tool"_s, bundle);
    }
    // The same lines again, as a copy of the journal appended to itself.
    const QByteArray once = contentsOf(path);
    // Three lines become six with the same ids in the same runs; each item must still be read as
    // one outcome.
    ASSERT_FALSE(AtomicFile::write(path, once + once, 0600));
    {
        RemovalJournal journal(path);
        // Another item moved later under a name the Trash had freed: both
        // moves happened.
        journal.record(otherRun, sameItemOtherId);
    }

    const RemovalJournalContents contents = readAll(RemovalJournal(path));
    ASSERT_EQ(contents.cleanupReceipts.size(), 2);
    EXPECT_EQ(contents.cleanupReceipts.at(0).id, run);
    EXPECT_EQ(contents.cleanupReceipts.at(0).outcomes, (QList<CleanupOutcome>{first, second}));
    EXPECT_EQ(contents.cleanupReceipts.at(1).id, otherRun);
    EXPECT_EQ(contents.cleanupReceipts.at(1).outcomes, QList<CleanupOutcome>{sameItemOtherId});
    ASSERT_EQ(contents.uninstallReceipts.size(), 1);
    EXPECT_EQ(contents.uninstallReceipts.first().outcomes, QList<UninstallOutcome>{bundle});
}

TEST_F(RemovalJournalTest, AReadAskedToStopPartWayGivesNothing)
{
    {
        RemovalJournal journal(path);
        // Enough lines that read() consults the stop callback more than once on the way.
        for (int i = 0; i < 1000; ++i) {
            journal.record(QUuid::createUuid(), moved(u"a.log"_s));
        }
    }
    const RemovalJournal journal(path);
    int looks = 0;
    // The callback stops the read at its second call. No partial contents are returned, and the
    // count of exactly 2 shows that it is not asked again after that.
    EXPECT_FALSE(journal.read(anywhere, [&looks] { return ++looks == 2; }).has_value());
    EXPECT_EQ(looks, 2);
    looks = 0;
    // The read is whole only if the callback was called at most 100 times, so with 1000 lines it
    // is asked once per stretch of lines, not per line.
    const std::optional<RemovalJournalContents> whole = journal.read(anywhere, [&looks] { return ++looks > 100; });
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->runs.size(), 1000);
}

// Each case damages the end of a journal with one good line, reads it, then records one more item.
// The damage must neither hide the good line nor swallow the new one.
TEST_F(RemovalJournalTest, ALineCutShortOrNotUnderstoodIsLeftOutAndTheNextLineStandsAlone)
{
    const QUuid run = QUuid::createUuid();
    const CleanupOutcome kept = moved(u"kept.log"_s);
    {
        RemovalJournal journal(path);
        journal.record(run, kept);
    }
    const QByteArray whole = contentsOf(path);
    const QByteArray validLine = whole.trimmed();
    // Another item of another run.
    const QByteArray otherRun = QByteArray(validLine)
                                    .replace(run.toByteArray(QUuid::WithoutBraces).toUpper(),
                                             QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
                                    .replace("kept.log", "other.log");
    // For the case that lacks just its newline, the first read gives 1 receipt, since an unended
    // last line may still be partial. Recording another item ends that line, and it then counts,
    // which makes 2.
    const struct {
        const char *name;
        QByteArray appended;
        // Runs read once another line was written after it.
        qsizetype runsAfterNextLine;
    } cases[] = {
        {"cut mid-line", validLine.left(validLine.size() / 2), 1},
        // Whole but for its newline: the next line ends it, and then it counts.
        {"cut just before its newline", otherRun, 2},
        {"not JSON", "not a journal line\n", 1},
        {"unknown store", QByteArray(validLine).replace("\"cleanup\"", "\"elsewhere\"") + '\n', 1},
        {"no run", QByteArray(validLine).replace("\"run\"", "\"walk\"") + '\n', 1},
        {"an uninstall line without its application",
         QByteArray(validLine).replace("\"cleanup\"", "\"uninstall\"") + '\n', 1},
        {"an intent whose Trash item is not understood",
         QByteArray(validLine).replace("\"outcome\"", "\"intent\":true,\"trashItem\":{\"inode\":7},\"outcome\"")
             + '\n',
         1},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_FALSE(AtomicFile::write(path, whole + entry.appended, 0600));
        RemovalJournal journal(path);
        RemovalJournalContents contents = readAll(journal);
        ASSERT_EQ(contents.cleanupReceipts.size(), 1);
        EXPECT_EQ(contents.cleanupReceipts.first().outcomes, QList<CleanupOutcome>{kept});
        EXPECT_TRUE(contents.uninstallReceipts.isEmpty());

        // The next line starts on a line of its own and is read whole.
        const CleanupOutcome next = moved(u"next.log"_s);
        // Recorded in the same run as the good line, so both are expected in the first receipt, in
        // file order.
        journal.record(run, next);
        contents = readAll(journal);
        ASSERT_EQ(contents.cleanupReceipts.size(), entry.runsAfterNextLine);
        EXPECT_EQ(contents.cleanupReceipts.first().outcomes, (QList<CleanupOutcome>{kept, next}));
        EXPECT_TRUE(contents.uninstallReceipts.isEmpty());
    }
}

TEST_F(RemovalJournalTest, ForgettingRunsDropsTheirLinesAndAnEmptyJournalGoes)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    RemovalJournal journal(path);
    journal.forget({first});
    EXPECT_FALSE(exists(path));

    journal.record(first, moved(u"a.log"_s));
    journal.record(second, moved(u"b.log"_s));
    journal.record(first, moved(u"c.log"_s));
    // Drops the lines of a and c, which stand on both sides of the line that stays.
    journal.forget({first});
    RemovalJournalContents contents = readAll(journal);
    ASSERT_EQ(contents.cleanupReceipts.size(), 1);
    EXPECT_EQ(contents.cleanupReceipts.first().id, second);

    // Lines after a rewrite go to the new file.
    journal.record(first, moved(u"d.log"_s));
    contents = readAll(journal);
    ASSERT_EQ(contents.cleanupReceipts.size(), 2);
    // One outcome, d: the forgotten a and c have not come back with their run's id.
    EXPECT_EQ(contents.cleanupReceipts.at(1).outcomes.size(), 1);

    // A line another writer added after the last read stays.
    readAll(journal);
    const QUuid late = QUuid::createUuid();
    // Written through a second object after the first one has read, so forget() has to work from
    // the file as it is now; a rewrite from what was read earlier would lose this line.
    RemovalJournal(path).record(late, moved(u"late.log"_s));
    journal.forget({first, second});
    contents = readAll(journal);
    ASSERT_EQ(contents.cleanupReceipts.size(), 1);
    EXPECT_EQ(contents.cleanupReceipts.first().id, late);

    // With no line left the file itself is removed, and the next record makes it anew.
    journal.forget({first, second, late});
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(readAll(journal).cleanupReceipts.isEmpty());
    journal.record(second, moved(u"e.log"_s));
    EXPECT_EQ(readAll(journal).cleanupReceipts.size(), 1);
}

// Two runs: far has one finished item and one whose Trash cannot be seen, near has one finished
// item and one that did not move. Waiting is kept per item, so each run's finished part can be
// saved at once.
TEST_F(RemovalJournalTest, AnIntentOutOfSightWaitsAloneAndKeepsItsLinesWhenItsRunIsForgotten)
{
    const QUuid far = QUuid::createUuid();
    const QUuid near = QUuid::createUuid();
    const CleanupOutcome farAway = moved(u"away.log"_s);
    const CleanupOutcome farHere = moved(u"here.log"_s);
    const CleanupOutcome nearMoved = moved(u"moved.log"_s);
    const CleanupOutcome nearUnmoved = moved(u"unmoved.log"_s);
    const TrashReservation away = reservationFor(farAway, 1);
    const TrashReservation unmoved = reservationFor(nearUnmoved, 2);
    {
        RemovalJournal journal(path);
        journal.record(far, farHere, reservationFor(farHere, 3));
        journal.record(far, farHere);
        journal.record(far, farAway, reservationFor(farAway, 4));
        journal.record(far, farAway, away);
        journal.record(near, nearMoved, reservationFor(nearMoved, 5));
        journal.record(near, nearMoved);
        journal.record(near, nearUnmoved, unmoved);
    }
    const auto inTrash = [&](const TrashReservation &reservation, const QString &) {
        return reservation == away ? TrashPresence::unseen : TrashPresence::absent;
    };
    RemovalJournal journal(path);
    RemovalJournalContents contents = journal.read(inTrash).value();
    EXPECT_EQ(contents.runs, (QSet<QUuid>{far, near}));
    EXPECT_EQ(contents.waiting, (QSet<JournalItem>{JournalItem{far, farAway.id}}));
    // The rest of the waiting item's run is not held up.
    ASSERT_EQ(contents.cleanupReceipts.size(), 2);
    EXPECT_EQ(contents.cleanupReceipts.at(0).id, far);
    EXPECT_EQ(contents.cleanupReceipts.at(0).outcomes, QList<CleanupOutcome>{farHere});
    EXPECT_EQ(contents.cleanupReceipts.at(1).id, near);
    EXPECT_EQ(contents.cleanupReceipts.at(1).outcomes, QList<CleanupOutcome>{nearMoved});
    EXPECT_EQ(contents.unmoved, (QList<UnmovedItem>{UnmovedItem{near, unmoved, nearUnmoved.originalPath}}));

    // Both runs settled: only the waiting item's lines stay, whole.
    const QList<QByteArray> before = contentsOf(path).split('\n');
    // The waiting items are passed along with the runs. Without them the lines of far would go
    // completely, and the move could no longer be proven once its volume returns.
    journal.forget({far, near}, contents.waiting);
    EXPECT_EQ(contentsOf(path), before.at(2) + '\n' + before.at(3) + '\n');
    contents = journal.read(inTrash).value();
    EXPECT_EQ(contents.runs, QSet<QUuid>{far});
    EXPECT_EQ(contents.waiting, (QSet<JournalItem>{JournalItem{far, farAway.id}}));
    EXPECT_TRUE(contents.cleanupReceipts.isEmpty());

    // Its volume is back.
    contents = journal.read(anywhere).value();
    // Now held, the item gives a receipt under its old run id with just itself in it, because the
    // run's other lines are gone.
    ASSERT_EQ(contents.cleanupReceipts.size(), 1);
    EXPECT_EQ(contents.cleanupReceipts.first().id, far);
    EXPECT_EQ(contents.cleanupReceipts.first().outcomes, QList<CleanupOutcome>{farAway});
    // Nothing waits any more, so the set is empty, the last lines go and the file with them.
    journal.forget({far}, contents.waiting);
    EXPECT_FALSE(exists(path));
}

// A line that is complete but not understood may still mean something, so before a rewrite drops
// it the old journal is kept under a name with not-understood. The start of a line that was cut
// off holds nothing that could be read later, and is dropped without a copy.
TEST_F(RemovalJournalTest, ALineNotUnderstoodIsNeverDroppedButALineCutShortIs)
{
    const QUuid done = QUuid::createUuid();
    const QUuid waiting = QUuid::createUuid();
    const struct {
        const char *name;
        // Appended to the lines of both runs; `%1` stands for a valid line.
        QByteArray appended;
        bool setAside;
    } cases[] = {
        {"a line of an unknown store", "%2\n", true},
        {"a line without its run", "{\"walk\":1}\n", true},
        {"a line that is a number", "12345\n", true},
        {"a line that is a text", "\"moved\"\n", true},
        {"a line that is null", "null\n", true},
        {"a line nested past the parser's depth", "%4\n", true},
        {"a last line cut short", "%1", false},
        {"a last line cut short in a literal", "%5", false},
        {"a line cut short with a line after it", "%1\n%3\n", false},
    };
    // Forgetting one run or both, after a read or without one.
    for (const bool both : {false, true}) {
        for (const bool readFirst : {false, true}) {
            for (const auto &entry : cases) {
                SCOPED_TRACE(std::string(entry.name) + (both ? ", both runs" : ", one run")
                             + (readFirst ? ", after a read" : ""));
                ASSERT_FALSE(AppendOnlyFile(path).remove());
                // Copies of earlier rounds are cleared, or the count of exactly one below would
                // not hold.
                for (const QString &aside : testsupport::setAsideEntries(path, u"not-understood"_s)) {
                    ASSERT_TRUE(QFile::remove(QFileInfo(path).path() + u'/' + aside));
                }
                {
                    RemovalJournal journal(path);
                    journal.record(done, moved(u"a.log"_s));
                    journal.record(waiting, moved(u"b.log"_s));
                }
                const QByteArray lines = contentsOf(path);
                // The first line without its newline, so that the pieces built from it can be cut
                // or ended as each case needs.
                const QByteArray doneLine = lines.first(lines.indexOf('\n'));
                const QByteArray unknownStore = QByteArray(doneLine).replace("\"cleanup\"", "\"elsewhere\"");
                // %4 nests 2000 objects, which is valid JSON but deeper than Qt's parser accepts,
                // so a parse error alone must not be taken as the sign of a cut line. %5 ends
                // inside the last true, after tru, where a literal and not a string is left
                // unfinished.
                const QByteArray appended = QByteArray(entry.appended)
                                                .replace("%1", doneLine.first(doneLine.size() / 2))
                                                .replace("%2", unknownStore)
                                                .replace("%3", doneLine)
                                                .replace("%4", QByteArray(QByteArray("{\"a\":").repeated(2000) + "1"
                                                                              + QByteArray("}").repeated(2000)))
                                                .replace("%5", doneLine.first(doneLine.lastIndexOf("true") + 3));
                ASSERT_FALSE(AtomicFile::write(path, lines + appended, 0600));

                RemovalJournal journal(path);
                if (readFirst) {
                    readAll(journal);
                }
                journal.forget(both ? QSet<QUuid>{done, waiting} : QSet<QUuid>{done});
                EXPECT_TRUE(testsupport::setAsideEntries(path).isEmpty());
                const QStringList aside = testsupport::setAsideEntries(path, u"not-understood"_s);
                if (entry.setAside) {
                    ASSERT_EQ(aside.size(), 1);
                    // The copy is the whole journal as it was, including the lines that were
                    // understood, and not just the odd line.
                    EXPECT_EQ(contentsOf(QFileInfo(path).path() + u'/' + aside.first()), lines + appended);
                } else {
                    EXPECT_TRUE(aside.isEmpty());
                }
                // Forgetting both runs leaves no line, and the file goes even when a copy was set
                // aside.
                if (both) {
                    EXPECT_FALSE(exists(path));
                } else {
                    const RemovalJournalContents contents = readAll(journal);
                    EXPECT_EQ(contents.runs, QSet<QUuid>{waiting});
                    // Only whole lines this version understands are left.
                    EXPECT_EQ(contentsOf(path).count('\n'), 1);
                }
            }
        }
    }
}

// Needs the right to mount and is skipped without it. Small tmpfs volumes make the copy or the
// rewritten journal fail for lack of room, and the test then checks that the old journal is
// unchanged and that no half of the change is left behind.
TEST(RemovalJournalFullDiskTest, AJournalWithALineOfAnotherVersionStaysWholeUntilItsReplacementIsInPlace)
{
    // Each volume holds the journal, then no room at all, or room for one
    // more file but not two.
    const struct {
        const char *name;
        // With nr_inodes=4 the volume's root, the journal's folder and the journal take three,
        // which leaves one for the copy and none for the new journal.
        const char *options;
        bool fill;
    } cases[] = {{"no room left", "size=256k", true}, {"room for the copy alone", "nr_inodes=4", false}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const testsupport::TempHome support;
        const QByteArray volume = QFile::encodeName(support.filePath(u"volume"_s));
        ASSERT_TRUE(QDir().mkpath(support.filePath(u"volume"_s)));
        if (::mount("tmpfs", volume.constData(), "tmpfs", 0, entry.options) != 0) {
            GTEST_SKIP() << "mounting is not allowed here";
        }
        // Runs on leaving the round in whatever way, a failed ASSERT included, and before the
        // support folder around the mount point is destroyed.
        const auto unmount = qScopeGuard([&] { ::umount2(volume.constData(), MNT_DETACH); });
        const QString path = *RemovalJournal::pathIn(support.filePath(u"volume"_s));
        const QUuid done = QUuid::createUuid();
        const QUuid waiting = QUuid::createUuid();
        {
            RemovalJournal journal(path);
            journal.record(done, moved(u"a.log"_s));
            journal.record(waiting, moved(u"b.log"_s));
        }
        QByteArray lines = contentsOf(path);
        // A third line, made from the first with an unknown store name: complete, not understood,
        // and thus in need of a copy before a rewrite.
        lines += QByteArray(lines.first(lines.indexOf('\n'))).replace("\"cleanup\"", "\"elsewhere\"") + '\n';
        ASSERT_FALSE(AtomicFile::write(path, lines, 0600));
        const QString filler = support.filePath(u"volume/filler"_s);
        if (entry.fill) {
            QFile fill(filler);
            ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
            // Writes blocks until the volume takes no more; the flush makes the lack of room show
            // up here instead of staying hidden in a buffer.
            while (fill.write(QByteArray(4096, 'x')) == 4096 && fill.flush()) {
            }
        }

        // Every start tries again; until the new journal can be put in
        // place the old one stays as it was, and no copy is left beside it.
        RemovalJournal journal(path);
        journal.forget({done});
        journal.forget({done});
        EXPECT_EQ(contentsOf(path), lines);
        EXPECT_TRUE(testsupport::setAsideEntries(path, u"not-understood"_s).isEmpty());
        EXPECT_EQ(readAll(journal).runs, (QSet<QUuid>{done, waiting}));

        // With room again, the lines go aside once, byte for byte, and the
        // journal keeps what is still needed.
        QFile::remove(filler);
        ::umount2(volume.constData(), MNT_DETACH);
        // The new mount is empty, so the same lines are written into it again. The journal object
        // is the one that failed before, which shows that a failure does not block later attempts.
        ASSERT_EQ(::mount("tmpfs", volume.constData(), "tmpfs", 0, "size=1m"), 0);
        ASSERT_FALSE(AtomicFile::write(path, lines, 0600));
        journal.forget({done});
        const QStringList aside = testsupport::setAsideEntries(path, u"not-understood"_s);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(contentsOf(QFileInfo(path).path() + u'/' + aside.first()), lines);
        EXPECT_EQ(readAll(journal).runs, QSet<QUuid>{waiting});
        EXPECT_EQ(contentsOf(path).count('\n'), 1);
    }
}

// Writes an intent, edits the line where the case asks for it, and checks the reservation that
// read() hands to the callback. An absent file system id is accepted, while a field of the wrong
// form makes the line count as not understood.
TEST_F(RemovalJournalTest, AnIntentTellsItsTrashVolumeAndOneWrittenBeforeItWasKeptByItsDeviceAlone)
{
    const CleanupOutcome item = moved(u"item.log"_s);
    const TrashReservation kept = reservationFor(item);
    TrashReservation volumeTrash = kept;
    volumeTrash.homeTrash = false;
    // Zero is a value here and differs from the unset id further down; both have to come back as
    // they were written.
    volumeTrash.fileSystemId = 0;
    TrashReservation earlier = kept;
    earlier.fileSystemId.reset();
    earlier.homeTrash = false;
    const struct {
        const char *name;
        TrashReservation recorded;
        // Replacements in the line as written.
        QList<std::pair<QByteArray, QByteArray>> edits;
        std::optional<TrashReservation> read;
    } cases[] = {
        {"of the home Trash", kept, {}, kept},
        {"of a volume's Trash without a file system id", volumeTrash, {}, volumeTrash},
        {"written before the volume was kept", earlier, {}, earlier},
        {"a file system id that is no decimal text", kept, {{"\"fileSystemId\":\"", "\"fileSystemId\":\"x"}},
         std::nullopt},
        {"a home that is no truth value", kept, {{"\"home\":true", "\"home\":\"yes\""}}, std::nullopt},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_FALSE(AppendOnlyFile(path).remove());
        const QUuid run = QUuid::createUuid();
        {
            RemovalJournal journal(path);
            journal.record(run, item, entry.recorded);
        }
        QByteArray line = contentsOf(path);
        for (const auto &[from, to] : entry.edits) {
            // Guards the edit: were the text not found, replace would do nothing and the case
            // would test an intact line.
            ASSERT_TRUE(line.contains(from));
            line.replace(from, to);
        }
        ASSERT_FALSE(AtomicFile::write(path, line, 0600));
        std::optional<TrashReservation> asked;
        const RemovalJournalContents contents = RemovalJournal(path)
                                                    .read([&asked](const TrashReservation &reservation, const QString &) {
                                                        asked = reservation;
                                                        return TrashPresence::held;
                                                    })
                                                    .value();
        EXPECT_EQ(asked, entry.read);
        // A refused line does not even report its run, unlike an intent that has no trashItem at
        // all.
        EXPECT_EQ(contents.runs, entry.read ? QSet<QUuid>{run} : QSet<QUuid>());
    }
}

// Uses a real volume and the real Trash: the file is moved, the volume unmounted and mounted
// again, and the intent alone must then prove the move.
TEST(RemovalJournalVolumeTest, AnIntentWhoseVolumeCameBackUnderAnotherDeviceNumberIsAReceipt)
{
    const testsupport::TempHome support;
    const QString mountPoint = support.filePath(u"volume"_s);
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    testsupport::LoopVolume volume(support.filePath(u"volume.img"_s));
    if (const std::optional<QString> refused = volume.mount(mountPoint)) {
        GTEST_SKIP() << refused->toStdString();
    }
    testsupport::makeTree(mountPoint, {{u"x.log"_s, 1}});
    TrashLocation location;
    location.dataHome = support.filePath(u"data"_s);
    const Trash trash(location);
    const QString path = *RemovalJournal::pathIn(support.path());
    const QUuid run = QUuid::createUuid();
    CleanupOutcome outcome{QUuid::createUuid(), u"x.log"_s, mountPoint + u"/x.log"_s, std::nullopt, 1, true,
                           u"Moved to Trash"_s};
    {
        // Killed right after the rename: the intent is the item's last line.
        RemovalJournal journal(path);
        // The Trash path is known from the reservation, so it is filled in within the callback,
        // before the intent is written.
        ASSERT_TRUE(trash
                        .moveToTrash(mountPoint, outcome.originalPath, {},
                                     [&](const TrashReservation &reservation) {
                                         outcome.trashedPath = reservation.trashedPath;
                                         journal.record(run, outcome, reservation);
                                     })
                        .succeeded());
    }
    volume.unmount();
    ASSERT_EQ(volume.mount(mountPoint), std::nullopt);

    const RemovalJournalContents contents =
        RemovalJournal(path)
            .read([&trash](const TrashReservation &reservation, const QString &original) {
                // The answer comes from the Trash itself, which has to find the item although the
                // device number in the reservation may no longer fit.
                return trash.presence(reservation, original);
            })
            .value();
    ASSERT_EQ(contents.cleanupReceipts.size(), 1);
    EXPECT_EQ(contents.cleanupReceipts.first().outcomes, QList<CleanupOutcome>{outcome});
    EXPECT_TRUE(contents.unmoved.isEmpty());
    EXPECT_TRUE(contents.waiting.isEmpty());
}

TEST_F(RemovalJournalTest, ALineThatCannotBeWrittenIsToldOnceForItsRunWhichGoesOn)
{
    // A file where the journal's folder should be: no line is ever written.
    const QString blocked = support.filePath(u"blocked"_s);
    ASSERT_FALSE(AtomicFile::write(blocked, "a file"));
    RemovalJournal journal(blocked + u"/removals.journal"_s);
    const QUuid run = QUuid::createUuid();
    const QUuid quiet = QUuid::createUuid();
    const CleanupOutcome intended = moved(u"a.log"_s);
    // Three records fail, the intent among them, but the run gets a single failure to tell, and
    // the calls return normally so that a removal can go on.
    journal.record(run, intended, reservationFor(intended));
    journal.record(run, moved(u"a.log"_s));
    journal.record(run, moved(u"b.log"_s));
    journal.sync();

    const std::optional<PlatformError> failure = journal.takeFailure(run);
    ASSERT_TRUE(failure.has_value());
    ASSERT_NE(failure->underlyingError(), nullptr);
    // A part of the path is a file, which the system reports as ENOTDIR; that code must reach the
    // caller.
    EXPECT_EQ(failure->underlyingError()->code, ENOTDIR);
    // Taking the failure clears it. A run that recorded nothing has none.
    EXPECT_FALSE(journal.takeFailure(run));
    EXPECT_FALSE(journal.takeFailure(quiet));

    // A journal that writes has nothing to tell.
    RemovalJournal(path).record(quiet, moved(u"c.log"_s));
    RemovalJournal writing(path);
    writing.record(quiet, moved(u"d.log"_s));
    writing.sync();
    EXPECT_FALSE(writing.takeFailure(quiet));
}

TEST_F(RemovalJournalTest, WithoutAFolderNothingIsKept)
{
    RemovalJournal journal(std::nullopt);
    // Without a path the calls are accepted and do nothing, so callers need no check of their own.
    journal.record(QUuid::createUuid(), moved(u"a.log"_s));
    journal.sync();
    EXPECT_TRUE(readAll(journal).cleanupReceipts.isEmpty());
    journal.forget({});
}

// Combines what can stand at the path with the first use made of the journal. In each pairing the
// entry is moved aside, its lines are not believed, and the outside file it may lead to keeps its
// contents.
TEST(RemovalJournalFileTest, AJournalThatIsNoFileOfItsOwnIsSetAsideNeverFollowedOrWaitedOn)
{
    const QByteArray outsideContents = "not the journal\n";
    // What stands at the journal's path: a non-regular entry, or a second
    // name of an outside file.
    std::vector<std::pair<std::string, std::function<void(const QString &path, const QString &outside)>>> cases;
    for (const auto kind : testsupport::allNonRegular) {
        cases.emplace_back(testsupport::nameOf(kind), [kind](const QString &path, const QString &outside) {
            testsupport::makeNonRegular(path, kind, outside);
        });
    }
    // A hard link is a regular file, so its type does not give it away; writing to it would change
    // the outside file under its other name.
    cases.emplace_back("hard link", [](const QString &path, const QString &outside) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()), 0);
    });
    // A journal of lines, but not the user's own to trust.
    cases.emplace_back("another user's", [](const QString &path, const QString &) {
        RemovalJournal(path).record(QUuid::createUuid(), moved(u"theirs.log"_s));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4242), 0);
    });
    // A well-formed journal with one line, so the empty read below must come from the file's mode
    // and not from its content.
    cases.emplace_back("one others may write", [](const QString &path, const QString &) {
        RemovalJournal(path).record(QUuid::createUuid(), moved(u"open.log"_s));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    });
    // What the journal is asked to do with it.
    const std::pair<const char *, std::function<void(RemovalJournal &)>> uses[] = {
        {"record", [](RemovalJournal &journal) { journal.record(QUuid::createUuid(), moved(u"a.log"_s)); }},
        {"forget", [](RemovalJournal &journal) { journal.forget({QUuid::createUuid()}); }},
    };
    for (const auto &[caseName, make] : cases) {
        for (const auto &[useName, use] : uses) {
            SCOPED_TRACE(caseName + " / " + useName);
            const testsupport::TempHome support;
            const QString path = *RemovalJournal::pathIn(support.path());
            const QString outside = support.filePath(u"outside.txt"_s);
            ASSERT_FALSE(AtomicFile::write(outside, outsideContents));
            make(path, outside);

            RemovalJournal journal(path);
            EXPECT_TRUE(readAll(journal).cleanupReceipts.isEmpty());
            use(journal);
            EXPECT_EQ(contentsOf(outside), outsideContents);
            // One entry, not two: the read and the use that follows do not set aside the same
            // thing twice.
            EXPECT_EQ(testsupport::setAsideEntries(path).size(), 1);
            // After a record a new regular file stands there with the one new line; after a forget
            // there is nothing to write and the path stays free.
            if (std::string_view(useName) == "record") {
                EXPECT_TRUE(testsupport::isRegularFile(path));
                EXPECT_EQ(readAll(journal).cleanupReceipts.size(), 1);
            } else {
                EXPECT_FALSE(exists(path));
            }
        }
    }
}

TEST_F(RemovalJournalTest, AJournalOfAnySizeIsReadWholeAndGoesWhenItsRunIsSaved)
{
    // Past 64 MiB: long paths, as a large removal with deep folders writes.
    const QUuid run = QUuid::createUuid();
    // The folder part adds 904 characters to a line. For 70,000 lines to pass 64 MiB, which is
    // 67,108,864 bytes, each needs at least 959.
    const QString deep = u"/h/"_s + QString(900, u'd') + u'/';
    const CleanupOutcome sample{QUuid::createUuid(), u"item.bin"_s, deep + u"item.bin"_s,
                                u"/h/.local/share/Trash/files/item.bin"_s, 4096, true, u"Moved to Trash"_s};
    {
        RemovalJournal(path).record(run, sample);
    }
    const QByteArray line = contentsOf(path);
    const QByteArray id = uuidText(sample.id).toLatin1();
    ASSERT_TRUE(line.contains(id));
    constexpr int items = 70'000;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // New ids make each line an item of its own; with the same id they would be read as a
        // single outcome. The replacement is as long as the original, so the length check holds.
        for (int item = 0; item < items; ++item) {
            ASSERT_EQ(file.write(QByteArray(line).replace(id, uuidText(QUuid::createUuid()).toLatin1())), line.size());
        }
    }
    ASSERT_GT(QFileInfo(path).size(), 64LL * 1024 * 1024);

    RemovalJournal journal(path);
    const RemovalJournalContents contents = readAll(journal);
    ASSERT_EQ(contents.cleanupReceipts.size(), 1);
    EXPECT_EQ(contents.cleanupReceipts.first().outcomes.size(), items);
    journal.forget({run});
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(QDir(support.path()).entryList({u"*.journal.*"_s}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// An item's place is given by its first line in the run, counted from 0, and later lines about it
// do not move it.
TEST_F(RemovalJournalTest, EachItemOfARunTellsItsPlaceInTheRun)
{
    const QUuid run = QUuid::createUuid();
    const UninstallOutcome bundle = movedBundle(u"Tool.app"_s);
    const UninstallOutcome cache = movedBundle(u"cache"_s);
    const UninstallOutcome preferences = movedBundle(u"preferences.plist"_s);
    RemovalJournal journal(path);
    // The watch carries the run and the application, so its calls need no more than the outcome,
    // plus the reservation for an intent.
    const RemovalWatch<UninstallOutcome> watch = journal.watch(run, u"Tool"_s, u"org.example.tool"_s);
    // The bundle is told again after its leftovers: its place stays first.
    watch.intent(bundle, TrashReservation{*bundle.trashedPath, 1, 2, u"2026-12-18T10:00:00"_s, 3, true});
    watch.result(cache);
    watch.result(preferences);
    watch.result(bundle);

    const RemovalJournalContents contents = readAll(journal);
    EXPECT_EQ(contents.places, (QHash<QUuid, qsizetype>{{bundle.id, 0}, {cache.id, 1}, {preferences.id, 2}}));
}
