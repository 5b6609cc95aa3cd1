/*
 * Exercises the two stores that keep cleanup and uninstall histories as JSON arrays in one folder.
 * The tests go through add, remove and load and often compare the raw bytes on disk, because the
 * guarantees are about the file: a change is merged into what the file holds at that moment, an
 * unreadable file is moved aside before it is replaced, and a failed save is carried over to the
 * next. Stores opened on the same folder by other objects, threads and processes must not lose
 * each other's receipts.
 */
#include "core/ReceiptStore.h"
#include "core/UninstallReceiptStore.h"
#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>

#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A receipt with one successful outcome of 42 bytes, dated in seconds since the reference date.
// Ids are random, so two calls with equal arguments give different receipts; a test that needs the
// same one must keep the value.
CleanupReceipt receiptAt(double createdAt, const QString &name = u"a.log"_s)
{
    return CleanupReceipt{
        QUuid::createUuid(), Date{createdAt},
        {CleanupOutcome{QUuid::createUuid(), name, u"/h/Library/Logs/"_s + name,
                        u"/h/.local/share/Trash/files/"_s + name, 42, true, u"Moved to Trash"_s}}};
}

// Its single outcome failed and so has no Trash path, which makes the stored form cover an absent
// optional.
UninstallReceipt uninstallAt(double createdAt)
{
    return UninstallReceipt{QUuid::createUuid(), u"App"_s, u"com.example.app"_s, Date{createdAt},
                            {UninstallOutcome{QUuid::createUuid(), u"App"_s,
                                              u"/Applications/App.app"_s, std::nullopt, false,
                                              u"No."_s}}};
}

using testsupport::contentsOf;

// Puts bytes in place without going through a store. AtomicFile::write returns an error, so false
// means success; the ASSERT ends this helper, not the test that called it.
void writeRaw(const QString &path, const QByteArray &contents)
{
    ASSERT_FALSE(AtomicFile::write(path, contents));
}

class ReceiptStoreTest : public ::testing::Test {
protected:
    // Declared first because the members below are initialised from its path in declaration order;
    // it is destroyed last for the same reason.
    testsupport::TempHome support;
    QString folder = support.filePath(u"Orvelo Velmor"_s);
    QString cleanupFile = folder + u"/cleanup-receipts.json"_s;
    QString uninstallFile = folder + u"/uninstall-receipts.json"_s;
    ReceiptStore store{support.path()};
    UninstallReceiptStore uninstallStore{support.path()};
};

} // namespace

TEST_F(ReceiptStoreTest, MissingFileLoadsEmptyAndAnEmptyChangeWritesTwoCharacters)
{
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_TRUE(uninstallStore.load().isEmpty());
    EXPECT_FALSE(QDir(folder).exists()); // loading creates nothing
    // Removing nothing from a missing history still saves, which is what brings the folder and
    // file into being.
    store.remove({});
    EXPECT_EQ(contentsOf(cleanupFile), "[]");
    uninstallStore.remove({});
    EXPECT_EQ(contentsOf(uninstallFile), "[]");
}

TEST_F(ReceiptStoreTest, AddedReceiptsGoFirstAndLoadNewestFirstStably)
{
    const CleanupReceipt old = receiptAt(100.5);
    const CleanupReceipt tieFirst = receiptAt(200.25, u"first"_s);
    const CleanupReceipt tieSecond = receiptAt(200.25, u"second"_s);
    const CleanupReceipt newest = receiptAt(300.125);
    for (const CleanupReceipt &receipt : {old, tieFirst, tieSecond, newest}) {
        store.add(receipt);
    }

    // The latest addition first, compact, one array.
    const QByteArray written = contentsOf(cleanupFile);
    EXPECT_FALSE(written.contains('\n'));
    EXPECT_EQ(written, QJsonDocument(toJsonArray(QList{newest, tieSecond, tieFirst, old})).toJson(QJsonDocument::Compact));
    const QJsonArray array = QJsonDocument::fromJson(written).array();
    ASSERT_EQ(array.size(), 4);
    EXPECT_EQ(array.first().toObject().value("id"_L1).toString(), uuidText(newest.id));

    EXPECT_EQ(store.load(), (QList<CleanupReceipt>{newest, tieSecond, tieFirst, old}));

    // The older receipt is added last, so newest first has to come from sorting by date and not
    // from the order of the additions.
    const UninstallReceipt early = uninstallAt(1);
    const UninstallReceipt late = uninstallAt(2);
    uninstallStore.add(late);
    uninstallStore.add(early);
    EXPECT_EQ(uninstallStore.load(), (QList<UninstallReceipt>{late, early}));
    // The two histories live side by side without touching each other.
    EXPECT_EQ(store.load().size(), 4);
}

