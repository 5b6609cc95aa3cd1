#include "core/RemovalJournal.h"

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

    const RemovalJournalContents contents = RemovalJournal(path).read();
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

    ASSERT_EQ(contents.uninstallReceipts.size(), 1);
    const UninstallReceipt &uninstall = contents.uninstallReceipts.first();
    EXPECT_EQ(uninstall.id, uninstallRun);
    EXPECT_EQ(uninstall.applicationName, u"Tool"_s);
    EXPECT_EQ(uninstall.bundleIdentifier, u"com.example.tool"_s);
    EXPECT_EQ(uninstall.outcomes, QList<UninstallOutcome>{bundle});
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
    const QByteArray otherRun = QByteArray(validLine).replace(run.toByteArray(QUuid::WithoutBraces).toUpper(),
                                                              QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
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
        RemovalJournalContents contents = journal.read();
        ASSERT_EQ(contents.cleanupReceipts.size(), 1);
        EXPECT_EQ(contents.cleanupReceipts.first().outcomes, QList<CleanupOutcome>{kept});
        EXPECT_TRUE(contents.uninstallReceipts.isEmpty());

        // The next line starts on a line of its own and is read whole.
        const CleanupOutcome next = moved(u"next.log"_s);
        journal.record(run, next);
        contents = journal.read();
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
    RemovalJournalContents contents = journal.read();
    ASSERT_EQ(contents.cleanupReceipts.size(), 1);
    EXPECT_EQ(contents.cleanupReceipts.first().id, second);

    // Lines after a rewrite go to the new file.
    journal.record(first, moved(u"d.log"_s));
    contents = journal.read();
    ASSERT_EQ(contents.cleanupReceipts.size(), 2);
    EXPECT_EQ(contents.cleanupReceipts.at(1).outcomes.size(), 1);

    journal.forget({first, second});
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(journal.read().cleanupReceipts.isEmpty());
    journal.record(second, moved(u"e.log"_s));
    EXPECT_EQ(journal.read().cleanupReceipts.size(), 1);
}

TEST_F(RemovalJournalTest, WithoutAFolderNothingIsKept)
{
    RemovalJournal journal(std::nullopt);
    journal.record(QUuid::createUuid(), moved(u"a.log"_s));
    journal.sync();
    EXPECT_TRUE(journal.read().cleanupReceipts.isEmpty());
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
            EXPECT_TRUE(journal.read().cleanupReceipts.isEmpty());
            use(journal);
            EXPECT_EQ(contentsOf(outside), outsideContents);
            EXPECT_EQ(testsupport::setAsideEntries(path).size(), 1);
            if (std::string_view(useName) == "record") {
                EXPECT_TRUE(testsupport::isRegularFile(path));
                EXPECT_EQ(journal.read().cleanupReceipts.size(), 1);
            } else {
                EXPECT_FALSE(exists(path));
            }
        }
    }
}
