/*
 * Moves files into a Trash under a temporary home and checks the receipt that comes back. A
 * fixture creates real files and the scan records that match them; each test then alters the disk,
 * the record or the service's injected functions, and calls moveToTrash with the items and the
 * scanned roots. The outcomes are compared with what is left on disk, so a refusal has to show
 * both in its message and in the file's place. The last test repeats the move while another object
 * keeps swapping the scanned folder for a link.
 */
#include "features/storage/StorageToolSafetyError.h"
#include "features/storage/StorageToolsService.h"
#include "features/storage/StorageTrashService.h"
#include "platform/PathUtils.h"

#include "support/StorageTestSupport.h"
#include "support/HeardRemoval.h"
#include "support/TestSupport.h"
#include "support/TrashFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/time.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using testsupport::TempHome;

// The sentences are spelled out here instead of being taken from localizedDescription, so a change
// of wording there fails a test. The other tests also use them to tell which check refused a file.
const QString outside = u"The file is outside the folder that was scanned."_s;
const QString symbolic = u"Symbolic links are never removed by this tool."_s;
const QString notRegular = u"The item is no longer a regular file."_s;
const QString changed = u"The file changed after the scan. Scan again before moving it."_s;

// A scan root with its own Trash beside it.
struct TrashFixture {
    // Must stay the first member: members are initialised in declaration order, and both root and
    // service are built from its path.
    TempHome home;
    QString root;
    StorageTrashService service;

    // By default both functions are empty. A test passes its own rename to interfere with the
    // move, or its own mount list to pretend that something is mounted.
    explicit TrashFixture(TrashRename rename = {}, std::function<std::optional<QStringList>()> mountPoints = {})
        : root(PathUtils::canonical(home.filePath(u"Scanned"_s))),
          service(TrashLocation{PathUtils::canonical(home.path()) + u"/data"_s, {}, std::move(rename),
                                std::move(mountPoints)})
    {
        // root is only a path until here; the folder has to exist before a test can rename it or
        // replace it with a link.
        QDir().mkpath(root);
    }

    // Has to agree with the "/data" folder given to the service in the constructor, since the
    // tests compare trashed paths with it.
    QString trashFiles() const { return PathUtils::canonical(home.path()) + u"/data/Trash/files"_s; }

    // A file as a scan would have recorded it, its date set to a whole second.
    StorageFileItem file(const QString &relative, qint64 size = 1000)
    {
        // The record agrees with the disk in size and date, so the file passes as unchanged. A
        // test that wants a refusal alters one side afterwards, for instance by adding 1 to the
        // recorded size.
        testsupport::makeEntry(root, {relative, size});
        const QString path = root + u'/' + relative;
        setModified(path, 0.0);
        return StorageFileItem{path, size, scannedDate()};
    }

    // A fixed UTC time without a fraction, so that the offsets given to setModified are the exact
    // distance from the recorded date.
    static Date scannedDate() { return Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)); }

    static void setModified(const QString &path, double offsetSeconds)
    {
        // Date counts from its own reference date, while the system call wants seconds since the
        // Unix epoch.
        const double unix = scannedDate().secondsSinceReferenceDate + Date::referenceDateUnixSeconds + offsetSeconds;
        struct timeval times[2];
        // Rounding down keeps the microseconds from going negative. An offset of -1.5 becomes two
        // whole seconds earlier plus 500000 microseconds.
        times[0].tv_sec = time_t(std::floor(unix));
        times[0].tv_usec = suseconds_t(std::llround((unix - std::floor(unix)) * 1e6));
        times[1] = times[0];
        // lutimes sets the times of a link itself, not of its target. The assertion needs a
        // function returning void, and a failure leaves only this helper: the test is marked as
        // failed but runs on.
        ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0);
    }
};