TEST_F(ReceiptStoreTest, ChangesApplyToWhatTheFileHoldsNow)
{
    // Receipts another copy of the application saved after this one loaded.
    const CleanupReceipt theirs = receiptAt(1, u"theirs"_s);
    const CleanupReceipt alsoTheirs = receiptAt(2, u"also"_s);
    writeRaw(cleanupFile, QJsonDocument(toJsonArray(QList{alsoTheirs, theirs})).toJson(QJsonDocument::Compact));

    CleanupReceipt mine = receiptAt(3, u"mine"_s);
    store.add(mine);
    EXPECT_EQ(store.load(), (QList<CleanupReceipt>{mine, alsoTheirs, theirs}));
    // Adding a receipt the file already holds changes nothing; one of the
    // same run with an item proven since adds that item, dated by it.
    store.add(mine);
    EXPECT_EQ(store.load().size(), 3);
    // The same id with an outcome of its own: the store joins the two by id, appends the new
    // outcome after the held one and takes the date 4 in place of 3.
    CleanupReceipt later = receiptAt(4, u"later"_s);
    later.id = mine.id;
    store.add(later);
    CleanupReceipt joined = mine;
    joined.outcomes.append(later.outcomes);
    joined.createdAt = later.createdAt;
    EXPECT_EQ(store.load(), (QList<CleanupReceipt>{joined, alsoTheirs, theirs}));
    mine = joined;
    // Clearing takes out what it was asked to, and only that.
    store.remove({mine.id, theirs.id, QUuid::createUuid()});
    EXPECT_EQ(store.load(), QList<CleanupReceipt>{alsoTheirs});
}

TEST_F(ReceiptStoreTest, TwoStoresOnOneFileSavingInTurnKeepEveryReceipt)
{
    ReceiptStore other{support.path()};
    // Kept newest first by prepending, so it can be compared with load() directly. Even numbers go
    // through one store and odd ones through the other, so from the second save on each has to
    // build on a file the other store changed.
    QList<CleanupReceipt> added;
    for (int i = 0; i < 6; ++i) {
        added.prepend(receiptAt(i, QString::number(i)));
        (i % 2 == 0 ? store : other).add(added.first());
    }
    EXPECT_EQ(store.load(), added);
    // One clears what it showed; what the other added afterwards stays.
    const QList<QUuid> shown{added[0].id, added[1].id, added[2].id};
    const CleanupReceipt later = receiptAt(10, u"later"_s);
    other.add(later);
    store.remove(shown);
    // The dates in the list run from 5 down to 0, so the ids cleared are those of 5, 4 and 3; 2, 1
    // and 0 remain behind the later one.
    EXPECT_EQ(other.load(), (QList<CleanupReceipt>{later, added[3], added[4], added[5]}));
}

TEST_F(ReceiptStoreTest, TwoThreadsSavingAtOnceLoseNoReceipt)
{
    constexpr int perThread = 40;
    // Each thread opens its own stores, so they share the files but no store object. Their ranges
    // do not overlap: 0 to 39 and 40 to 79.
    const auto save = [this](int first) {
        ReceiptStore own{support.path()};
        UninstallReceiptStore ownUninstall{support.path()};
        for (int i = first; i < first + perThread; ++i) {
            own.add(receiptAt(i));
            ownUninstall.add(uninstallAt(i));
        }
    };
    std::thread one(save, 0);
    std::thread two(save, perThread);
    one.join();
    two.join();
    EXPECT_EQ(store.load().size(), 2 * perThread);
    EXPECT_EQ(uninstallStore.load().size(), 2 * perThread);
}

// Runs only as a child of the test below, which names the folder.
TEST(ReceiptStoreProcessTest, ChildAddsReceipts)
{
    // The variable is set by the parent test; without it, as in an ordinary run of the whole
    // suite, there is no folder to write to and the test skips.
    const QString folder = qEnvironmentVariable("ORVELO_RECEIPT_CHILD_FOLDER");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "started by ProcessesSavingAtOnceLoseNoReceipt";
    }
    ReceiptStore child{folder};
    for (int i = 0; i < 40; ++i) {
        child.add(receiptAt(i));
    }
}

