#include "support/AppFixture.h"
#include "platform/AtomicFile.h"
#include "support/TrashFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTest>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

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

// An item of a run, in the fixture's Trash.
CleanupOutcome movedOutcome(const AppFixture &fixture, const QString &name)
{
    const QString original = QStringLiteral("/h/Library/Logs/") + name;
    return CleanupOutcome{QUuid::createUuid(), name, original,
                          testsupport::makeTrashedItem(supportOf(fixture), name, original), 5, true,
                          QStringLiteral("Moved to Trash")};
}

RemovalJournalContents journalContents(AppFixture &fixture)
{
    const Trash trash(fixture.environment().trashLocation);
    return RemovalJournal(journalOf(fixture))
        .read([&trash](const QString &trashedPath, const QString &originalPath, RemovalJournal::Line line) {
            return trash.presence(trashedPath, originalPath, line == RemovalJournal::Line::result);
        })
        .value();
}

} // namespace

TEST(AppViewModelJournalTest, ARemovalJournalsEachItemUntilItsReceiptIsSaved)
{
    AppFixture fixture;
    makeReports(fixture);
    AppEnvironment environment = fixture.environment();
    // Dated after the last item: what the journal holds by then.
    std::optional<RemovalJournalContents> duringRun;
    environment.cleanupService.now = [&] {
        duringRun = journalContents(fixture);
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

TEST(AppViewModelJournalTest, ACleanupNamesEachItemInTheJournalBeforeItsRename)
{
    AppFixture fixture;
    makeReports(fixture);
    AppEnvironment environment = fixture.environment();
    QStringList named;
    environment.cleanupService.trashLocation.rename = testsupport::renameNamedInJournal(journalOf(fixture), named);
    AppViewModel model(environment);
    scan(model);
    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 20'000));

    named.sort();
    EXPECT_EQ(named, (QStringList{QStringLiteral("a.crash"), QStringLiteral("b.crash"), QStringLiteral("c.crash")}));
    EXPECT_EQ(model.receipts().first().succeededCount(), 3);
}

TEST(AppViewModelJournalTest, AtStartEachRunLeftInTheJournalJoinsItsOwnHistoryOnce)
{
    AppFixture fixture;
    const QString support = supportOf(fixture);
    // A run whose receipt was saved before its lines were dropped.
    const CleanupReceipt saved{QUuid::createUuid(), Date{100}, {movedOutcome(fixture, QStringLiteral("saved.log"))}};
    ReceiptStore(support).add(saved);
    const QUuid cleanupRun = QUuid::createUuid();
    const QUuid uninstallRun = QUuid::createUuid();
    const CleanupOutcome first = movedOutcome(fixture, QStringLiteral("first.log"));
    const CleanupOutcome second = movedOutcome(fixture, QStringLiteral("second.log"));
    const UninstallOutcome bundle{QUuid::createUuid(), QStringLiteral("Tool.app"),
                                  QStringLiteral("/h/Applications/Tool.app"),
                                  testsupport::makeTrashedItem(support, QStringLiteral("Tool.app"),
                                                               QStringLiteral("/h/Applications/Tool.app")),
                                  true,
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

namespace {

// Counts the files renamed onto each name in a folder while it lives: every
// save of a store or rewrite of the journal is one.
class RenamesInto final {
public:
    explicit RenamesInto(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO), 0);
    }
    ~RenamesInto() { ::close(m_fd); }
    RenamesInto(const RenamesInto &) = delete;
    RenamesInto &operator=(const RenamesInto &) = delete;

    int count(const QString &name)
    {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t size = 0;
        while ((size = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if ((event->mask & IN_Q_OVERFLOW) != 0) {
                    ADD_FAILURE() << "too many events to count";
                }
                if (event->len > 0) {
                    ++m_counts[QFile::decodeName(event->name)];
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_counts.value(name);
    }

private:
    int m_fd;
    QHash<QString, int> m_counts;
};

} // namespace

TEST(AppViewModelJournalTest, AtStartARunWithNothingLeftInTheTrashLeavesNoReceiptAndItsLinesGo)
{
    AppFixture fixture;
    const CleanupOutcome inTrash = movedOutcome(fixture, QStringLiteral("in-trash.log"));
    CleanupOutcome neverMoved = movedOutcome(fixture, QStringLiteral("never-moved.log"));
    neverMoved.trashedPath = fixture.trashFilesPath() + QStringLiteral("/never-moved 2.log");
    const QUuid killedAfterRename = QUuid::createUuid();
    const QUuid killedBeforeRename = QUuid::createUuid();
    {
        RemovalJournal journal(journalOf(fixture));
        journal.record(killedAfterRename, inTrash, RemovalJournal::Line::intent);
        journal.record(killedBeforeRename, neverMoved, RemovalJournal::Line::intent);
    }

    const auto model = fixture.makeViewModel();
    ASSERT_EQ(model->receipts().size(), 1);
    EXPECT_EQ(model->receipts().first().id, killedAfterRename);
    EXPECT_EQ(model->receipts().first().outcomes, QList<CleanupOutcome>{inTrash});
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

TEST(AppViewModelJournalTest, ManyRunsFoldInOneWriteOfEachStore)
{
    constexpr int runs = 200;
    constexpr int itemsPerRun = 3;
    AppFixture fixture;
    const QString support = supportOf(fixture);
    {
        RemovalJournal journal(journalOf(fixture));
        for (int run = 0; run < runs; ++run) {
            const QUuid id = QUuid::createUuid();
            for (int item = 0; item < itemsPerRun; ++item) {
                const CleanupOutcome outcome = movedOutcome(fixture, QStringLiteral("r%1-%2.log").arg(run).arg(item));
                journal.record(id, outcome, RemovalJournal::Line::intent);
                journal.record(id, outcome);
            }
            const UninstallOutcome bundle{QUuid::createUuid(), QStringLiteral("Tool.app"),
                                          QStringLiteral("/h/Applications/Tool.app"),
                                          testsupport::makeTrashedItem(support, QStringLiteral("Tool-%1.app").arg(run),
                                                                       QStringLiteral("/h/Applications/Tool.app")),
                                          true, QStringLiteral("Moved to Trash")};
            journal.record(QUuid::createUuid(), QStringLiteral("Tool"), QStringLiteral("com.example.tool"), bundle);
        }
    }
    RenamesInto renames(QFileInfo(journalOf(fixture)).path());

    const auto model = fixture.makeViewModel();
    EXPECT_EQ(model->receipts().size(), runs);
    EXPECT_EQ(model->uninstallReceipts().size(), runs);
    for (const CleanupReceipt &receipt : model->receipts()) {
        EXPECT_EQ(receipt.outcomes.size(), itemsPerRun);
    }
    EXPECT_EQ(renames.count(QStringLiteral("cleanup-receipts.json")), 1);
    EXPECT_EQ(renames.count(QStringLiteral("uninstall-receipts.json")), 1);
    // Every run settled: the journal goes without being written again.
    EXPECT_EQ(renames.count(QStringLiteral("removals.journal")), 0);
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
    EXPECT_EQ(ReceiptStore(support).load(), model->receipts());
    EXPECT_EQ(UninstallReceiptStore(support).load(), model->uninstallReceipts());
}

TEST(AppViewModelJournalTest, AQuitAskedForDuringTheFoldLeavesTheJournalWholeForTheNextStart)
{
    AppFixture fixture;
    {
        RemovalJournal journal(journalOf(fixture));
        for (int run = 0; run < 600; ++run) {
            journal.record(QUuid::createUuid(), movedOutcome(fixture, QStringLiteral("r%1.log").arg(run)));
        }
    }
    const QByteArray before = testsupport::contentsOf(journalOf(fixture));

    AppEnvironment environment = fixture.environment();
    int looks = 0;
    // Asked for once the fold has begun.
    environment.quitRequested = [&looks] { return ++looks > 1; };
    {
        const AppViewModel model(environment);
        EXPECT_GT(looks, 1);
        EXPECT_TRUE(model.receipts().isEmpty());
    }
    EXPECT_EQ(testsupport::contentsOf(journalOf(fixture)), before);
    EXPECT_TRUE(ReceiptStore(supportOf(fixture)).load().isEmpty());

    EXPECT_EQ(fixture.makeViewModel()->receipts().size(), 600);
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

namespace {

// A file put at `relative` below the fixture's home; returns its path.
QString makeFile(const AppFixture &fixture, const QString &relative)
{
    testsupport::makeEntry(fixture.homePath(), {relative, 1});
    return fixture.path(relative);
}

// A run's item whose move ended after the Trash wrote its info file and the
// journal its intent, before the rename: the item is still in its place.
CleanupOutcome intentBeforeRename(AppFixture &fixture, const QUuid &run, const QString &relative)
{
    const QString original = makeFile(fixture, relative);
    const QString name = QFileInfo(original).fileName();
    testsupport::makeEntry(supportOf(fixture), {QStringLiteral("Trash/info/") + name + QStringLiteral(".trashinfo"), 0,
                                                std::nullopt, false, {}, testsupport::trashInfo(original)});
    EXPECT_TRUE(QDir().mkpath(fixture.trashFilesPath()));
    const CleanupOutcome outcome{QUuid::createUuid(), name, original, fixture.trashFilesPath() + u'/' + name, 1, true,
                                 QStringLiteral("Moved to Trash")};
    RemovalJournal(journalOf(fixture)).record(run, outcome, RemovalJournal::Line::intent);
    return outcome;
}

QString infoFileOf(const AppFixture &fixture, const QString &name)
{
    return supportOf(fixture) + QStringLiteral("/Trash/info/") + name + QStringLiteral(".trashinfo");
}

} // namespace

TEST(AppViewModelJournalTest, AnIntentWhoseTrashNameNowHoldsAnItemFromElsewhereGivesNoReceipt)
{
    const struct {
        const char *name;
        // After the Trash was emptied, which file of that name went to it.
        const char *trashedLater;
        bool originalLeftInPlace;
        bool receipt;
    } cases[] = {
        {"the original still in place", "Elsewhere/same.log", true, false},
        {"the original deleted since", "Elsewhere/same.log", false, false},
        // What the Trash holds did come from the item's place.
        {"the item itself trashed later", "Library/Logs/same.log", false, true},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        AppFixture fixture;
        const QUuid run = QUuid::createUuid();
        const CleanupOutcome intended = intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/same.log"));
        // The Trash emptied.
        ASSERT_TRUE(QDir(supportOf(fixture) + QStringLiteral("/Trash")).removeRecursively());
        if (!entry.originalLeftInPlace) {
            ASSERT_TRUE(QFile::remove(intended.originalPath));
        }
        const QString later = makeFile(fixture, QString::fromUtf8(entry.trashedLater));
        const TrashResult trashed = Trash(fixture.environment().trashLocation).moveToTrash(fixture.homePath(), later);
        ASSERT_TRUE(trashed.succeeded()) << trashed.message.toStdString();
        ASSERT_EQ(trashed.trashedPath, *intended.trashedPath);

        const auto model = fixture.makeViewModel();
        if (entry.receipt) {
            ASSERT_EQ(model->receipts().size(), 1);
            EXPECT_EQ(model->receipts().first().outcomes, QList<CleanupOutcome>{intended});
        } else {
            EXPECT_TRUE(model->receipts().isEmpty());
        }
        EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
        EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
        // The other file's info file stays with it.
        EXPECT_TRUE(QFileInfo::exists(infoFileOf(fixture, QStringLiteral("same.log"))));
    }
}

TEST(AppViewModelJournalTest, ARunInATrashOutOfSightWaitsInTheJournalForAStartThatSeesIt)
{
    AppFixture fixture;
    // A volume's Trash, named relative to the volume's top folder; its
    // volume is not mounted at the first start.
    const QString volume = fixture.path(QStringLiteral("Volume"));
    const QString volumeTrash = volume + QStringLiteral("/.Trash-") + QString::number(::getuid());
    const QUuid far = QUuid::createUuid();
    const QUuid near = QUuid::createUuid();
    const CleanupOutcome away{QUuid::createUuid(),
                              QStringLiteral("away.log"),
                              volume + QStringLiteral("/data/away.log"),
                              volumeTrash + QStringLiteral("/files/away.log"),
                              5,
                              true,
                              QStringLiteral("Moved to Trash")};
    const CleanupOutcome here = movedOutcome(fixture, QStringLiteral("here.log"));
    {
        RemovalJournal journal(journalOf(fixture));
        journal.record(far, away);
        journal.record(near, here);
    }

    {
        const auto model = fixture.makeViewModel();
        ASSERT_EQ(model->receipts().size(), 1);
        EXPECT_EQ(model->receipts().first().id, near);
        EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
    }
    const RemovalJournalContents waiting = journalContents(fixture);
    EXPECT_EQ(waiting.runs, QSet<QUuid>{far});
    EXPECT_EQ(waiting.waiting, QSet<QUuid>{far});

    // The volume is back.
    testsupport::makeTree(volumeTrash, {{QStringLiteral("files/away.log"), 5},
                                        {QStringLiteral("info/away.log.trashinfo"), 0, std::nullopt, false, {},
                                         testsupport::trashInfo(QStringLiteral("data/away.log"))}});
    const auto model = fixture.makeViewModel();
    ASSERT_EQ(model->receipts().size(), 2);
    const CleanupReceipt &folded = model->receipts().first().id == far ? model->receipts().first()
                                                                      : model->receipts().last();
    EXPECT_EQ(folded.id, far);
    EXPECT_EQ(folded.outcomes, QList<CleanupOutcome>{away});
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model->receipts());
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

TEST(AppViewModelJournalTest, AtStartTheInfoFileOfAMoveEndedBeforeItsRenameGoesAndNoOtherDoes)
{
    AppFixture fixture;
    const QUuid run = QUuid::createUuid();
    intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/left.log"));
    // Its info file names another item since the Trash was emptied.
    intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/renamed.log"));
    ASSERT_FALSE(AtomicFile::write(infoFileOf(fixture, QStringLiteral("renamed.log")),
                                   testsupport::trashInfo(fixture.path(QStringLiteral("Elsewhere/renamed.log")))));
    // Its name holds an item too: whatever that is, its info file stays.
    intentBeforeRename(fixture, run, QStringLiteral("Library/Logs/taken.log"));
    makeFile(fixture, QStringLiteral(".local/share/Trash/files/taken.log"));

    const auto model = fixture.makeViewModel();
    EXPECT_TRUE(model->receipts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(infoFileOf(fixture, QStringLiteral("left.log"))));
    EXPECT_TRUE(QFileInfo::exists(infoFileOf(fixture, QStringLiteral("renamed.log"))));
    EXPECT_TRUE(QFileInfo::exists(infoFileOf(fixture, QStringLiteral("taken.log"))));
    for (const char *name : {"left.log", "renamed.log", "taken.log"}) {
        EXPECT_TRUE(QFileInfo::exists(fixture.path(QStringLiteral("Library/Logs/") + QString::fromUtf8(name))));
    }
    EXPECT_FALSE(QFileInfo::exists(journalOf(fixture)));
}

TEST(AppViewModelJournalTest, AJournalThatCannotBeWrittenIsLoggedOnceAndTheRemovalGoesOn)
{
    AppFixture fixture;
    makeReports(fixture);
    AppEnvironment environment = fixture.environment();
    // A file where the journal's folder should be.
    const QString blocked = fixture.path(QStringLiteral("blocked"));
    ASSERT_FALSE(AtomicFile::write(blocked, "a file"));
    environment.removalJournal = blocked + QStringLiteral("/removals.journal");
    AppViewModel model(environment);
    scan(model);
    ASSERT_EQ(model.selectedCount(), 3);
    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 20'000));

    ASSERT_EQ(model.receipts().size(), 1);
    EXPECT_EQ(model.receipts().first().succeededCount(), 3);
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model.receipts());
    const QStringList events = fixture.eventLines();
    const qsizetype started = events.indexOf(QStringLiteral("cleanupRemoval started 3"));
    ASSERT_GE(started, 0);
    EXPECT_EQ(events.mid(started), (QStringList{QStringLiteral("cleanupRemoval started 3"),
                                                QStringLiteral("cleanupRemoval failed system=%1").arg(ENOTDIR),
                                                QStringLiteral("cleanupRemoval completed 3 0")}));
}

TEST(AppViewModelJournalTest, AFailedRemovalFoldsItsOwnRunAloneAndLeavesTheLinesOfOthers)
{
    AppFixture fixture;
    makeReports(fixture);
    AppEnvironment environment = fixture.environment();
    // Thrown once the items have moved: only the journal says what went.
    environment.cleanupService.now = []() -> Date { throw std::bad_alloc(); };
    AppViewModel model(environment);
    // The lines of a run still going on elsewhere, written after the start.
    const QUuid other = QUuid::createUuid();
    const CleanupOutcome otherItem = movedOutcome(fixture, QStringLiteral("other.log"));
    RemovalJournal(journalOf(fixture)).record(other, otherItem);
    scan(model);
    ASSERT_EQ(model.selectedCount(), 3);
    model.performCleanup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 20'000));

    ASSERT_EQ(model.receipts().size(), 1);
    EXPECT_NE(model.receipts().first().id, other);
    EXPECT_EQ(model.receipts().first().succeededCount(), 3);
    EXPECT_EQ(ReceiptStore(supportOf(fixture)).load(), model.receipts());
    const RemovalJournalContents left = journalContents(fixture);
    EXPECT_EQ(left.runs, QSet<QUuid>{other});
    ASSERT_EQ(left.cleanupReceipts.size(), 1);
    EXPECT_EQ(left.cleanupReceipts.first().outcomes, QList<CleanupOutcome>{otherItem});
}
