#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>

using testsupport::AppFixture;
using testsupport::daysAgo;

namespace {

// Three old diagnostic reports, all recommended.
void makeReports(const AppFixture &fixture)
{
    for (const char *name : {"a.crash", "b.crash", "c.crash"}) {
        testsupport::makeEntry(fixture.homePath(),
                               {QStringLiteral("Library/Logs/DiagnosticReports/") + QString::fromUtf8(name), 10,
                                daysAgo(20)});
    }
}

QString supportOf(const AppFixture &fixture) { return fixture.path(QStringLiteral(".local/share")); }

QString journalOf(const AppFixture &fixture) { return *RemovalJournal::pathIn(supportOf(fixture)); }

void scan(AppViewModel &model)
{
    model.runScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanning(); }, 20'000));
}

CleanupOutcome movedOutcome(const QString &name)
{
    return CleanupOutcome{QUuid::createUuid(), name, QStringLiteral("/h/Library/Logs/") + name,
                          QStringLiteral("/h/.local/share/Trash/files/") + name, 5, true,
                          QStringLiteral("Moved to Trash")};
}

} // namespace

TEST(AppViewModelJournalTest, ARemovalJournalsEachItemUntilItsReceiptIsSaved)
{
    AppFixture fixture;
    makeReports(fixture);
    AppEnvironment environment = fixture.environment();
    // Dated after the last item: what the journal holds by then.
    std::optional<RemovalJournalContents> duringRun;
    environment.cleanupService.now = [&, journal = journalOf(fixture)] {
        duringRun = RemovalJournal(journal).read();
        return Date::now();
    };
    AppViewModel model(environment);
    scan(model);
    ASSERT_EQ(model.selectedCount(), 3);

    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 20'000));

    ASSERT_TRUE(duringRun.has_value());
    ASSERT_EQ(duringRun->cleanupReceipts.size(), 1);
    EXPECT_TRUE(duringRun->uninstallReceipts.isEmpty());
    ASSERT_EQ(model.receipts().size(), 1);
    const CleanupReceipt &receipt = model.receipts().first();
    EXPECT_EQ(receipt.succeededCount(), 3);
    // The saved receipt is the journal's run, with the same items.
    EXPECT_EQ(duringRun->cleanupReceipts.first().id, receipt.id);
    EXPECT_EQ(duringRun->cleanupReceipts.first().outcomes, receipt.outcomes);
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model.receipts());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

TEST(AppViewModelJournalTest, AtStartEachRunLeftInTheJournalJoinsItsOwnHistoryOnce)
{
    AppFixture fixture;
    const QString support = supportOf(fixture);
    // A run whose receipt was saved before its lines were dropped.
    const CleanupReceipt saved{QUuid::createUuid(), Date{100}, {movedOutcome(QStringLiteral("saved.log"))}};
    ReceiptStore(support).add(saved);
    const QUuid cleanupRun = QUuid::createUuid();
    const QUuid uninstallRun = QUuid::createUuid();
    const CleanupOutcome first = movedOutcome(QStringLiteral("first.log"));
    const CleanupOutcome second = movedOutcome(QStringLiteral("second.log"));
    const UninstallOutcome bundle{QUuid::createUuid(), QStringLiteral("Tool.app"),
                                  QStringLiteral("/h/Applications/Tool.app"),
                                  QStringLiteral("/h/.local/share/Trash/files/Tool.app"), true,
                                  QStringLiteral("Moved to Trash")};
    {
        RemovalJournal journal(journalOf(fixture));
        journal.record(cleanupRun, first);
        journal.record(uninstallRun, QStringLiteral("Tool"), QStringLiteral("com.example.tool"), bundle);
        journal.record(saved.id, saved.outcomes.first());
        journal.record(cleanupRun, second);
    }

    const auto model = fixture.makeViewModel();
    ASSERT_EQ(model->receipts().size(), 2);
    const CleanupReceipt &folded = model->receipts().first();
    EXPECT_EQ(folded.id, cleanupRun);
    EXPECT_EQ(folded.outcomes, (QList<CleanupOutcome>{first, second}));
    EXPECT_EQ(model->receipts().last(), saved);
    ASSERT_EQ(model->uninstallReceipts().size(), 1);
    const UninstallReceipt &uninstall = model->uninstallReceipts().first();
    EXPECT_EQ(uninstall.id, uninstallRun);
    EXPECT_EQ(uninstall.applicationName, QStringLiteral("Tool"));
    EXPECT_EQ(uninstall.bundleIdentifier, QStringLiteral("com.example.tool"));
    EXPECT_EQ(uninstall.outcomes, QList<UninstallOutcome>{bundle});

    EXPECT_EQ(ReceiptStore(support).load(), model->receipts());
    EXPECT_EQ(UninstallReceiptStore(support).load(), model->uninstallReceipts());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
    // Nothing is added twice at the next start.
    EXPECT_EQ(fixture.makeViewModel()->receipts(), model->receipts());
}
