/*
 * Checks how the diagnostics log keeps, drops and stores events, and where its file lives. Events
 * go in with an explicit date through recordAt, or at the current time through recordRemoval, and
 * are read back through the report or from the JSON file. Retention is measured against the date
 * given to report, so tests can age events without waiting. The later tests cover the choice of
 * default path, which depends on environment variables and on the bundle identifier.
 */
#include "DiagnosticsLogFixtures.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace diagnosticsfixtures;

namespace {

// The results number serves as a label: it is printed at the end of the event line, so a test can
// tell which event survived.
void recordAt(DiagnosticsLog &log, Date at, std::optional<qint64> results = std::nullopt)
{
    log.record(DiagnosticAction::performance, DiagnosticOutcome::completed, results,
               std::nullopt, std::nullopt, at);
}

} // namespace

TEST(DiagnosticsLogTest, TrimKeepsEventsExactlySevenDaysOld)
{
    DiagnosticsLog log = makeLog();
    recordAt(log, baseDate(), 1);
    recordAt(log, baseDate(DiagnosticsLog::retentionSeconds), 2);
    // Event 1 is exactly as old as the limit here, and the limit is inclusive, so both events
    // remain.
    EXPECT_EQ(eventLines(log.report(baseDate(DiagnosticsLog::retentionSeconds))).size(), 2);

    // Against this date event 1 is one second too old, which leaves events 2 and 3.
    recordAt(log, baseDate(DiagnosticsLog::retentionSeconds + 1), 3);
    const QStringList lines = eventLines(log.report(baseDate(DiagnosticsLog::retentionSeconds + 1)));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("results=2")));

    // An event dated after the trim date stays, and order is recording order.
    recordAt(log, baseDate(DiagnosticsLog::retentionSeconds), 4);
    // The report date goes back by a second, and event 1 would be within the limit again. Three
    // lines and not four show that an earlier drop is permanent.
    const QStringList later = eventLines(log.report(baseDate(DiagnosticsLog::retentionSeconds)));
    ASSERT_EQ(later.size(), 3);
    EXPECT_TRUE(later[1].endsWith(QStringLiteral("results=3")));
    EXPECT_TRUE(later[2].endsWith(QStringLiteral("results=4")));
}

TEST(DiagnosticsLogTest, The251stEventDropsTheOldest)
{
    testsupport::TempHome home;
    const QString path = home.filePath(QStringLiteral("events.json"));
    DiagnosticsLog log = makeLog(path);
    // Labels run from 0 to 250, which is 251 events. With room for 250, label 0 goes and labels 1
    // to 250 stay. All dates lie within minutes of each other, so it is the count and not the age
    // that drops it.
    for (int i = 0; i < 251; ++i) {
        recordAt(log, baseDate(i), i);
    }
    const QStringList lines = eventLines(log.report(baseDate(251)));
    ASSERT_EQ(lines.size(), 250);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("results=1")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("results=250")));

    // The file must hold the same 250 events in the same order as memory, oldest first.
    const QJsonArray file = QJsonDocument::fromJson(readAll(path)).array();
    ASSERT_EQ(file.size(), 250);
    EXPECT_EQ(file.first().toObject().value(QStringLiteral("results")).toInteger(), 1);
    EXPECT_EQ(file.last().toObject().value(QStringLiteral("results")).toInteger(), 250);
}

TEST(DiagnosticsLogTest, RemovalOutcomeFollowsTheCounts)
{
    struct Case {
        qint64 moved;
        qint64 failed;
        const char *suffix;
    };
    // The outcome is derived from the two counts. No failures means completed, even when nothing
    // was moved. Failures with nothing moved mean failed, and failures next to at least one move
    // mean partial. Zero counts are still printed, unlike absent ones.
    const Case cases[] = {
        {0, 0, "cleanupRemoval  completed  results=0  issues=0"},
        {5, 0, "cleanupRemoval  completed  results=5  issues=0"},
        {0, 2, "cleanupRemoval  failed  results=0  issues=2"},
        {3, 1, "cleanupRemoval  partial  results=3  issues=1"},
    };
    for (const Case &c : cases) {
        DiagnosticsLog log = makeLog();
        // Taken before recording, so the event is not older than this moment. At one second less
        // than the retention time after it, the event is still within the limit.
        const Date before = Date::now();
        log.recordRemoval(DiagnosticAction::cleanupRemoval, c.moved, c.failed);
        const QStringList lines = eventLines(log.report(Date::now()));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].endsWith(QLatin1String(c.suffix))) << lines[0].toStdString();
        // Recorded at the current time: a report a week and a second later drops it.
        EXPECT_EQ(eventLines(log.report(before.addingSeconds(DiagnosticsLog::retentionSeconds - 1))).size(), 1);
    }
}