TEST_F(ReceiptStoreTest, ProcessesSavingAtOnceLoseNoReceipt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ORVELO_RECEIPT_CHILD_FOLDER"_s, support.path());
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 2; ++i) {
        auto child = std::make_unique<QProcess>();
        child->setProcessEnvironment(environment);
        // Runs this same test binary again, with a filter that leaves a single test.
        child->start(QCoreApplication::applicationFilePath(),
                     {u"--gtest_filter=ReceiptStoreProcessTest.ChildAddsReceipts"_s});
        children.push_back(std::move(child));
    }
    // Both children were started before the first wait, so their saves can overlap. The limit of
    // 120,000 milliseconds turns a lock that is not released into a failure instead of a hang.
    for (const auto &child : children) {
        ASSERT_TRUE(child->waitForFinished(120'000));
        EXPECT_EQ(child->exitCode(), 0);
    }
    // Both children write the dates 0 to 39, but ids are random, so 2 * 40 receipts are expected
    // and none may be merged.
    EXPECT_EQ(store.load().size(), 80);
}

TEST_F(ReceiptStoreTest, DamagedFilesLoadEmptyWithoutCrashing)
{
    // Valid JSON with one field gone. Paired below with a good receipt, it shows that one
    // undecodable entry makes the whole history load as empty instead of being skipped silently.
    QJsonObject badReceipt = toJson(receiptAt(5));
    badReceipt.remove("createdAt"_L1);
    const QByteArray good = QJsonDocument(toJsonArray(QList{receiptAt(1)})).toJson();
    // The last entry gives its length because it contains a zero byte, at which a plain literal
    // would end.
    const QByteArray damaged[] = {
        good.left(good.size() / 2), // truncated
        "not json at all",
        "",
        "{\"id\":1}", // an object, not an array
        "[1, 2, 3]",
        "[null]",
        QJsonDocument(QJsonArray{toJson(receiptAt(1)), badReceipt}).toJson(),
        QByteArray("\xff\xfe\x00[", 4),
    };
    for (const QByteArray &contents : damaged) {
        writeRaw(cleanupFile, contents);
        EXPECT_TRUE(store.load().isEmpty()) << contents.toStdString();
        // Loading never touches the file.
        EXPECT_EQ(contentsOf(cleanupFile), contents);
    }
    ASSERT_TRUE(QDir().mkpath(uninstallFile)); // a folder in its place
    EXPECT_TRUE(uninstallStore.load().isEmpty());
}

// An undecodable history reads as empty; the next save must not destroy
// the receipts it may still hold.
TEST_F(ReceiptStoreTest, UndecodableFileIsSetAsideOnceBeforeTheNextSave)
{
    QJsonObject badReceipt = toJson(receiptAt(5));
    badReceipt.insert("id"_L1, u"not a uuid"_s);
    const QByteArray original =
        QJsonDocument(QJsonArray{toJson(receiptAt(1)), badReceipt}).toJson(QJsonDocument::Compact);
    writeRaw(cleanupFile, original);
    ASSERT_TRUE(store.load().isEmpty());

    const CleanupReceipt fresh = receiptAt(10);
    store.add(fresh);
    EXPECT_EQ(store.load(), QList<CleanupReceipt>{fresh});
    const QStringList aside = testsupport::setAsideEntries(folder + u"/cleanup-receipts.json"_s);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentsOf(folder + u'/' + aside.first()), original);

    // Later saves change the now-readable file as usual.
    store.add(receiptAt(11));
    EXPECT_EQ(testsupport::setAsideEntries(folder + u"/cleanup-receipts.json"_s).size(), 1);
    EXPECT_EQ(store.load().size(), 2);

    // A second damaged file within the same second gets its own name.
    writeRaw(cleanupFile, "garbage");
    store.add(fresh);
    EXPECT_EQ(testsupport::setAsideEntries(folder + u"/cleanup-receipts.json"_s).size(), 2);

    writeRaw(uninstallFile, "[{\"id\":");
    uninstallStore.add(uninstallAt(1));
    const QStringList uninstallAside = testsupport::setAsideEntries(folder + u"/uninstall-receipts.json"_s);
    ASSERT_EQ(uninstallAside.size(), 1);
    EXPECT_EQ(contentsOf(folder + u'/' + uninstallAside.first()), "[{\"id\":");
    EXPECT_EQ(uninstallStore.load().size(), 1);
}

