#include "core/RemovalJournal.h"

#include "platform/AppendOnlyFile.h"
#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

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

// A Trash that holds every item a line names.
TrashPresence anywhere(const QString &, const QString &, RemovalJournal::Line) { return TrashPresence::held; }

// The journal's receipts with every item held.
RemovalJournalContents readAll(const RemovalJournal &journal) { return journal.read(anywhere).value(); }

bool exists(const QString &path)
{
    struct ::stat values {};
    return ::lstat(QFile::encodeName(path).constData(), &values) == 0;
}

class RemovalJournalTest : public ::testing::Test {
protected:
    testsupport::TempHome support;
    QString path = *RemovalJournal::pathIn(support.path());
};

} // namespace

TEST_F(RemovalJournalTest, EachItemIsALineAtOnceAndRunsReadBackAsReceiptsOfTheirStore)
{
    EXPECT_EQ(path, support.filePath(u"Orvelo Velmor/removals.journal"_s));
    EXPECT_FALSE(RemovalJournal::pathIn(std::nullopt));
    EXPECT_FALSE(RemovalJournal::pathIn(QString()));

    const QUuid cleanupRun = QUuid::createUuid();
    const QUuid uninstallRun = QUuid::createUuid();
    const QUuid storageRun = QUuid::createUuid();
    const CleanupOutcome first = moved(u"first.log"_s);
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
    EXPECT_EQ(values.st_mode & 07777, 0600u);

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

TEST_F(RemovalJournalTest, AnItemCountsByItsLastLineAndOnlyWhileTheTrashHoldsIt)
{
    const CleanupOutcome item = moved(u"item.log"_s);
    CleanupOutcome notMoved = item;
    notMoved.trashedPath.reset();
    notMoved.succeeded = false;
    notMoved.message = u"could not be moved"_s;
    CleanupOutcome renamed = item;
    renamed.trashedPath = u"/h/.local/share/Trash/files/item 2.log"_s;
    using Line = RemovalJournal::Line;
    const struct {
        const char *name;
        QList<std::pair<CleanupOutcome, Line>> lines;
        // What the Trash holds.
        QStringList inTrash;
        std::optional<CleanupOutcome> expected;
    } cases[] = {
        {"an intent whose item is in the Trash", {{item, Line::intent}}, {*item.trashedPath}, item},
        {"an intent killed before its rename", {{item, Line::intent}}, {}, std::nullopt},
        {"an intent and its result", {{item, Line::intent}, {item, Line::result}}, {*item.trashedPath}, item},
        // Another item took the name since: its result says this one never moved.
        {"an intent whose move failed", {{item, Line::intent}, {notMoved, Line::result}}, {*item.trashedPath},
         std::nullopt},
        {"a second name taken before the rename", {{item, Line::intent}, {renamed, Line::intent}},
         {*item.trashedPath, *renamed.trashedPath}, renamed},
        {"a second name never reached", {{item, Line::intent}, {renamed, Line::intent}}, {*item.trashedPath},
         std::nullopt},
        // A journal written before intents were kept.
        {"a result alone", {{item, Line::result}}, {*item.trashedPath}, item},
        {"a result whose item left the Trash since", {{item, Line::result}}, {}, std::nullopt},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_FALSE(AppendOnlyFile(path).remove());
        const QUuid run = QUuid::createUuid();
        {
            RemovalJournal journal(path);
            for (const auto &[outcome, line] : entry.lines) {
                journal.record(run, outcome, line);
            }
        }
        const QSet<QString> held(entry.inTrash.begin(), entry.inTrash.end());
        const std::optional<RemovalJournalContents> contents =
            RemovalJournal(path).read([&held](const QString &trashed, const QString &, RemovalJournal::Line) {
                return held.contains(trashed) ? TrashPresence::held : TrashPresence::absent;
            });
        ASSERT_TRUE(contents.has_value());
        EXPECT_EQ(contents->runs, QSet<QUuid>{run});
        if (entry.expected) {
            ASSERT_EQ(contents->cleanupReceipts.size(), 1);
            EXPECT_EQ(contents->cleanupReceipts.first().id, run);
            EXPECT_EQ(contents->cleanupReceipts.first().outcomes, QList<CleanupOutcome>{*entry.expected});
        } else {
            EXPECT_TRUE(contents->cleanupReceipts.isEmpty());
        }
    }
}

TEST_F(RemovalJournalTest, OneItemInTheTrashIsOneOutcomeHoweverOftenItIsNamed)
{
    const QUuid run = QUuid::createUuid();
    const QUuid otherRun = QUuid::createUuid();
    const QUuid uninstallRun = QUuid::createUuid();
    const CleanupOutcome first = moved(u"first.log"_s);
    const CleanupOutcome second = moved(u"second.log"_s);
    CleanupOutcome sameItemOtherId = moved(u"other.log"_s);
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
    ASSERT_FALSE(AtomicFile::write(path, once + once, 0600));
    {
        RemovalJournal journal(path);
        // A later line of another item under a name the Trash holds once.
        journal.record(otherRun, sameItemOtherId);
    }

    const RemovalJournalContents contents = readAll(RemovalJournal(path));
    ASSERT_EQ(contents.cleanupReceipts.size(), 2);
    EXPECT_EQ(contents.cleanupReceipts.at(0).id, run);
    EXPECT_EQ(contents.cleanupReceipts.at(0).outcomes, QList<CleanupOutcome>{first});
    EXPECT_EQ(contents.cleanupReceipts.at(1).id, otherRun);
    EXPECT_EQ(contents.cleanupReceipts.at(1).outcomes, QList<CleanupOutcome>{sameItemOtherId});
    ASSERT_EQ(contents.uninstallReceipts.size(), 1);
    EXPECT_EQ(contents.uninstallReceipts.first().outcomes, QList<UninstallOutcome>{bundle});
}

TEST_F(RemovalJournalTest, AReadAskedToStopPartWayGivesNothing)
{
    {
        RemovalJournal journal(path);
        for (int i = 0; i < 1000; ++i) {
            journal.record(QUuid::createUuid(), moved(u"a.log"_s));
        }
    }
    const RemovalJournal journal(path);
    int looks = 0;
    EXPECT_FALSE(journal.read(anywhere, [&looks] { return ++looks == 2; }).has_value());
    EXPECT_EQ(looks, 2);
    looks = 0;
    const std::optional<RemovalJournalContents> whole = journal.read(anywhere, [&looks] { return ++looks > 100; });
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->runs.size(), 1000);
}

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
    journal.forget({first});
    RemovalJournalContents contents = readAll(journal);
    ASSERT_EQ(contents.cleanupReceipts.size(), 1);
    EXPECT_EQ(contents.cleanupReceipts.first().id, second);

    // Lines after a rewrite go to the new file.
    journal.record(first, moved(u"d.log"_s));
    contents = readAll(journal);
    ASSERT_EQ(contents.cleanupReceipts.size(), 2);
    EXPECT_EQ(contents.cleanupReceipts.at(1).outcomes.size(), 1);

    // A line another writer added after the last read stays.
    readAll(journal);
    const QUuid late = QUuid::createUuid();
    RemovalJournal(path).record(late, moved(u"late.log"_s));
    journal.forget({first, second});
    contents = readAll(journal);
    ASSERT_EQ(contents.cleanupReceipts.size(), 1);
    EXPECT_EQ(contents.cleanupReceipts.first().id, late);

    journal.forget({first, second, late});
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(readAll(journal).cleanupReceipts.isEmpty());
    journal.record(second, moved(u"e.log"_s));
    EXPECT_EQ(readAll(journal).cleanupReceipts.size(), 1);
}