TEST(DiagnosticsLogTest, InMemoryLogWorksWithoutAFile)
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A listing of the data folder before the test, compared at the end to show that a log without
    // a file created no entry there.
    const QStringList before = QDir(dataHome).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    DiagnosticsLog log = makeLog(std::nullopt);
    EXPECT_FALSE(log.file());
    const Date now = Date::now();
    recordAt(log, now.addingSeconds(-86'400), 1);
    // Recorded at the current time, so slightly after now. The report for now still lists it,
    // because events later than the report date are kept.
    log.recordRemoval(DiagnosticAction::uninstall, 1, 0);
    EXPECT_EQ(eventLines(log.report(now)).size(), 2);
    // The first event is now 1 + 6.5 = 7.5 days old and is dropped; the removal is about 6.5 days
    // old and stays.
    EXPECT_EQ(eventLines(log.report(now.addingSeconds(6.5 * 86'400))).size(), 1);
    log.clear();
    EXPECT_EQ(eventLines(log.report(now)), QStringList{QStringLiteral("No recent events.")});
    EXPECT_TRUE(log.canPersist());

    EXPECT_EQ(QDir(dataHome).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

TEST(DiagnosticsLogTest, DefaultFileFollowsTheEnvironment)
{
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME")
        + QStringLiteral("/com.orvelo.velmor/Diagnostics/recent-events.json");
    {
        // The test process itself runs with the session variable set, as the checks after this
        // block show. Both variables have to be unset before a default file is offered.
        testsupport::EnvironmentOverride session("XCTestSessionIdentifier", std::nullopt);
        testsupport::EnvironmentOverride configuration("XCTestConfigurationFilePath", std::nullopt);
        EXPECT_EQ(DiagnosticsLog::defaultFile(), expected);
        {
            // Whatever the value, even empty.
            testsupport::EnvironmentOverride set("XCTestConfigurationFilePath", QByteArray());
            EXPECT_FALSE(DiagnosticsLog::defaultFile());
        }
        {
            testsupport::EnvironmentOverride set("XCTestSessionIdentifier", QByteArrayLiteral("x"));
            EXPECT_FALSE(DiagnosticsLog::defaultFile());
        }
        // Each override ends with its scope, so with both variables unset again the path is back.
        EXPECT_EQ(DiagnosticsLog::defaultFile(), expected);
    }
    EXPECT_TRUE(qEnvironmentVariableIsSet("XCTestSessionIdentifier"));
    EXPECT_FALSE(DiagnosticsLog::defaultFile());
    // The shared log takes no file in a test run, so code under test that records to it leaves the
    // user's own log alone.
    EXPECT_FALSE(DiagnosticsLog::shared().file());
    EXPECT_EQ(&DiagnosticsLog::shared(), &DiagnosticsLog::shared());
}

TEST(DiagnosticsLogTest, DefaultFileFromItsParts)
{
    const std::optional<QString> base = QStringLiteral("/data");
    const QString file = QStringLiteral("/Diagnostics/recent-events.json");
    // The path is the base folder, the bundle identifier and a fixed tail, so the staging
    // identifier gets a folder of its own and does not mix its events with the main one.
    EXPECT_EQ(DiagnosticsLog::defaultFile(false, base, fixedBundle()),
              QStringLiteral("/data/com.orvelo.velmor") + file);
    EXPECT_EQ(DiagnosticsLog::defaultFile(false, base, fixedBundle(QStringLiteral("com.orvelo.velmor.staging"))),
              QStringLiteral("/data/com.orvelo.velmor.staging") + file);
    // No identifier, or one that is not text, falls back to the known one.
    EXPECT_EQ(DiagnosticsLog::defaultFile(false, base, fixedBundle(QVariant())),
              QStringLiteral("/data/com.orvelo.velmor") + file);
    EXPECT_EQ(DiagnosticsLog::defaultFile(false, base, fixedBundle(12)),
              QStringLiteral("/data/com.orvelo.velmor") + file);
    // Without a base folder there is no path at all, not a relative one. The flag set to true has
    // the same effect, even with a usable base.
    EXPECT_FALSE(DiagnosticsLog::defaultFile(false, std::nullopt, fixedBundle()));
    EXPECT_FALSE(DiagnosticsLog::defaultFile(true, base, fixedBundle()));
}

TEST(DiagnosticsLogTest, BundleInfoDefaultsToTheBuildValues)
{
    const BundleInfo &bundle = BundleInfo::main();
    EXPECT_EQ(bundle.identifier(), QStringLiteral("com.orvelo.velmor"));
    // The expected version and build number are macros from the build, so a new version needs no
    // change here.
    EXPECT_EQ(bundle.text(BundleInfo::shortVersionKey), QStringLiteral(ORVELO_VERSION));
    EXPECT_EQ(bundle.text(BundleInfo::versionKey), QStringLiteral(ORVELO_BUILD_NUMBER));
    EXPECT_FALSE(bundle.value(QStringLiteral("NoSuchKey")).isValid());

    // value hands back whatever is stored, while text and identifier give a result only for a
    // string. Here the number 5 is visible through value and absent through text.
    const BundleInfo odd(QVariantMap{{BundleInfo::versionKey, 5}});
    EXPECT_EQ(odd.value(BundleInfo::versionKey), QVariant(5));
    EXPECT_FALSE(odd.text(BundleInfo::versionKey));
    // identifier itself has no fallback; the known identifier is supplied by defaultFile.
    EXPECT_FALSE(odd.identifier());
}