TEST_F(ReceiptStoreTest, AChangeThatCouldNotBeSavedGoesWithTheNextOne)
{
    // The store folder's parent is a file, so the folder cannot be made.
    testsupport::makeTree(support.path(), {{.path = u"plain-file"_s, .content = "x"}});
    ReceiptStore blocked{support.filePath(u"plain-file"_s)};
    const CleanupReceipt first = receiptAt(1);
    // The save fails and the receipt stays pending in the store object. load() answers from the
    // disk, so it does not show it yet.
    blocked.add(first);
    EXPECT_TRUE(blocked.load().isEmpty());
    EXPECT_EQ(contentsOf(support.filePath(u"plain-file"_s)), "x");

    // With the file gone the folder can be created, and the next add writes both receipts, the
    // later addition in front.
    ASSERT_TRUE(QFile::remove(support.filePath(u"plain-file"_s)));
    const CleanupReceipt second = receiptAt(2);
    blocked.add(second);
    EXPECT_EQ(blocked.load(), (QList<CleanupReceipt>{second, first}));
}

TEST_F(ReceiptStoreTest, FailedWriteLeavesTheOldFileUntouched)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const QList<CleanupReceipt> saved{receiptAt(1)};
    store.add(saved.first());
    const QByteArray before = contentsOf(cleanupFile);
    // The file itself stays writable; what is taken away is the right to create and rename entries
    // in its folder, which replacing a file needs.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    store.add(receiptAt(2));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(contentsOf(cleanupFile), before);
    // The second receipt did not reach the disk, so load() leaves it out.
    EXPECT_EQ(store.load(), saved);
}

TEST_F(ReceiptStoreTest, SomethingElseInTheFilesPlaceIsKeptAside)
{
    // A file cannot be renamed over a folder, so the folder has to be moved out of the way,
    // contents included.
    ASSERT_TRUE(QDir().mkpath(cleanupFile + u"/inside"_s));
    const CleanupReceipt receipt = receiptAt(2);
    store.add(receipt);
    EXPECT_EQ(store.load(), QList<CleanupReceipt>{receipt});
    const QStringList aside =
        QDir(folder).entryList({u"cleanup-receipts.json.unreadable-*"_s}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QDir(folder + u'/' + aside.first() + u"/inside"_s).exists());
}

TEST_F(ReceiptStoreTest, ALinkIsNeverFollowedAndItsTargetNeverWritten)
{
    testsupport::TempHome outside;
    const QString target = outside.filePath(u"history.json"_s);
    // A valid history with one receipt: were a link followed, the load below would return it, so
    // an empty result shows that it was not.
    const QByteArray history = QJsonDocument(toJsonArray(QList{receiptAt(1)})).toJson(QJsonDocument::Compact);
    testsupport::makeTree(outside.path(), {{.path = u"history.json"_s, .content = history}});
    for (const auto kind : testsupport::allNonRegular) {
        SCOPED_TRACE(testsupport::nameOf(kind));
        testsupport::TempHome root;
        ReceiptStore linked{root.path()};
        const QString file = root.filePath(u"Orvelo Velmor/cleanup-receipts.json"_s);
        // The lock file beside the store is held to the same rule.
        const QString lock = file + u".lock"_s;
        testsupport::makeNonRegular(file, kind, target);
        testsupport::makeNonRegular(lock, kind, target);
        EXPECT_TRUE(linked.load().isEmpty());

        const CleanupReceipt receipt = receiptAt(2);
        linked.add(receipt);
        EXPECT_TRUE(testsupport::isRegularFile(file));
        EXPECT_TRUE(testsupport::isRegularFile(lock));
        EXPECT_EQ(linked.load(), QList<CleanupReceipt>{receipt});
        EXPECT_EQ(testsupport::setAsideEntries(file).size(), 1);
        EXPECT_EQ(testsupport::setAsideEntries(lock).size(), 1);
    }
    EXPECT_EQ(contentsOf(target), history);
}

