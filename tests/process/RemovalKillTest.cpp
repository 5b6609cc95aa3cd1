#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

using testsupport::AppFixture;

namespace {

constexpr int reportCount = 40;

// The driver's next line, without its newline; none once it has ended.
std::optional<QByteArray> nextLine(QProcess &driver)
{
    while (!driver.canReadLine()) {
        if (!driver.waitForReadyRead(60'000)) {
            return std::nullopt;
        }
    }
    return driver.readLine().trimmed();
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST(RemovalKillTest, ARemovalKilledPartWayLeavesAReceiptOfExactlyTheItemsInTheTrash)
{
    for (const int killedAfter : {0, 1, 17}) {
        SCOPED_TRACE(killedAfter);
        AppFixture fixture;
        for (int i = 0; i < reportCount; ++i) {
            testsupport::makeEntry(fixture.homePath(),
                                   {QStringLiteral("Library/Logs/DiagnosticReports/report-%1.crash").arg(i), 10,
                                    testsupport::daysAgo(20)});
        }
        const QString support = fixture.path(QStringLiteral(".local/share"));
        const QString journal = *RemovalJournal::pathIn(support);

        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QStringLiteral(ORVELO_REMOVAL_DRIVER), {fixture.homePath()});
        ASSERT_TRUE(driver.waitForStarted());
        // The driver stops before each move; it goes on when it reads a byte.
        for (int moved = 0;; ++moved) {
            const std::optional<QByteArray> line = nextLine(driver);
            ASSERT_TRUE(line.has_value());
            ASSERT_EQ(*line, QByteArray::number(moved));
            if (moved == killedAfter) {
                break;
            }
            ASSERT_EQ(driver.write("g"), 1);
        }
        ASSERT_EQ(::kill(pid_t(driver.processId()), SIGKILL), 0);
        ASSERT_TRUE(driver.waitForFinished(60'000));
        EXPECT_EQ(driver.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(ReceiptStore(support).load().isEmpty());
        EXPECT_EQ(QFileInfo::exists(journal), killedAfter > 0);

        // The next start folds what the journal kept into a receipt.
        const auto model = fixture.makeViewModel();
        QStringList inTrash;
        for (const QString &name : QDir(fixture.trashFilesPath()).entryList(QDir::Files | QDir::Hidden)) {
            inTrash.append(fixture.trashFilesPath() + QLatin1Char('/') + name);
        }
        EXPECT_EQ(inTrash.size(), killedAfter);
        if (killedAfter == 0) {
            EXPECT_TRUE(model->receipts().isEmpty());
        } else {
            ASSERT_EQ(model->receipts().size(), 1);
            const CleanupReceipt &receipt = model->receipts().first();
            QStringList receiptTrashed;
            for (const CleanupOutcome &outcome : receipt.outcomes) {
                EXPECT_TRUE(outcome.succeeded);
                EXPECT_EQ(outcome.size, 10);
                EXPECT_FALSE(QFileInfo::exists(outcome.originalPath)) << outcome.originalPath.toStdString();
                EXPECT_EQ(QFileInfo(outcome.originalPath).fileName(), outcome.displayName);
                receiptTrashed.append(outcome.trashedPath.value_or(QString()));
            }
            EXPECT_EQ(sorted(receiptTrashed), sorted(inTrash));
        }
        EXPECT_EQ(ReceiptStore(support).load(), model->receipts());
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_EQ(QDir(fixture.path(QStringLiteral("Library/Logs/DiagnosticReports"))).entryList(QDir::Files).size(),
                  reportCount - killedAfter);
    }
}
