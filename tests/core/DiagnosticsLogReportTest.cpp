/*
 * Checks the text that a diagnostics log puts in its report: the header lines, one line per event,
 * and the fallback line when there are none. Tests record events or preload a JSON file, then call
 * report with a chosen date, which also decides which events have expired. Header lines are picked
 * by index after splitting the report, and event lines come through eventLines. The last test also
 * watches the file to see when a report causes a write.
 */
#include "DiagnosticsLogFixtures.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>


using namespace diagnosticsfixtures;

TEST(DiagnosticsLogReportTest, GoldenReport)
{
    // The whole text is compared, so a change in spacing, order or wording of the report format
    // fails here.
    DiagnosticsLog log = makeLog();
    // Optional arguments passed as nullopt leave no trace in the line: this event ends after
    // "started", with no results, issues or error piece.
    log.record(DiagnosticAction::launch, DiagnosticOutcome::started, std::nullopt, std::nullopt,
               std::nullopt, baseDate(-3600));
    // Fractions are cut, never rounded up.
    log.record(DiagnosticAction::cleanupScan, DiagnosticOutcome::completed, 12, -1, std::nullopt,
               baseDate(-1784.25));
    // The errno becomes a category and code, file=257 for EACCES, and the path given with it must
    // not reach the report.
    log.record(DiagnosticAction::cleanupScan, DiagnosticOutcome::failed, std::nullopt, std::nullopt,
               PlatformError::fromErrno(EACCES, QStringLiteral("/secret/path")), baseDate(-900));

    const QString expected = QStringLiteral(
        "Orvelo diagnostic report \u00B7 format 1\n"
        "Generated 2024-03-05T10:00:00Z\n"
        "App 1.2.3 (build 45) \u00B7 Main\n"
        "Linux 6.1.0 \u00B7 x86_64\n"
        "\n"
        "Recent events (UTC)\n"
        "2024-03-05T09:00:00Z  launch  started\n"
        "2024-03-05T09:30:15Z  cleanupScan  completed  results=12  issues=-1\n"
        "2024-03-05T09:45:00Z  cleanupScan  failed  file=257\n");
    EXPECT_EQ(log.report(baseDate()), expected);
}

TEST(DiagnosticsLogReportTest, EmptyLogEndsWithNoRecentEvents)
{
    DiagnosticsLog log = makeLog();
    const QString report = log.report(baseDate());
    EXPECT_TRUE(report.endsWith(QStringLiteral("Recent events (UTC)\nNo recent events.\n")));
    EXPECT_TRUE(report.startsWith(QStringLiteral("Orvelo diagnostic report \u00B7 format 1\n")));
}

TEST(DiagnosticsLogReportTest, AppLineFromBundleValues)
{
    struct Case {
        QVariantMap values;
        QString line;
    };
    const QString id = BundleInfo::identifierKey;
    const QString shortVersion = BundleInfo::shortVersionKey;
    const QString build = BundleInfo::versionKey;
    // The channel at the end of the line depends on the identifier, and the match is
    // case-sensitive: ".staging" gives Staging, but ".Staging" gives Main.
    const Case cases[] = {
        {{{id, QStringLiteral("com.orvelo.velmor.staging")}, {shortVersion, QStringLiteral("2.0")},
          {build, QStringLiteral("7")}},
         QStringLiteral("App 2.0 (build 7) \u00B7 Staging")},
        {{{id, QStringLiteral("com.orvelo.velmor.Staging")}, {shortVersion, QStringLiteral("2.0")},
          {build, QStringLiteral("7")}},
         QStringLiteral("App 2.0 (build 7) \u00B7 Main")},
        // Missing keys and values that are not text read as "unknown".
        {{}, QStringLiteral("App unknown (build unknown) \u00B7 Main")},
        {{{id, 42}, {shortVersion, 3}, {build, QStringList{QStringLiteral("9")}}},
         QStringLiteral("App unknown (build unknown) \u00B7 Main")},
    };
    for (const Case &c : cases) {
        DiagnosticsLog log(std::nullopt, BundleInfo(c.values), fixedSystem());
        // Index 2 is the third line of the report. QStringList::value returns an empty string when
        // the line is absent, so a short report fails the comparison instead of crashing the test.
        EXPECT_EQ(log.report(baseDate()).split(u'\n').value(2), c.line);
    }
}

TEST(DiagnosticsLogReportTest, SystemLineNamesTheRunningSystem)
{
    struct Case {
        const char *release;
        const char *version;
    };
    // Only the leading numbers of the release count: "6.1.0-18-amd64" loses its suffix, "5.10" is
    // padded to 5.10.0, and "06.01.02" loses its leading zeros. Text with no leading number gives
    // 0.0.0.
    const Case cases[] = {
        {"6.1.0-18-amd64", "6.1.0"}, {"6.18.44-fc-v2771", "6.18.44"}, {"5.10", "5.10.0"},
        {"4", "4.0.0"}, {"06.01.02", "6.1.2"}, {"unknown", "0.0.0"}, {"", "0.0.0"},
    };
    for (const Case &c : cases) {
        const auto system = SystemInfo::withRelease(QStringLiteral("Linux"),
                                                    QString::fromLatin1(c.release),
                                                    QStringLiteral("aarch64"));
        DiagnosticsLog log(std::nullopt, fixedBundle(), system);
        EXPECT_EQ(log.report(baseDate()).split(u'\n').value(3),
                  QStringLiteral("Linux %1 \u00B7 aarch64").arg(QLatin1String(c.version)))
            << c.release;
    }

    // The real system differs between machines, so only properties that hold on each of them are
    // checked, not exact text.
    const SystemInfo::OperatingSystemVersion real = SystemInfo::operatingSystem();
    EXPECT_FALSE(real.name.isEmpty());
    EXPECT_FALSE(real.architecture.isEmpty());
    EXPECT_NE(real.name, QStringLiteral("macOS"));
}