TEST_F(RemovalJournalTest, ARunWithAnItemOutOfSightWaitsWholeAndAnIntentNotInTheTrashIsToldApart)
{
    const QUuid far = QUuid::createUuid();
    const QUuid near = QUuid::createUuid();
    const CleanupOutcome farAway = moved(u"away.log"_s);
    const CleanupOutcome farHere = moved(u"here.log"_s);
    const CleanupOutcome nearMoved = moved(u"moved.log"_s);
    const CleanupOutcome nearUnmoved = moved(u"unmoved.log"_s);
    {
        RemovalJournal journal(path);
        journal.record(far, farHere);
        journal.record(far, farAway, RemovalJournal::Line::intent);
        journal.record(near, nearMoved, RemovalJournal::Line::intent);
        journal.record(near, nearMoved);
        journal.record(near, nearUnmoved, RemovalJournal::Line::intent);
    }
    // What the Trash is asked: each item's paths and the line told last.
    QStringList asked;
    const auto inTrash = [&](const QString &trashed, const QString &original, RemovalJournal::Line line) {
        asked.append(trashed + u" from "_s + original + (line == RemovalJournal::Line::intent ? u" intent"_s : u""_s));
        if (trashed == farAway.trashedPath) {
            return TrashPresence::unseen;
        }
        return trashed == nearUnmoved.trashedPath ? TrashPresence::absent : TrashPresence::held;
    };
    const RemovalJournalContents contents = RemovalJournal(path).read(inTrash).value();
    EXPECT_EQ(asked, (QStringList{*farHere.trashedPath + u" from "_s + farHere.originalPath,
                                  *farAway.trashedPath + u" from "_s + farAway.originalPath + u" intent"_s,
                                  *nearMoved.trashedPath + u" from "_s + nearMoved.originalPath,
                                  *nearUnmoved.trashedPath + u" from "_s + nearUnmoved.originalPath + u" intent"_s}));
    EXPECT_EQ(contents.runs, (QSet<QUuid>{far, near}));
    EXPECT_EQ(contents.waiting, QSet<QUuid>{far});
    ASSERT_EQ(contents.cleanupReceipts.size(), 1);
    EXPECT_EQ(contents.cleanupReceipts.first().id, near);
    EXPECT_EQ(contents.cleanupReceipts.first().outcomes, QList<CleanupOutcome>{nearMoved});
    const UnmovedItem unmoved{near, *nearUnmoved.trashedPath, nearUnmoved.originalPath};
    EXPECT_EQ(contents.unmoved, QList<UnmovedItem>{unmoved});
}

