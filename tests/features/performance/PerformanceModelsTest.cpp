/*
 * Pins down the texts, raw values and symbols that the performance models give, and the contents
 * of an empty snapshot, without any service or system reading.
 */
#include "features/performance/PerformanceModels.h"

#include <gtest/gtest.h>

TEST(PerformanceModelsTest, ConciseDuration)
{
    struct Case {
        double seconds;
        const char *text;
    };
    // From 86'400 s on the units are days and hours, below that hours and minutes. The rest is cut
    // off, not rounded: 86'399 s is still 23h 59m, and 90'001 s is a day and 3'601 s, so 1d 1h.
    // Negative time counts as zero.
    const Case cases[] = {
        {0, "0h 0m"},
        {59, "0h 0m"},
        {3'661, "1h 1m"},
        {86'399, "23h 59m"},
        {86'400, "1d 0h"},
        {90'001, "1d 1h"},
        {604'801, "7d 0h"},
        {3'661.9, "1h 1m"},
        {-5, "0h 0m"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(conciseDuration(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    }
}

TEST(PerformanceModelsTest, StartupItemBehaviourAndScopes)
{
    struct Case {
        bool runsAtLoad;
        bool keepsAlive;
        StartupItemKind kind;
        const char *behavior;
    };
    // Being kept alive outranks running at load, so an item with both flags reads "Kept running".
    const Case cases[] = {
        {false, false, StartupItemKind::launchd, "On demand"},
        {true, false, StartupItemKind::launchd, "Runs at load"},
        {false, true, StartupItemKind::launchd, "Kept running"},
        {true, true, StartupItemKind::launchd, "Kept running"},
        // The desktop starts its autostart entries when the user logs in.
        {true, false, StartupItemKind::autostart, "Runs at login"},
    };
    for (const Case &c : cases) {
        StartupItem item;
        item.runsAtLoad = c.runsAtLoad;
        item.keepsAlive = c.keepsAlive;
        item.kind = c.kind;
        EXPECT_EQ(item.behavior(), QString::fromUtf8(c.behavior)) << c.behavior;
    }

    EXPECT_EQ(rawValue(StartupItemScope::allUsers), QStringLiteral("All Users"));
    EXPECT_EQ(fromRawValue<StartupItemScope>(u"System"), StartupItemScope::system);
    // Raw values are matched with exact case; "All Users" would be found.
    EXPECT_FALSE(fromRawValue<StartupItemScope>(u"all users"));
    EXPECT_EQ(symbol(StartupItemScope::user), QStringLiteral("person"));
    EXPECT_EQ(symbol(StartupItemScope::allUsers), QStringLiteral("person.2"));
    EXPECT_EQ(symbol(StartupItemScope::system), QStringLiteral("gearshape.2"));
    EXPECT_EQ(symbol(PerformanceRecommendationTone::attention),
              QStringLiteral("exclamationmark.triangle.fill"));
}

TEST(PerformanceModelsTest, EmptySnapshotMeansNothingCaptured)
{
    const PerformanceSnapshot &empty = PerformanceSnapshot::empty();
    // Each call gives the same object, so holding a reference to it is enough.
    EXPECT_EQ(&empty, &PerformanceSnapshot::empty());
    EXPECT_EQ(empty.capturedAt, Date::distantPast());
    EXPECT_EQ(empty.physicalMemoryBytes, 0);
    // An absent value, not 0, marks a reading that was not made.
    EXPECT_FALSE(empty.memoryAvailablePercent);
    EXPECT_FALSE(empty.swapUsedBytes);
    EXPECT_EQ(empty.systemUptime, 0);
    EXPECT_EQ(empty.processorCount, 0);
    EXPECT_TRUE(empty.topProcesses.isEmpty());
}
