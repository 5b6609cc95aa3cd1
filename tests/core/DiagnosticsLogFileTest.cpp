/*
 * Checks how the diagnostics log reads its JSON file, writes it back and copes when either is
 * impossible. The tests prepare bytes on disk, open a log on that path and read the events back as
 * report lines; after a recording they look at the file itself. Loading must leave the file as it
 * was, while recording rewrites it from the events in memory. A file with one bad event counts as
 * holding none.
 */
#include "DiagnosticsLogFixtures.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace diagnosticsfixtures;

namespace {

// Gives the smallest event that still carries a count. The count serves as a label, so a report
// line can be traced back to its place in the file.
QByteArray eventJson(double time, qint64 results)
{
    return QByteArrayLiteral(R"({"time":)") + QByteArray::number(time, 'f', 3)
        + QByteArrayLiteral(R"(,"action":"largeFileScan","outcome":"completed","results":)")
        + QByteArray::number(results) + '}';
}

// Event i is dated baseDate(i) and has results=i, which makes both order and gaps visible. A count
// of 0 gives "[]".
QByteArray eventArray(int count)
{
    QByteArrayList events;
    for (int i = 0; i < count; ++i) {
        events.append(eventJson(baseDate(i).secondsSinceReferenceDate, i));
    }
    return '[' + events.join(',') + ']';
}

using testsupport::modeOf;

// Returns an empty array when the file is missing, is not valid JSON or holds something other than
// an array, so tests expect a size above zero from it.
QJsonArray fileArray(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).array();
}

class DiagnosticsLogFileTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    const QString path = home.filePath(QStringLiteral("Support/com.orvelo.velmor/Diagnostics/recent-events.json"));

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())); }

    // Opens a new log on each call, so the lines can come only from the file and not from events
    // another log still has in memory.
    QStringList loadedLines()
    {
        DiagnosticsLog log = makeLog(path);
        return eventLines(log.report(baseDate()));
    }
};

} // namespace

TEST_F(DiagnosticsLogFileTest, SizeLimitIsInclusive)
{
    const QByteArray events = eventArray(2);
    // Fills the rest of the limit with spaces, which JSON allows after the array. The content
    // stays valid, so size alone decides whether the file is accepted.
    QByteArray exact = events + QByteArray(DiagnosticsLog::maximumFileBytes - events.size(), ' ');
    ASSERT_EQ(exact.size(), 262'144);
    ASSERT_TRUE(writeAll(path, exact));
    EXPECT_EQ(loadedLines().size(), 2);

    // One more space makes 262145 bytes, and the whole file is then ignored rather than cut to
    // fit.
    ASSERT_TRUE(writeAll(path, exact + ' '));
    DiagnosticsLog log = makeLog(path);
    EXPECT_EQ(eventLines(log.report(baseDate())), QStringList{QStringLiteral("No recent events.")});
    EXPECT_EQ(readAll(path).size(), 262'145) << "loading never writes";

    // The next recording replaces the oversized file.
    log.record(DiagnosticAction::launch, DiagnosticOutcome::started, std::nullopt, std::nullopt,
               std::nullopt, baseDate());
    // Only the new event is written; the two in the oversized file were not loaded and so are not
    // carried over.
    EXPECT_EQ(fileArray(path).size(), 1);
}

TEST_F(DiagnosticsLogFileTest, LoadKeepsTheLast250InFileOrder)
{
    ASSERT_TRUE(writeAll(path, eventArray(300)));
    const QByteArray before = readAll(path);
    const QStringList lines = loadedLines();
    ASSERT_EQ(lines.size(), 250);
    // Of 300 events numbered 0 to 299 the first 50 are dropped, so the list starts at 50 and ends
    // at 299.
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("results=50")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("results=299")));
    EXPECT_EQ(readAll(path), before);
}

