#include "support/AppFixture.h"
#include "support/StalledDrive.h"
#include "core/ModelsJson.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <optional>

using testsupport::AppFixture;

namespace {

QString stalledSupportOf(const AppFixture &fixture) { return fixture.path(QStringLiteral(".local/share")); }

QString stalledJournalOf(const AppFixture &fixture) { return *RemovalJournal::pathIn(stalledSupportOf(fixture)); }

// A journal left by two runs: one whose item the home Trash holds (its
// result line proves it), and one killed just before its rename into the
// Trash of a drive that no longer answers.
class StalledDriveJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_mountFolder.isValid());
        m_drive.emplace(m_mountFolder.path());
        if (!m_drive->mounted()) {
            GTEST_SKIP() << qPrintable(m_drive->whyNot());
        }
        const QString original = m_mountFolder.path() + QStringLiteral("/away.log");
        const QString trashed = m_mountFolder.path() + QStringLiteral("/.Trash-0/files/away.log");
        away = CleanupOutcome{QUuid::createUuid(), QStringLiteral("away.log"), original, trashed, 5, true,
                              QStringLiteral("Moved to Trash")};
        const QString name = QStringLiteral("here.log");
        const QString home = QStringLiteral("/h/Library/Logs/here.log");
        here = CleanupOutcome{QUuid::createUuid(), name, home, testsupport::makeTrashedItem(stalledSupportOf(fixture), name, home),
                              5, true, QStringLiteral("Moved to Trash")};
        RemovalJournal journal(stalledJournalOf(fixture));
        journal.record(settled, here);
        // Written by hand: asking the drive for the item's values would wait.
        journal.record(stalled, away, TrashReservation{trashed, 1, 1, testsupport::trashInfoDate, 7, false});
    }

    QTemporaryDir m_mountFolder;
    std::optional<testsupport::StalledDrive> m_drive;
    AppFixture fixture;
    const QUuid settled = QUuid::createUuid();
    const QUuid stalled = QUuid::createUuid();
    CleanupOutcome here;
    CleanupOutcome away;
};

} // namespace

TEST_F(StalledDriveJournal, TheFoldCountsADriveThatDoesNotAnswerAsOutOfSight)
{
    AppEnvironment environment = fixture.environment();
    environment.trashAnswerBound = std::chrono::milliseconds(500);
    // Made at once, whatever the drive does: the window waits for nothing.
    AppViewModel model(environment);
    ASSERT_TRUE(testsupport::waitForFold(model));

    ASSERT_EQ(model.receipts().size(), 1);
    EXPECT_EQ(model.receipts().first().id, settled);
    EXPECT_EQ(model.receipts().first().outcomes, QList<CleanupOutcome>{here});
    EXPECT_EQ(ReceiptStore(stalledSupportOf(fixture)).load(), model.receipts());
    // The stalled drive's line waits for a later start.
    const QByteArray left = testsupport::contentsOf(stalledJournalOf(fixture));
    EXPECT_EQ(left.count('\n'), 1);
    EXPECT_TRUE(left.contains(uuidText(stalled).toLatin1()));
}

TEST_F(StalledDriveJournal, ARemovalAndAQuitNeverWaitForTheFold)
{
    AppEnvironment environment = fixture.environment();
    // Far longer than the test: the fold is still waiting on the drive.
    environment.trashAnswerBound = std::chrono::hours(1);
    for (const char *name : {"a.crash", "b.crash"}) {
        testsupport::makeEntry(fixture.homePath(), {QStringLiteral("Library/Logs/DiagnosticReports/") + QString::fromUtf8(name),
                                                    10, testsupport::daysAgo(20)});
    }
    AppViewModel model(environment);
    model.runScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanning(); }, 20'000));
    ASSERT_EQ(model.selectedCount(), 2);
    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 20'000));

    EXPECT_TRUE(model.isFoldingJournal());
    ASSERT_FALSE(model.receipts().isEmpty());
    EXPECT_EQ(model.receipts().first().succeededCount(), 2);
    EXPECT_EQ(ReceiptStore(stalledSupportOf(fixture)).load().first(), model.receipts().first());

    // A quit ends the fold where it waits, and leaves the journal's lines.
    model.settleBeforeQuit(10'000);
    EXPECT_TRUE(background::waitForDone(0));
    const QByteArray left = testsupport::contentsOf(stalledJournalOf(fixture));
    EXPECT_TRUE(left.contains(uuidText(stalled).toLatin1()));
    EXPECT_TRUE(left.contains(uuidText(settled).toLatin1()));
}