TEST(StorageTrashService, SafetyErrorsCarryTheirFixedSentences)
{
    EXPECT_EQ(localizedDescription(StorageToolSafetyError::outsideScanScope), outside);
    EXPECT_EQ(localizedDescription(StorageToolSafetyError::symbolicLink), symbolic);
    EXPECT_EQ(localizedDescription(StorageToolSafetyError::notRegularFile), notRegular);
    EXPECT_EQ(localizedDescription(StorageToolSafetyError::fileChanged), changed);
}

// Where an item breaks several rules at once, the expected message shows which check comes first.
// The date cases fix the tolerance from both sides: a difference of exactly 1.0 second is still
// accepted, earlier or later, and 1.5 seconds is refused.
TEST(StorageTrashService, EachCheckInOrder)
{
    struct Case {
        const char *name;
        // Prepares the file system and returns the item as scanned.
        std::function<StorageFileItem(TrashFixture &)> prepare;
        // Called after prepare, so it can name a root that prepare has just created, such as the
        // Alias link.
        std::function<QList<QString>(const TrashFixture &)> roots;
        std::optional<QString> message; // nothing: moved
    };
    const auto scanRoot = [](const TrashFixture &f) { return QList<QString>{f.root}; };
    const QList<Case> cases{
        {"inside the root", [](TrashFixture &f) { return f.file(u"a.bin"_s); }, scanRoot, std::nullopt},
        {"no roots at all", [](TrashFixture &f) { return f.file(u"a.bin"_s); },
         [](const TrashFixture &) { return QList<QString>{}; }, outside},
        {"the root itself",
         [](TrashFixture &f) { return StorageFileItem{f.root, 4096, std::nullopt}; }, scanRoot, outside},
        {"a sibling whose name starts like the root",
         [](TrashFixture &f) {
             // "ScannedMore" begins with "Scanned", so comparing the paths as plain text without
             // the separator would wrongly count this file as inside.
             testsupport::makeEntry(f.home.path(), {u"ScannedMore/a.bin"_s, 1000});
             return StorageFileItem{PathUtils::canonical(f.home.filePath(u"ScannedMore/a.bin"_s)), 1000,
                                    std::nullopt};
         },
         scanRoot, outside},
        {"outside and changed: containment comes first",
         [](TrashFixture &f) {
             testsupport::makeEntry(f.home.path(), {u"elsewhere.bin"_s, 1000});
             // The recorded size is 5 while the file has 1000 bytes, so the size check would
             // refuse it too. Expecting the outside message proves the order.
             return StorageFileItem{PathUtils::canonical(f.home.filePath(u"elsewhere.bin"_s)), 5, std::nullopt};
         },
         scanRoot, outside},
        {"a root reached through a symbolic link",
         [](TrashFixture &f) {
             // The item's path is spelled through the real folder and the root through the link,
             // so they match only once the root is resolved.
             testsupport::makeEntry(f.home.path(), {u"Alias"_s, 0, std::nullopt, false, f.root});
             return f.file(u"a.bin"_s);
         },
         [](const TrashFixture &f) { return QList<QString>{f.home.filePath(u"Alias"_s)}; }, std::nullopt},
        {"replaced by a link to an identical file, even with another size",
         [](TrashFixture &f) {
             StorageFileItem item = f.file(u"a.bin"_s);
             // The twin has the same size and date, so a check that followed the link would find
             // nothing wrong with it.
             f.file(u"twin.bin"_s);
             QFile::remove(item.url);
             testsupport::makeEntry(f.root, {u"a.bin"_s, 0, std::nullopt, false, f.root + u"/twin.bin"_s});
             // Now the size is wrong as well, and the link message must still win over the changed
             // one.
             item.size = 77;
             return item;
         },
         scanRoot, symbolic},
        {"the scanned folder replaced by a link to another folder holding the same file",
         [](TrashFixture &f) {
             const StorageFileItem item = f.file(u"a.bin"_s);
             const QString other = PathUtils::canonical(f.home.path()) + u"/Other"_s;
             testsupport::makeEntry(other, {u"a.bin"_s, 1000});
             // With size and date equal, the file seen through the new link looks just like the
             // scanned one. Only its real location gives it away.
             f.setModified(other + u"/a.bin"_s, 0.0);
             EXPECT_TRUE(QDir().rename(f.root, f.root + u"-old"_s));
             testsupport::makeEntry(f.home.path(), {u"Scanned"_s, 0, std::nullopt, false, other});
             return item;
         },
         scanRoot, outside},
        {"replaced by a folder", [](TrashFixture &f) {
             StorageFileItem item = f.file(u"a.bin"_s);
             QFile::remove(item.url);
             QDir().mkpath(item.url);
             return item;
         },
         scanRoot, notRegular},
        {"one byte larger", [](TrashFixture &f) { StorageFileItem item = f.file(u"a.bin"_s, 1001); item.size = 1000; return item; },
         scanRoot, changed},
        {"one byte smaller", [](TrashFixture &f) { StorageFileItem item = f.file(u"a.bin"_s, 999); item.size = 1000; return item; },
         scanRoot, changed},
        {"date half a second later",
         [](TrashFixture &f) { StorageFileItem item = f.file(u"a.bin"_s); f.setModified(item.url, 0.5); return item; },
         scanRoot, std::nullopt},
        {"date exactly one second later",
         [](TrashFixture &f) { StorageFileItem item = f.file(u"a.bin"_s); f.setModified(item.url, 1.0); return item; },
         scanRoot, std::nullopt},
        {"date exactly one second earlier",
         [](TrashFixture &f) { StorageFileItem item = f.file(u"a.bin"_s); f.setModified(item.url, -1.0); return item; },
         scanRoot, std::nullopt},
        {"date one and a half seconds later",
         [](TrashFixture &f) { StorageFileItem item = f.file(u"a.bin"_s); f.setModified(item.url, 1.5); return item; },
         scanRoot, changed},
        {"date one and a half seconds earlier",
         [](TrashFixture &f) { StorageFileItem item = f.file(u"a.bin"_s); f.setModified(item.url, -1.5); return item; },
         scanRoot, changed},
        {"no scanned date: the size alone decides",
         [](TrashFixture &f) {
             StorageFileItem item = f.file(u"a.bin"_s);
             // An hour is far beyond the tolerance, so the move can succeed only because the
             // missing date switches the comparison off.
             f.setModified(item.url, 3600);
             item.modifiedAt.reset();
             return item;
         },
         scanRoot, std::nullopt},
    };
    for (const Case &c : cases) {
        // Each case gets a new home, since many of them use the same file name and some replace
        // the root.
        TrashFixture fixture;
        const StorageFileItem item = c.prepare(fixture);
        const CleanupReceipt receipt = fixture.service.moveToTrash({item}, c.roots(fixture));
        ASSERT_EQ(receipt.outcomes.size(), 1) << c.name;
        const CleanupOutcome &result = receipt.outcomes[0];
        // The outcome repeats the record, not the disk: the case with the forged size of 77 must
        // report 77.
        EXPECT_EQ(result.originalPath, item.url) << c.name;
        EXPECT_EQ(result.displayName, item.displayName()) << c.name;
        EXPECT_EQ(result.size, item.size) << c.name;
        if (c.message) {
            EXPECT_FALSE(result.succeeded) << c.name;
            EXPECT_EQ(result.message, *c.message) << c.name;
            EXPECT_FALSE(result.trashedPath) << c.name;
        } else {
            EXPECT_TRUE(result.succeeded) << c.name << ": " << result.message.toStdString();
            EXPECT_EQ(result.message, u"Moved to Trash"_s) << c.name;
            ASSERT_TRUE(result.trashedPath) << c.name;
            EXPECT_TRUE(result.trashedPath->startsWith(fixture.trashFiles() + u'/')) << c.name;
            // Together with the next check this shows a real move: the file is at the new path and
            // gone from the old one.
            EXPECT_TRUE(QFileInfo::exists(*result.trashedPath)) << c.name;
            EXPECT_FALSE(QFileInfo::exists(item.url)) << c.name;
        }
    }
}