TEST_F(DiagnosticsLogFileTest, UnreadableFilesLoadAsNoEvents)
{
    // This valid event comes first in most of the arrays below, so the expected empty report shows
    // that one bad neighbour discards the good event too.
    const QByteArray good = eventJson(0, 1);
    const QByteArray cases[] = {
        QByteArray(),
        QByteArrayLiteral("garbage"),
        QByteArrayLiteral("{}"),
        QByteArrayLiteral("null"),
        eventArray(3).chopped(7), // truncated mid-event
        '[' + good + QByteArrayLiteral(",1]"),
        '[' + good + QByteArrayLiteral(R"(,{"action":"launch","outcome":"started"}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":"0","action":"launch","outcome":"started"}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":0,"outcome":"started"}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":0,"action":"launch","outcome":"exploded"}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":0,"action":"Launch","outcome":"started"}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":0,"action":7,"outcome":"started"}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":0,"action":"launch","outcome":"started","errorCategory":"disk","errorCode":1}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":0,"action":"launch","outcome":"started","results":"3"}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":0,"action":"launch","outcome":"started","issues":1.5}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":0,"action":"launch","outcome":"started","errorCode":1e30}])"),
        '[' + good + QByteArrayLiteral(R"(,{"time":0,"action":"launch","outcome":"started","results":true}])"),
        QByteArrayLiteral("[{\"time\":0,\"action\":\"launch\xff\",\"outcome\":\"started\"}]"),
    };
    for (const QByteArray &contents : cases) {
        ASSERT_TRUE(writeAll(path, contents));
        EXPECT_EQ(loadedLines(), QStringList{QStringLiteral("No recent events.")}) << contents.constData();
        EXPECT_EQ(readAll(path), contents) << "loading never writes";
    }
}

TEST_F(DiagnosticsLogFileTest, MissingOrNonRegularFileLoadsAsNoEvents)
{
    EXPECT_EQ(loadedLines(), QStringList{QStringLiteral("No recent events.")});
    // Puts a folder where the file belongs, so the path exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(path));
    DiagnosticsLog log = makeLog(path);
    EXPECT_EQ(eventLines(log.report(baseDate())), QStringList{QStringLiteral("No recent events.")});
    // A failed load is not a failed write, so the log must still consider itself able to save.
    EXPECT_TRUE(log.canPersist());
}

TEST_F(DiagnosticsLogFileTest, ALinkOrOtherNonFileIsSetAsideNeverWrittenThrough)
{
    testsupport::TempHome outside;
    const QString target = outside.filePath(QStringLiteral("events.json"));
    // The link target holds two valid events. Reading through the link would add them to the new
    // file, and writing through it would change these bytes.
    ASSERT_TRUE(writeAll(target, eventArray(2)));
    for (const auto kind : testsupport::allNonRegular) {
        SCOPED_TRACE(testsupport::nameOf(kind));
        testsupport::TempHome store;
        const QString file = store.filePath(QStringLiteral("Diagnostics/recent-events.json"));
        testsupport::makeNonRegular(file, kind, target);
        DiagnosticsLog log = makeLog(file);
        log.record(DiagnosticAction::launch, DiagnosticOutcome::started, std::nullopt, std::nullopt,
                   std::nullopt, baseDate());
        EXPECT_TRUE(log.canPersist());
        EXPECT_TRUE(testsupport::isRegularFile(file));
        // One event means that nothing was loaded from the target, and the check below it that the
        // old entry was moved aside rather than deleted.
        EXPECT_EQ(fileArray(file).size(), 1);
        EXPECT_EQ(testsupport::setAsideEntries(file).size(), 1);
    }
    EXPECT_EQ(readAll(target), eventArray(2));
}

TEST_F(DiagnosticsLogFileTest, UnknownKeysAreIgnoredAndNotWrittenBack)
{
    ASSERT_TRUE(writeAll(path, QByteArrayLiteral(
        R"([{"outcome":"failed","extra":{"a":[1]},"action":"setup","time":100.5,"errorCategory":"file"},)"
        R"({"time":200,"action":"setup","outcome":"failed","errorCode":4,"results":null}])")));
    DiagnosticsLog log = makeLog(path);
    // A category without a code, or a code without a category, shows no error piece.
    EXPECT_EQ(eventLines(log.report(Date::fromSecondsSinceReferenceDate(300))),
              (QStringList{QStringLiteral("2001-01-01T00:01:40Z  setup  failed"),
                           QStringLiteral("2001-01-01T00:03:20Z  setup  failed")}));

    log.record(DiagnosticAction::setup, DiagnosticOutcome::completed, 2, std::nullopt,
               std::nullopt, Date::fromSecondsSinceReferenceDate(300.25));
    const QJsonArray written = fileArray(path);
    ASSERT_EQ(written.size(), 3);
    // The loaded event keeps its fraction and its lone category when it is rewritten, and only the
    // unknown "extra" is gone.
    EXPECT_EQ(written[0].toObject(),
              (QJsonObject{{QStringLiteral("time"), 100.5}, {QStringLiteral("action"), QStringLiteral("setup")},
                           {QStringLiteral("outcome"), QStringLiteral("failed")},
                           {QStringLiteral("errorCategory"), QStringLiteral("file")}}));
    // A null count is read as absent, so "results" is left out of the rewritten event instead of
    // being stored as null.
    EXPECT_EQ(written[1].toObject().keys(),
              (QStringList{QStringLiteral("action"), QStringLiteral("errorCode"),
                           QStringLiteral("outcome"), QStringLiteral("time")}));
    EXPECT_EQ(written[2].toObject().value(QStringLiteral("time")).toDouble(), 300.25);
    EXPECT_EQ(written[2].toObject().value(QStringLiteral("results")).toInteger(), 2);
}

