/*
 * Checks the plain value types the application passes around: the texts shown for enum cases, the
 * figures that a storage snapshot and the receipts derive from their fields, what counts as the
 * same application, and the conversions of Date. Nothing here touches a file and the tests share
 * no state, so their order does not matter. Expected numbers are written out by hand instead of
 * being computed with the code under test.
 */
#include "core/Models.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Raw values are in RawValueTest; here, the texts a destination shows.
TEST(ModelsTest, SidebarDestinationTitlesAndSymbols)
{
    EXPECT_EQ(title(SidebarDestination::scan), u"Cleanup Review"_s);
    EXPECT_EQ(symbol(SidebarDestination::performance), u"gauge.with.dots.needle.67percent"_s);
    // Walks the whole enum, so a destination added without a title or symbol fails here even
    // though its exact text is not checked.
    for (SidebarDestination destination : allCases<SidebarDestination>()) {
        EXPECT_FALSE(title(destination).isEmpty());
        EXPECT_FALSE(symbol(destination).isEmpty());
    }
}

TEST(ModelsTest, CleanupCategoryTexts)
{
    EXPECT_EQ(title(CleanupCategory::diagnosticReports), u"Old Diagnostic Reports"_s);
    EXPECT_EQ(subtitle(CleanupCategory::applicationLogs),
              u"Application log files older than 30 days"_s);
    EXPECT_EQ(symbol(CleanupCategory::downloadedInstallers), u"shippingbox"_s);
    EXPECT_EQ(title(FindingRecommendation::recommended), u"Recommended"_s);
    EXPECT_EQ(title(FindingRecommendation::review), u"Review"_s);
}

TEST(ModelsTest, StorageSnapshotClampsUsedAndFraction)
{
    struct Case {
        qint64 available;
        qint64 total;
        qint64 used;
        double fraction;
    };
    // Used is total minus available, held at 0 from below: 1000 - 2000 gives 0, while -1 - -5
    // gives 4. The fraction is used over total held to 0...1, so 2000 of 1000 gives 1, and a total
    // of 0 or less gives 0 instead of a division.
    const Case cases[] = {
        {500, 1000, 500, 0.5},
        {2000, 1000, 0, 0},  // more available than total
        {0, 0, 0, 0},
        {-5, -1, 4, 0},      // total below 0
        {0, 1000, 1000, 1},
        {-1000, 1000, 2000, 1}, // nonsense input stays within 0...1
    };
    for (const Case &c : cases) {
        const StorageSnapshot snapshot{.available = c.available, .total = c.total};
        EXPECT_EQ(snapshot.used(), c.used) << c.available << " " << c.total;
        EXPECT_DOUBLE_EQ(snapshot.usedFraction(), c.fraction) << c.available << " " << c.total;
    }
}

TEST(ModelsTest, ReceiptCountsDerivedFromOutcomes)
{
    const CleanupReceipt empty{.id = QUuid::createUuid(), .createdAt = Date::now(), .outcomes = {}};
    EXPECT_EQ(empty.succeededCount(), 0);
    EXPECT_EQ(empty.failedCount(), 0);
    EXPECT_EQ(empty.reclaimedBytes(), 0);

    auto outcome = [](qint64 size, bool succeeded) {
        return CleanupOutcome{.id = QUuid::createUuid(), .displayName = u"a"_s,
                              .originalPath = u"/a"_s, .trashedPath = std::nullopt, .size = size,
                              .succeeded = succeeded, .message = u"m"_s};
    };
    const CleanupReceipt allFailed{QUuid::createUuid(), Date::now(),
                                   {outcome(10, false), outcome(20, false)}};
    EXPECT_EQ(allFailed.reclaimedBytes(), 0);
    EXPECT_EQ(allFailed.failedCount(), 2);

    // Failed items are counted but free nothing: 10 + 30 gives 40, and the 20 of the failed one is
    // left out.
    const CleanupReceipt mixed{QUuid::createUuid(), Date::now(),
                               {outcome(10, true), outcome(20, false), outcome(30, true)}};
    EXPECT_EQ(mixed.succeededCount(), 2);
    EXPECT_EQ(mixed.failedCount(), 1);
    EXPECT_EQ(mixed.reclaimedBytes(), 40);

    const UninstallReceipt uninstall{
        QUuid::createUuid(), u"App"_s, u"com.example.app"_s, Date::now(),
        {UninstallOutcome{QUuid::createUuid(), u"App"_s, u"/Applications/App.app"_s,
                          u"/Trash/App.app"_s, true, u"Moved to Trash"_s},
         UninstallOutcome{QUuid::createUuid(), u"Cache"_s, u"/c"_s, std::nullopt, false, u"x"_s}}};
    EXPECT_EQ(uninstall.succeededCount(), 1);
    EXPECT_EQ(uninstall.failedCount(), 1);
}

TEST(ModelsTest, PathIdentityIsNotEquality)
{
    const InstalledApplication first{.url = u"/Applications/A.app"_s,
                                     .bundleIdentifier = u"com.example.a"_s,
                                     .displayName = u"A"_s,
                                     .version = u"1.0"_s,
                                     .isUserInstalled = false,
                                     .parentWritable = true};
    InstalledApplication second = first;
    // One field differs, so the two are unequal, yet id() stays the same because it does not
    // depend on the version.
    second.version = u"2.0"_s;
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
}

TEST(ModelsTest, ScanIssueGetsItsOwnIdentifier)
{
    // The identifier is filled in by default, so two issues with equal texts can still be told
    // apart.
    const ScanIssue a{.location = u"Downloads"_s, .message = u"m"_s};
    const ScanIssue b{.location = u"Downloads"_s, .message = u"m"_s};
    EXPECT_FALSE(a.id.isNull());
    EXPECT_NE(a.id, b.id);
}

TEST(DateTest, ConvertsAndCompares)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Date::fromDateTime(reference).secondsSinceReferenceDate, 0.0);
    // One day of 86,400 seconds and a quarter, which is 86,400,250 milliseconds; 0.25 is exact in
    // binary, so the comparisons below can use equality.
    const Date later{86'400.25};
    EXPECT_EQ(later.toDateTime(), reference.addMSecs(86'400'250));
    EXPECT_LT(Date::distantPast(), Date{});
    EXPECT_LT(Date::distantPast().toDateTime().date().year(), 2);
    EXPECT_EQ(later.addingSeconds(-0.25), Date{86'400});
    EXPECT_DOUBLE_EQ(later.secondsSince(Date{400}), 86'000.25);
    // Now falls between two readings of the clock, however long it took.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime now = Date::now().toDateTime();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    // QDateTime holds whole milliseconds and Date a floating count of seconds, so the conversion
    // may move the value by one; the bounds allow for that.
    EXPECT_GE(now, before.addMSecs(-1));
    EXPECT_LE(now, after.addMSecs(1));
}