TEST(StorageTrashService, MissingFileGetsThePlatformsOwnText)
{
    TrashFixture fixture;
    const StorageFileItem item = fixture.file(u"gone.bin"_s);
    QFile::remove(item.url);
    const CleanupReceipt receipt = fixture.service.moveToTrash({item}, {fixture.root});
    ASSERT_EQ(receipt.outcomes.size(), 1);
    EXPECT_FALSE(receipt.outcomes[0].succeeded);
    // This is the system's text for a missing file, not one of the four fixed sentences. Only a
    // part is compared, so words around it do not matter.
    EXPECT_TRUE(receipt.outcomes[0].message.contains(u"No such file or directory"_s))
        << receipt.outcomes[0].message.toStdString();
}

// Only files are moved here, but a file may have a file system bound over it.
TEST(StorageTrashService, AFileWithAMountOnItIsRefused)
{
    const QString bound = u"disk.img"_s;
    // The lambda refers to the fixture while it is still being constructed. It reads root only
    // when called, and root is initialised before the service that receives the lambda.
    TrashFixture fixture({}, [&fixture, bound] { return std::optional(QStringList{fixture.root + u'/' + bound}); });
    const StorageFileItem item = fixture.file(bound);
    // An ordinary file in the same call shows that the mount stops only the file it covers, not
    // the whole batch.
    const StorageFileItem other = fixture.file(u"other.img"_s);
    const CleanupReceipt receipt = fixture.service.moveToTrash({item, other}, {fixture.root});
    ASSERT_EQ(receipt.outcomes.size(), 2);
    EXPECT_FALSE(receipt.outcomes[0].succeeded);
    EXPECT_EQ(receipt.outcomes[0].message, testsupport::holdsMountMessage(bound));
    EXPECT_TRUE(QFileInfo::exists(item.url));
    EXPECT_TRUE(receipt.outcomes[1].succeeded);
}