TEST_F(RemovalJournalTest, ALineOfAnotherVersionIsNeverDroppedButALineCutShortIs)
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
        {"a last line cut short", "%1", false},
        {"a line cut short with a line after it", "%1\n%3\n", false},
    };
    // Forgetting one run or both, after a read or without one.
    for (const bool both : {false, true}) {
        for (const bool readFirst : {false, true}) {
            for (const auto &entry : cases) {
                SCOPED_TRACE(std::string(entry.name) + (both ? ", both runs" : ", one run")
                             + (readFirst ? ", after a read" : ""));
                ASSERT_FALSE(AppendOnlyFile(path).remove());
                for (const QString &aside : testsupport::setAsideEntries(path)) {
                    ASSERT_TRUE(QFile::remove(QFileInfo(path).path() + u'/' + aside));
                }
                {
                    RemovalJournal journal(path);
                    journal.record(done, moved(u"a.log"_s));
                    journal.record(waiting, moved(u"b.log"_s));
                }
                const QByteArray lines = contentsOf(path);
                const QByteArray doneLine = lines.first(lines.indexOf('\n'));
                const QByteArray unknownStore = QByteArray(doneLine).replace("\"cleanup\"", "\"elsewhere\"");
                const QByteArray appended = QByteArray(entry.appended)
                                                .replace("%1", doneLine.first(doneLine.size() / 2))
                                                .replace("%2", unknownStore)
                                                .replace("%3", doneLine);
                ASSERT_FALSE(AtomicFile::write(path, lines + appended, 0600));

                RemovalJournal journal(path);
                if (readFirst) {
                    readAll(journal);
                }
                journal.forget(both ? QSet<QUuid>{done, waiting} : QSet<QUuid>{done});
                const QStringList aside = testsupport::setAsideEntries(path);
                if (entry.setAside) {
                    ASSERT_EQ(aside.size(), 1);
                    EXPECT_EQ(contentsOf(QFileInfo(path).path() + u'/' + aside.first()), lines + appended);
                } else {
                    EXPECT_TRUE(aside.isEmpty());
                }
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

TEST_F(RemovalJournalTest, ALineThatCannotBeWrittenIsToldOnceForItsRunWhichGoesOn)
{
    // A file where the journal's folder should be: no line is ever written.
    const QString blocked = support.filePath(u"blocked"_s);
    ASSERT_FALSE(AtomicFile::write(blocked, "a file"));
    RemovalJournal journal(blocked + u"/removals.journal"_s);
    const QUuid run = QUuid::createUuid();
    const QUuid quiet = QUuid::createUuid();
    journal.record(run, moved(u"a.log"_s), RemovalJournal::Line::intent);
    journal.record(run, moved(u"a.log"_s));
    journal.record(run, moved(u"b.log"_s));
    journal.sync();

    const std::optional<PlatformError> failure = journal.takeFailure(run);
    ASSERT_TRUE(failure.has_value());
    ASSERT_NE(failure->underlyingError(), nullptr);
    EXPECT_EQ(failure->underlyingError()->code, ENOTDIR);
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
    journal.record(QUuid::createUuid(), moved(u"a.log"_s));
    journal.sync();
    EXPECT_TRUE(readAll(journal).cleanupReceipts.isEmpty());
    journal.forget({});
}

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
    cases.emplace_back("hard link", [](const QString &path, const QString &outside) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()), 0);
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
            EXPECT_EQ(testsupport::setAsideEntries(path).size(), 1);
            if (std::string_view(useName) == "record") {
                EXPECT_TRUE(testsupport::isRegularFile(path));
                EXPECT_EQ(readAll(journal).cleanupReceipts.size(), 1);
            } else {
                EXPECT_FALSE(exists(path));
            }
        }
    }
}