TEST_F(DiagnosticsLogFileTest, WrittenFileIsCompactAndRoundTrips)
{
    {
        DiagnosticsLog log = makeLog(path);
        // Uses both ends of the 64-bit range, which would come back altered if the counts passed
        // through a double on the way to the file or back.
        log.record(DiagnosticAction::largeFileRemoval, DiagnosticOutcome::partial,
                   std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                   PlatformError::fromErrno(EIO), baseDate(-0.125));
    }
    const QByteArray written = readAll(path);
    EXPECT_FALSE(written.contains('\n'));
    EXPECT_FALSE(written.contains("null"));
    // An eighth of a second before the base time is shown as 09:59:59, so the time is rounded down
    // and not to the nearest second.
    EXPECT_EQ(loadedLines(),
              QStringList{QStringLiteral(
                  "2024-03-05T09:59:59Z  largeFileRemoval  partial  results=9223372036854775807"
                  "  issues=-9223372036854775808  file=256")});
}

TEST_F(DiagnosticsLogFileTest, CreatesPrivateFoldersAndFile)
{
    const QString base = home.filePath(QStringLiteral("Fresh"));
    ASSERT_TRUE(QDir().mkpath(base));
    // Sets the mode outright because mkpath is subject to the umask, and the check below needs a
    // known starting value.
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
    const QString file = base + QStringLiteral("/com.orvelo.velmor/Diagnostics/recent-events.json");

    DiagnosticsLog log = makeLog(file);
    log.record(DiagnosticAction::launch, DiagnosticOutcome::started);
    EXPECT_TRUE(log.canPersist());
    EXPECT_EQ(modeOf(file), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(file).path()), mode_t(0700));
    // The folder in between is created by the log as well and has to be as private as the last
    // one.
    EXPECT_EQ(modeOf(base + QStringLiteral("/com.orvelo.velmor")), mode_t(0700));
    EXPECT_EQ(modeOf(base), mode_t(0755)) << "an existing folder is used unchanged";

    // A file left with looser permissions is tightened by the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    log.record(DiagnosticAction::launch, DiagnosticOutcome::completed);
    EXPECT_EQ(modeOf(file), mode_t(0600));
}

TEST_F(DiagnosticsLogFileTest, FailedWriteKeepsEventsAndRecovers)
{
    // A regular file where the folder should be makes the folder step fail,
    // also for root.
    const QString blocker = home.filePath(QStringLiteral("Blocked"));
    ASSERT_TRUE(writeAll(blocker, "x"));
    const QString file = blocker + QStringLiteral("/Diagnostics/recent-events.json");

    DiagnosticsLog log = makeLog(file);
    // Opening the log does not try the folder, so the trouble shows only after the first
    // recording.
    EXPECT_TRUE(log.canPersist());
    log.record(DiagnosticAction::cleanupScan, DiagnosticOutcome::started, std::nullopt,
               std::nullopt, std::nullopt, baseDate(-1));
    EXPECT_FALSE(log.canPersist());
    EXPECT_EQ(eventLines(log.report(baseDate())).size(), 1);
    EXPECT_FALSE(log.canPersist()) << "a report that drops nothing does not write";

    ASSERT_TRUE(QFile::remove(blocker));
    log.record(DiagnosticAction::cleanupScan, DiagnosticOutcome::completed, 0, 0, std::nullopt,
               baseDate());
    EXPECT_TRUE(log.canPersist());
    // The event whose write failed was kept in memory, so the next successful write saves both.
    EXPECT_EQ(fileArray(file).size(), 2);
}

TEST_F(DiagnosticsLogFileTest, ClearWritesTheEmptyArray)
{
    DiagnosticsLog log = makeLog(path);
    log.record(DiagnosticAction::launch, DiagnosticOutcome::started);
    log.record(DiagnosticAction::setup, DiagnosticOutcome::completed, 3);
    ASSERT_EQ(fileArray(path).size(), 2);
    log.clear();
    // Clearing leaves a valid file of two bytes in place rather than deleting it.
    EXPECT_EQ(readAll(path), QByteArrayLiteral("[]"));
    EXPECT_EQ(eventLines(log.report(Date::now())), QStringList{QStringLiteral("No recent events.")});
    // Asks a new log, as the one above could report no events even if the file still held some.
    EXPECT_EQ(loadedLines(), QStringList{QStringLiteral("No recent events.")});
}