TEST(StorageTrashService, ReceiptKeepsInputOrderAndGoesOnAfterAFailure)
{
    TrashFixture fixture;
    const StorageFileItem first = fixture.file(u"one.bin"_s);
    StorageFileItem second = fixture.file(u"two.bin"_s);
    // The record now says 1001 bytes and the file has 1000, so the middle item of the three is
    // refused.
    second.size += 1;
    const StorageFileItem third = fixture.file(u"sub/three.bin"_s);
    const Date before = Date::now();
    testsupport::HeardRemoval<CleanupOutcome> heard;
    const CleanupReceipt receipt = fixture.service.moveToTrash({first, second, third}, {fixture.root}, heard.watch());
    ASSERT_EQ(receipt.outcomes.size(), 3);
    // The changed file is refused before the Trash takes a name for it.
    EXPECT_EQ(heard.results, (QList<CleanupOutcome>{receipt.outcomes[0], receipt.outcomes[2]}));
    // Nothing is announced for the refused file either: both lists hold the first and third
    // outcomes, in input order.
    EXPECT_EQ(heard.intents, heard.results);
    EXPECT_TRUE(receipt.outcomes[0].succeeded);
    EXPECT_FALSE(receipt.outcomes[1].succeeded);
    EXPECT_TRUE(receipt.outcomes[2].succeeded);
    EXPECT_TRUE(receipt.outcomes[0].trashedPath);
    EXPECT_FALSE(receipt.outcomes[1].trashedPath);
    EXPECT_TRUE(receipt.outcomes[2].trashedPath);
    EXPECT_EQ(receipt.outcomes[1].message, changed);
    EXPECT_TRUE(QFileInfo::exists(second.url));
    EXPECT_EQ(receipt.succeededCount(), 2);
    EXPECT_EQ(receipt.failedCount(), 1);
    EXPECT_GE(receipt.createdAt, before);
    EXPECT_NE(receipt.outcomes[0].id, receipt.outcomes[2].id);

    // An empty list is not an error. It gives a receipt without outcomes, which still has its own
    // id.
    const CleanupReceipt empty = fixture.service.moveToTrash({}, {fixture.root});
    EXPECT_TRUE(empty.outcomes.isEmpty());
    EXPECT_NE(empty.id, receipt.id);
}