TEST_F(ReceiptStoreTest, NoApplicationSupportReadsAndWritesNothing)
{
    // Without a base folder the calls are accepted and have no effect, neither on disk nor in a
    // later load.
    ReceiptStore none{std::nullopt};
    none.add(receiptAt(1));
    EXPECT_TRUE(none.load().isEmpty());
    UninstallReceiptStore noneUninstall{std::nullopt};
    noneUninstall.add(uninstallAt(1));
    EXPECT_TRUE(noneUninstall.load().isEmpty());
    EXPECT_TRUE(QDir(support.path()).isEmpty());
}

TEST(ReceiptStoreDefaultTest, LivesUnderApplicationSupport)
{
    // A store built without a folder uses the one under the process's home. That home outlives
    // this test, so the folder is removed at the end.
    const QString folder = testsupport::processHome() + u"/.local/share/Orvelo Velmor"_s;
    ReceiptStore store;
    const CleanupReceipt receipt = receiptAt(7);
    store.add(receipt);
    EXPECT_TRUE(QFile::exists(folder + u"/cleanup-receipts.json"_s));
    EXPECT_EQ(ReceiptStore().load(), QList<CleanupReceipt>{receipt});
    UninstallReceiptStore().remove({});
    EXPECT_TRUE(QFile::exists(folder + u"/uninstall-receipts.json"_s));
    QDir(folder).removeRecursively();
}

TEST_F(ReceiptStoreTest, AnOutcomeProvenLaterJoinsItsReceiptAtItsPlace)
{
    const auto outcome = [](const QString &name) {
        return UninstallOutcome{QUuid::createUuid(), name, u"/h/"_s + name, u"/h/Trash/files/"_s + name, true,
                                u"Moved to Trash"_s};
    };
    const UninstallOutcome bundle = outcome(u"Tool.app"_s);
    const UninstallOutcome cache = outcome(u"cache"_s);
    const UninstallOutcome log = outcome(u"log"_s);
    const UninstallReceipt held{QUuid::createUuid(), u"Tool"_s, u"org.example.tool"_s, Date{100}, {cache}};
    uninstallStore.add(held);

    // The bundle, first in its run, and a leftover whose place is not told.
    UninstallReceipt later = held;
    later.createdAt = Date{200};
    later.outcomes = {log, bundle};
    // The map gives the place in the run by outcome id. The bundle has place 0 and goes in front
    // of the held cache; the log has none and goes to the end, although the addition lists it
    // first.
    uninstallStore.add({later}, {{bundle.id, 0}});
    const QList<UninstallReceipt> stored = uninstallStore.load();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().outcomes, (QList<UninstallOutcome>{bundle, cache, log}));
    EXPECT_EQ(stored.first().createdAt, Date{200});
}

TEST_F(ReceiptStoreTest, WhatASaveEndedBeforeItsRenameLeftGoesAndNothingElse)
{
    writeRaw(cleanupFile, "[]");
    // A temporary is named by a dot, the file name, a dot and six letters or digits. The names
    // below miss that by one character too few, one too many, another store, no leading dot and a
    // dash.
    const QStringList stale = {u".cleanup-receipts.json.Ab12Cd"_s, u".cleanup-receipts.json.zzzzzz"_s};
    // Not a temporary of the store's: other names, and what is no file.
    const QStringList others = {u".cleanup-receipts.json.Ab12C"_s, u".cleanup-receipts.json.Ab12Cd7"_s,
                                u".uninstall-receipts.json.Ab12Cd"_s, u"cleanup-receipts.json.Ab12Cd"_s,
                                u".cleanup-receipts.json.Ab-2Cd"_s};
    for (const QString &name : stale + others) {
        writeRaw(folder + u'/' + name, "[");
    }
    // Its name fits the pattern with six letters, so it is being a folder that keeps it.
    ASSERT_TRUE(QDir(folder).mkdir(u".cleanup-receipts.json.Folder"_s));

    store.removeStaleTemporaries();
    // Hidden is needed, as the temporaries begin with a dot and would otherwise seem to be gone.
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : stale) {
        EXPECT_FALSE(left.contains(name)) << qPrintable(name);
    }
    for (const QString &name : others + QStringList{u".cleanup-receipts.json.Folder"_s, u"cleanup-receipts.json"_s}) {
        EXPECT_TRUE(left.contains(name)) << qPrintable(name);
    }
}
