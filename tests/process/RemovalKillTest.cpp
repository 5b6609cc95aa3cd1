#include "support/AppFixture.h"
#include "support/TrashFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

using testsupport::AppFixture;

namespace {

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

const QString buildCaches = QStringLiteral("Library/Developer/Xcode/DerivedData");

// Build cache folders, all recommended, as many as asked for: the clean-up
// scan lists every one.
void makeBuildCaches(const AppFixture &fixture, int count)
{
    for (int i = 0; i < count; ++i) {
        testsupport::makeEntry(fixture.homePath(), {buildCaches + QStringLiteral("/Project-%1/build.o").arg(i), 10});
    }
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QString supportOf(const AppFixture &fixture) { return fixture.path(QStringLiteral(".local/share")); }

void startDriver(QProcess &driver, const AppFixture &fixture, const char *mode)
{
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QStringLiteral(ORVELO_REMOVAL_DRIVER), {fixture.homePath(), QString::fromLatin1(mode)});
    ASSERT_TRUE(driver.waitForStarted());
}

// Whether the driver was killed; it may have finished just before.
bool kill(QProcess &driver)
{
    EXPECT_EQ(::kill(pid_t(driver.processId()), SIGKILL), 0);
    EXPECT_TRUE(driver.waitForFinished(60'000));
    return driver.exitStatus() == QProcess::CrashExit;
}

// Where a killed removal stopped, told by the journal's last line: an item
// named for its rename but with no result yet is in the Trash when the kill
// came after the rename.
const char *whereStopped(const AppFixture &fixture)
{
    const QString journal = *RemovalJournal::pathIn(supportOf(fixture));
    if (!QFileInfo::exists(journal)) {
        return "with no line written";
    }
    const QJsonObject last = testsupport::lastJournalLine(journal);
    if (!last.value(QStringLiteral("intent")).toBool()) {
        return "between two items";
    }
    const QString trashed = last.value(QStringLiteral("outcome")).toObject().value(QStringLiteral("trashedPath")).toString();
    return QFileInfo::exists(trashed) ? "between a rename and its result" : "before a rename";
}

// Takes the items at `paths` out of the fixture's Trash, with their info
// files, as emptying it does.
void removeFromTrash(const AppFixture &fixture, const QStringList &paths)
{
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        EXPECT_TRUE(QDir(path).removeRecursively() && !QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(QFile::remove(supportOf(fixture) + QStringLiteral("/Trash/info/") + name
                                  + QStringLiteral(".trashinfo")));
    }
}

// The next start's fold, then the histories against the Trash: one outcome
// for each item in it and for each of `leftTheTrash`, moves the journal
// proved before they were taken out of it, none for anything else, and
// every cache in its place, in the Trash or among those. Returns how many
// items the Trash holds.
qsizetype expectReceiptsEqualTheTrash(AppFixture &fixture, int cacheCount, const QStringList &leftTheTrash = {})
{
    const auto model = fixture.makeViewModel();
    QStringList inTrash;
    for (const QString &name : entriesOf(fixture.trashFilesPath())) {
        inTrash.append(fixture.trashFilesPath() + QLatin1Char('/') + name);
    }
    QStringList receiptTrashed;
    for (const CleanupReceipt &receipt : model->receipts()) {
        EXPECT_FALSE(receipt.outcomes.isEmpty());
        for (const CleanupOutcome &outcome : receipt.outcomes) {
            EXPECT_EQ(outcome.size, 10);
            EXPECT_EQ(QFileInfo(outcome.originalPath).fileName(), outcome.displayName);
            if (outcome.trashedPath) {
                EXPECT_TRUE(outcome.succeeded);
                EXPECT_FALSE(QFileInfo::exists(outcome.originalPath)) << outcome.originalPath.toStdString();
                receiptTrashed.append(*outcome.trashedPath);
            }
        }
    }
    EXPECT_EQ(sorted(receiptTrashed), sorted(inTrash + leftTheTrash));
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
    EXPECT_FALSE(QFileInfo::exists(*RemovalJournal::pathIn(supportOf(fixture))));
    EXPECT_EQ(entriesOf(fixture.path(buildCaches)).size() + inTrash.size() + leftTheTrash.size(), cacheCount);
    return inTrash.size();
}

} // namespace

TEST(RemovalKillTest, ARemovalKilledAtAnExactPointLeavesAReceiptOfExactlyTheItemsInTheTrash)
{
    constexpr int cacheCount = 40;
    const struct {
        // Where the driver waits: before each rename or right after it.
        const char *mode;
        // The moved count at which it is killed.
        int killedAt;
    } cases[] = {{"before", 0}, {"before", 1}, {"before", 17}, {"after", 1}, {"after", 17}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(std::string(entry.mode) + " " + std::to_string(entry.killedAt));
        AppFixture fixture;
        makeBuildCaches(fixture, cacheCount);
        QProcess driver;
        startDriver(driver, fixture, entry.mode);
        // The driver stops at each rename; it goes on when it reads a byte.
        for (int moved = std::string_view(entry.mode) == "after" ? 1 : 0;; ++moved) {
            const std::optional<QByteArray> line = nextLine(driver);
            ASSERT_TRUE(line.has_value());
            ASSERT_EQ(*line, QByteArray::number(moved));
            if (moved == entry.killedAt) {
                break;
            }
            ASSERT_EQ(driver.write("g"), 1);
        }
        EXPECT_TRUE(kill(driver));
        EXPECT_TRUE(ReceiptStore(supportOf(fixture)).load().isEmpty());
        // The item about to move, or just moved, was named first.
        EXPECT_TRUE(QFileInfo::exists(*RemovalJournal::pathIn(supportOf(fixture))));

        // The first item proved moved is taken out of the Trash before the
        // next start: its receipt stays all the same.
        const QStringList proven = testsupport::journalResultPaths(*RemovalJournal::pathIn(supportOf(fixture)));
        const QStringList taken = proven.first(std::min<qsizetype>(proven.size(), 1));
        removeFromTrash(fixture, taken);
        EXPECT_EQ(expectReceiptsEqualTheTrash(fixture, cacheCount, taken) + taken.size(), entry.killedAt);
        // An info file the Trash wrote for a rename the kill came before
        // went with the fold: each one left has its item.
        QStringList withItems;
        for (const QString &name : entriesOf(fixture.trashFilesPath())) {
            withItems.append(name + QStringLiteral(".trashinfo"));
        }
        EXPECT_EQ(sorted(entriesOf(supportOf(fixture) + QStringLiteral("/Trash/info"))), sorted(withItems));
    }
}

// ORVELO_REMOVAL_KILLS sets the number of killed runs (2 by default); each
// prints when and where it was killed.
TEST(RemovalKillTest, RandomKillsDuringALargeRemovalLeaveReceiptsEqualToTheTrash)
{
    constexpr int cacheCount = 2000;
    const int kills = qEnvironmentVariableIsSet("ORVELO_REMOVAL_KILLS")
        ? qEnvironmentVariableIntValue("ORVELO_REMOVAL_KILLS")
        : 2;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);

    // A run left to finish gives the span the kills are spread over.
    qint64 removalMicroseconds = 0;
    int midway = 0;
    int afterRename = 0;
    for (int round = 0; round <= kills; ++round) {
        SCOPED_TRACE(round);
        AppFixture fixture;
        makeBuildCaches(fixture, cacheCount);
        QProcess driver;
        startDriver(driver, fixture, "free");
        ASSERT_EQ(nextLine(driver), std::optional<QByteArray>("removing"));
        QElapsedTimer timer;
        timer.start();
        qint64 delay = 0;
        bool killed = false;
        const char *where = "";
        if (round == 0) {
            ASSERT_EQ(nextLine(driver), std::optional<QByteArray>("done"));
            removalMicroseconds = timer.nsecsElapsed() / 1000;
            ASSERT_TRUE(driver.waitForFinished(60'000));
        } else {
            // Within the span, a little short of its end: runs vary.
            delay = qint64(random.bounded(quint32(removalMicroseconds * 9 / 10 + 1)));
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            killed = kill(driver);
            where = killed ? whereStopped(fixture) : "";
        }
        // Some of the items proved moved leave the Trash before the next
        // start, as a user emptying part of it takes them.
        QStringList leftTheTrash;
        for (const QString &path : testsupport::journalResultPaths(*RemovalJournal::pathIn(supportOf(fixture)))) {
            if (random.bounded(2) == 0) {
                leftTheTrash.append(path);
            }
        }
        removeFromTrash(fixture, leftTheTrash);
        const qsizetype moved = expectReceiptsEqualTheTrash(fixture, cacheCount, leftTheTrash) + leftTheTrash.size();
        midway += killed && moved > 0 && moved < cacheCount;
        afterRename += std::string_view(where) == "between a rename and its result";
        std::printf("%s after %lld µs%s%s: %lld of %d items moved, %lld of them taken out of the Trash since\n",
                    killed ? "killed" : "finished", killed ? delay : removalMicroseconds, killed ? " " : "", where,
                    qlonglong(moved), cacheCount, qlonglong(leftTheTrash.size()));
        std::fflush(stdout);
        if (!killed) {
            EXPECT_EQ(moved, cacheCount);
        }
    }
    std::printf("%d of %d kills came part-way through the removal, %d between a rename and its result\n",
                midway, kills, afterRename);
}