TEST(StorageTrashService, FileChangedAfterARealScanIsRefused)
{
    TrashFixture fixture;
    const QByteArray content = storagetest::pattern(3, 4000);
    testsupport::makeEntry(fixture.root, {u"report.bin"_s, 0, std::nullopt, false, {}, content});
    const auto report = StorageToolsService().scanLargeFiles({fixture.root}, 1);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->files.size(), 1);
    QFile file(report->files[0].url);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    // Closing flushes the buffered bytes, so the longer size is on disk before the move looks at
    // it. The size has to reveal the change here, because the append may fall within the second by
    // which dates may differ.
    file.close();
    const CleanupReceipt receipt = fixture.service.moveToTrash(report->files, {fixture.root});
    ASSERT_EQ(receipt.outcomes.size(), 1);
    EXPECT_EQ(receipt.outcomes[0].message, changed);
    EXPECT_TRUE(QFileInfo::exists(report->files[0].url));
}

// A failed outcome can still carry a trashed path. The file grows from 1000 to 1001 bytes during
// the move and cannot be put back, so the receipt has to say where it ended up. Success must
// therefore be read from succeeded, not from the presence of a path.
TEST(StorageTrashService, AFileChangedDuringTheMoveThatStaysInTheTrashIsReceipted)
{
    TrashFixture fixture(testsupport::changeAndBlockPutBack("a.bin"));
    const StorageFileItem item = fixture.file(u"a.bin"_s);
    const CleanupReceipt receipt = fixture.service.moveToTrash({item}, {fixture.root});
    ASSERT_EQ(receipt.outcomes.size(), 1);
    const CleanupOutcome &outcome = receipt.outcomes[0];
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.message.contains(u"it is in the Trash"_s)) << outcome.message.toStdString();
    EXPECT_EQ(outcome.trashedPath, std::optional(fixture.trashFiles() + u"/a.bin"_s));
    EXPECT_EQ(QFileInfo(fixture.trashFiles() + u"/a.bin"_s).size(), 1001);
}

TEST(StorageTrashService, ARootSwappedForALinkDuringTheRemovalMovesNothingFromOutside)
{
    constexpr int runs = 2000;
    TrashFixture fixture;
    // Each file is also in the folder the link leads to, with the same size and date.
    const QString elsewhere = PathUtils::canonical(fixture.home.path()) + u"/Outside"_s;
    QList<StorageFileItem> items;
    // All files are made before the swapping starts, because fixture.file writes through root and
    // could otherwise land in the other folder.
    for (int run = 0; run < runs; ++run) {
        const QString name = u"item-%1.bin"_s.arg(run);
        items.append(fixture.file(name, 10));
        testsupport::makeEntry(elsewhere, {name, 10});
        TrashFixture::setModified(elsewhere + u'/' + name, 0.0);
    }
    int moved = 0;
    testsupport::FolderLinkSwapper swapper(fixture.root, elsewhere);
    for (const StorageFileItem &item : items) {
        // One call for each file, so that every move meets the swapping anew.
        const CleanupReceipt receipt = fixture.service.moveToTrash({item}, {fixture.root});
        const CleanupOutcome &outcome = receipt.outcomes.at(0);
        moved += outcome.succeeded;
        if (!outcome.succeeded) {
            // Since the copies match in size and date, a refusal must come from the location check
            // and not from the changed one.
            EXPECT_EQ(outcome.message, outside) << outcome.message.toStdString();
        }
    }
    // Without at least one swap and one successful move the test would prove nothing, so both are
    // required. Stopping first also means the folder is counted after the swapping has ended.
    EXPECT_GT(swapper.stop(), 0);
    EXPECT_GT(moved, 0);
    // The main check: all 2000 files in the other folder are still there, so no move followed the
    // link.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files).size(), runs);
}

} // namespace