TEST(DiagnosticsLogReportTest, ErrorCategoryComesFromTheDomain)
{
    struct Case {
        PlatformError error;
        const char *piece;
    };
    using Domain = PlatformError::Domain;
    // The domain picks the word before the equals sign, and the code follows unchanged, sign
    // included. ENOENT made through fromErrno lands in the file domain as 260, while an error made
    // directly in the posix domain keeps its own number and reads as system. A cancellation is
    // reported as app=0.
    const Case cases[] = {
        {PlatformError::make(Domain::network, -1009, QStringLiteral("offline")), "  network=-1009"},
        {PlatformError::fromErrno(ENOENT, QStringLiteral("/home/someone/file")), "  file=260"},
        {PlatformError::make(Domain::posix, 5, QStringLiteral("I/O")), "  system=5"},
        {PlatformError::make(Domain::app, 3, QStringLiteral("own kind")), "  app=3"},
        {PlatformError::cancelledError(), "  app=0"},
    };
    DiagnosticsLog log = makeLog();
    // All events share one date, so line i matches case i only because the log keeps recording
    // order.
    for (const Case &c : cases) {
        log.record(DiagnosticAction::uninstall, DiagnosticOutcome::failed, std::nullopt,
                   std::nullopt, c.error, baseDate());
    }
    const QStringList lines = eventLines(log.report(baseDate()));
    // This must stop the test on a mismatch, because the loop below uses the line index to read
    // cases.
    ASSERT_EQ(lines.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], QStringLiteral("2024-03-05T10:00:00Z  uninstall  failed")
                                + QLatin1String(cases[i].piece));
        // Never a message or a path.
        EXPECT_FALSE(lines[i].contains(u'/'));
    }
}

TEST(DiagnosticsLogReportTest, ExtremeTimesKeepTheFourDigitForm)
{
    testsupport::TempHome home;
    // The file has to be in place before the log is made, since the events come from it and not
    // from record.
    const QString path = home.filePath(QStringLiteral("events.json"));
    // Times are seconds from the start of 2001 in UTC. The first is exactly 2000 Gregorian years
    // earlier, 730485 days of 86400 seconds, and so the first moment of year 1. Times beyond
    // either end are clamped to years 1 and 9999. For -31.5 the result is 23:59:28, because the
    // fraction is cut towards the past: 28.5 becomes 28.
    ASSERT_TRUE(writeAll(path, QByteArrayLiteral(
        R"([{"time":-63113904000,"action":"launch","outcome":"started"},)"
        R"({"time":-1e300,"action":"launch","outcome":"started"},)"
        R"({"time":-31.5,"action":"launch","outcome":"started"},)"
        R"({"time":1e300,"action":"launch","outcome":"started"}])")));
    DiagnosticsLog log = makeLog(path);
    // A report date before all events keeps them all.
    const QStringList lines = eventLines(log.report(Date::fromSecondsSinceReferenceDate(-1e301)));
    EXPECT_EQ(lines, (QStringList{
        QStringLiteral("0001-01-01T00:00:00Z  launch  started"),
        QStringLiteral("0001-01-01T00:00:00Z  launch  started"),
        QStringLiteral("2000-12-31T23:59:28Z  launch  started"),
        QStringLiteral("9999-12-31T23:59:59Z  launch  started"),
    }));
}

TEST(DiagnosticsLogReportTest, ReportWritesOnlyWhenItDropsEvents)
{
    testsupport::TempHome home;
    const QString path = home.filePath(QStringLiteral("events.json"));
    DiagnosticsLog log = makeLog(path);
    log.record(DiagnosticAction::launch, DiagnosticOutcome::started, std::nullopt, std::nullopt,
               std::nullopt, baseDate());
    // A stand-in content shows whether the report rewrote the file.
    ASSERT_TRUE(writeAll(path, QByteArrayLiteral("marker")));

    // At exactly the retention age the event is still kept, so nothing is dropped and the marker
    // survives. The event is still listed although the file no longer holds it, so the report
    // works from memory.
    EXPECT_EQ(eventLines(log.report(baseDate(DiagnosticsLog::retentionSeconds))).size(), 1);
    EXPECT_EQ(readAll(path), QByteArrayLiteral("marker"));

    // One second more expires the event. The report then saves the shortened list, which replaces
    // the marker with an empty JSON array.
    const QString report = log.report(baseDate(DiagnosticsLog::retentionSeconds + 1));
    EXPECT_EQ(eventLines(report), QStringList{QStringLiteral("No recent events.")});
    EXPECT_EQ(readAll(path), QByteArrayLiteral("[]"));
    EXPECT_TRUE(log.canPersist());
}
