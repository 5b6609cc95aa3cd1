/*
 * Runs the large-file scan, the duplicate scan and the parallel folder walk on real files in a
 * temporary home, and checks the exact lists, messages and byte counts they give. Each scan takes
 * a list of roots and a minimum size; a report holds what was found plus issues for what was
 * skipped. Failures enter through two hooks: a walker callback that returns an errno for a folder,
 * and an opener that the duplicate scan calls for each file it wants to hash. The opener also
 * attaches read observers, which record how much of a file was read, and in some tests cancel the
 * scan or cut a file short midway. Reported paths are compared as text, so roots are made
 * canonical first.
 */
#include "features/storage/StorageToolsService.h"
#include "features/storage/StorageWalk.h"
#include "features/storage/WorkerPool.h"
#include "platform/PathUtils.h"

#include "support/StorageTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using testsupport::TempHome;
using testsupport::TreeEntry;

// Serves both as the minimum size in most duplicate scans and as the chunk length the read
// observers look for. Being qint64, it keeps products such as 4 * MiB in 64 bits.
constexpr qint64 MiB = 1'048'576;

using storagetest::pattern;

// Hashes the content in one call, independently of the scan's own piecewise reading. A group's
// checksum is expected to be the file size, a colon and this text.
QString sha256Hex(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// Cuts the root and one slash off by length alone: with root "/t/root" (7 characters),
// "/t/root/a.bin" becomes "a.bin". It does not check that the path starts with the root, so pass
// the same canonical root that the scan reports. The order of the files is kept, which lets
// callers check sorting too.
QStringList paths(const QList<StorageFileItem> &files, const QString &root)
{
    QStringList result;
    for (const StorageFileItem &file : files) {
        result.append(file.url.mid(root.size() + 1));
    }
    return result;
}

// The tests compare reported paths as text, so a root spelled through a link would not match as a
// prefix. An empty relative path gives the home folder itself.
QString canonicalRoot(const TempHome &home, const QString &relative)
{
    return PathUtils::canonical(home.filePath(relative));
}

// Counts opens per path and can refuse or replace files just before they
// are opened for hashing.
struct OpenLog {
    // Guards the two maps, which opener and observers may change from several hashing threads. The
    // refused set and the hook are not changed under it, so set both before the scan starts.
    std::mutex mutex;
    std::map<QString, int> opens;
    // Sums the lengths of all reads of a path, whatever their offsets. A file read twice in full
    // would therefore show twice its size.
    std::map<QString, qint64> bytesRead;
    // Matched by exact text, so entries must be built from the canonical root.
    std::set<QString> refused;
    // Runs without the lock held, possibly on several threads at once. Left empty, it is skipped.
    std::function<void(const QString &)> beforeOpen;

    // The returned function and the observers it attaches keep a pointer to this log, so the log
    // must outlive the service and every source opened through it.
    StorageToolsService::HashOpener opener()
    {
        return [this](const QString &path) -> std::variant<HashSource, PlatformError> {
            {
                // The inner block releases the lock before the hook runs and the file is opened.
                // The mutex is not recursive, so a hook that called count() or bytes() under it
                // would deadlock.
                std::lock_guard lock(mutex);
                // Counted before the refusal check, so a refused open counts as an attempt as
                // well.
                ++opens[path];
                if (refused.count(path) > 0) {
                    return PlatformError::fromErrno(EIO, path);
                }
            }
            if (beforeOpen) {
                beforeOpen(path);
            }
            auto opened = HashSource::open(path);
            if (auto *source = std::get_if<HashSource>(&opened)) {
                // The path is captured by value because the parameter is a reference, while the
                // observer is called later, when the source is read. The offset is ignored here,
                // as just the total matters.
                source->setReadObserver([this, path](qint64, qint64 length) {
                    std::lock_guard lock(mutex);
                    bytesRead[path] += length;
                });
            }
            return opened;
        };
    }
    qint64 bytes(const QString &path)
    {
        std::lock_guard lock(mutex);
        // Looks the path up first so that asking about a file that was not read gives 0 without
        // adding an entry to the map.
        return bytesRead.count(path) > 0 ? bytesRead[path] : 0;
    }
    int count(const QString &path)
    {
        std::lock_guard lock(mutex);
        return opens.count(path) > 0 ? opens[path] : 0;
    }
};

// Builds a walker whose callback fails the opening of the listed folders with the given errno and
// returns 0, meaning no error, for everything else. The set is copied into the callback, so the
// caller's set may go away. An empty set refuses nothing, which lets table-driven tests use this
// walker for all their cases.
FileWalker refusingWalker(std::set<QString> paths, int errorNumber = EACCES)
{
    return FileWalker([paths, errorNumber](WalkStep step, const QString &path) {
        return step == WalkStep::openDirectory && paths.count(path) > 0 ? errorNumber : 0;
    });
}

// ---------------------------------------------------------------- large files

TEST(StorageLargeFileScan, SizeRuleAndOrder)
{
    // The minimum is inclusive: with 1000 asked for, the file of 1000 bytes is listed and the one
    // of 999 is not. Order is by falling size, 9000, 5000, 5000, 1000, and the tie goes to a/
    // before b/ although b/ comes first in the list of entries.
    TempHome home;
    testsupport::makeTree(home.path(), {
                                           {u"root/exact.bin"_s, 1000},
                                           {u"root/below.bin"_s, 999},
                                           {u"root/b/equal-b.bin"_s, 5000},
                                           {u"root/a/equal-a.bin"_s, 5000},
                                           {u"root/zz-biggest.bin"_s, 9000},
                                           {u"root/empty"_s, 0, std::nullopt, true},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    const auto report = StorageToolsService().scanLargeFiles({root}, 1000);
    ASSERT_TRUE(report);
    EXPECT_EQ(paths(report->files, root),
              (QStringList{u"zz-biggest.bin"_s, u"a/equal-a.bin"_s, u"b/equal-b.bin"_s, u"exact.bin"_s}));
    EXPECT_TRUE(report->issues.isEmpty());
    // The last entry is the smallest, so this is the file exactly at the minimum.
    const StorageFileItem &item = report->files.constLast();
    EXPECT_EQ(item.size, 1000);
    EXPECT_EQ(item.displayName(), u"exact.bin"_s);
    EXPECT_EQ(item.id(), item.url);
    ASSERT_TRUE(item.modifiedAt);
    // The file was created moments ago, so its time must lie close to now. Two minutes of slack
    // keeps a slow machine from failing the test.
    EXPECT_NEAR(item.modifiedAt->secondsSince(Date::now()), 0.0, 120.0);
}

TEST(StorageLargeFileScan, HiddenPackagesAndLinksAreNeverReported)
{
    // Each entry but visible.bin is left out for a reason of its own: a hidden name, a hidden
    // parent folder, a package folder (with the suffix in capitals too), a link to a file, a link
    // to a folder.
    TempHome home;
    const QString target = home.filePath(QStringLiteral("outside/big.bin"));
    testsupport::makeTree(home.path(), {
                                           {u"outside/big.bin"_s, 4000},
                                           {u"root/.hidden.bin"_s, 4000},
                                           {u"root/.cache/inside.bin"_s, 4000},
                                           {u"root/Tool.app/Contents/payload.bin"_s, 4000},
                                           {u"root/Notes.RTFD/attachment.bin"_s, 4000},
                                           {u"root/link.bin"_s, 0, std::nullopt, false, target},
                                           {u"root/linked-folder"_s, 0, std::nullopt, false,
                                            home.filePath(QStringLiteral("outside"))},
                                           {u"root/visible.bin"_s, 4000},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    // A minimum of 1 rules out size as the reason for a file's absence.
    const auto report = StorageToolsService().scanLargeFiles({root}, 1);
    ASSERT_TRUE(report);
    EXPECT_EQ(paths(report->files, root), QStringList{u"visible.bin"_s});
    // Leaving items out by rule is not an error, so it must not make the results look partial.
    EXPECT_TRUE(report->issues.isEmpty());
}

TEST(StorageLargeFileScan, RootsAreNormalizedAndWalkedOnce)
{
    TempHome home;
    testsupport::makeTree(home.path(), {
                                           {u"data/b/one.bin"_s, 2000},
                                           {u"data/b/inner/two.bin"_s, 2000},
                                           {u"data/bc/three.bin"_s, 2000},
                                           {u"alias"_s, 0, std::nullopt, false, home.filePath(QStringLiteral("data/b"))},
                                       });
    const QString data = canonicalRoot(home, QStringLiteral("data"));
    struct Case {
        // Printed with a failed check, to tell which row of the table went wrong.
        const char *name;
        QList<QString> roots;
        QStringList expected;
    };
    // A root inside another root, or the same folder spelled differently, must add nothing. The
    // last case guards the opposite mistake: "data/bc" begins with the text "data/b" but is not
    // inside it, so both have to be walked.
    const QList<Case> cases{
        {"folder and a folder inside it",
         {home.filePath(QStringLiteral("data/b/inner")), home.filePath(QStringLiteral("data/b"))},
         {u"b/inner/two.bin"_s, u"b/one.bin"_s}},
        {"the same folder twice", {home.filePath(QStringLiteral("data/b")), home.filePath(QStringLiteral("data/b/"))},
         {u"b/inner/two.bin"_s, u"b/one.bin"_s}},
        {"directly and through a link",
         {home.filePath(QStringLiteral("alias")), home.filePath(QStringLiteral("data/b"))},
         {u"b/inner/two.bin"_s, u"b/one.bin"_s}},
        {"siblings whose names share a beginning",
         {home.filePath(QStringLiteral("data/bc")), home.filePath(QStringLiteral("data/b"))},
         {u"b/inner/two.bin"_s, u"b/one.bin"_s, u"bc/three.bin"_s}},
    };
    for (const Case &c : cases) {
        const auto report = StorageToolsService().scanLargeFiles(c.roots, 1);
        ASSERT_TRUE(report) << c.name;
        QStringList found = paths(report->files, data);
        // All files have the same size, so sorting takes the order out of the comparison. The
        // result stays a list rather than a set, so a file found twice would still fail the test.
        found.sort();
        EXPECT_EQ(found, c.expected) << c.name;
        EXPECT_TRUE(report->issues.isEmpty()) << c.name;
    }
}

TEST(StorageLargeFileScan, RootProblemsBecomeOneIssueEach)
{
    TempHome home;
    testsupport::makeTree(home.path(), {
                                           {u"root/ok.bin"_s, 2000},
                                           {u"root/locked-one/a.bin"_s, 2000},
                                           {u"root/locked-two/b.bin"_s, 2000},
                                           {u"blocked/c.bin"_s, 2000},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    const QString blocked = canonicalRoot(home, QStringLiteral("blocked"));
    // Not made canonical, since there is no such folder to resolve.
    const QString missing = home.filePath(QStringLiteral("Gone Folder"));
    struct Case {
        const char *name;
        QList<QString> roots;
        std::set<QString> refused;
        QString location;
        QString message;
        // The number of files still reported. The root holds three, so refusing one sub-folder
        // leaves 2 and refusing both leaves 1.
        int files;
    };
    // A failure at a root names that root and its cause, while failures below it are added up in
    // one counted message. Two locked sub-folders therefore give one issue saying 2, not two
    // issues.
    const QList<Case> cases{
        {"missing root", {missing}, {}, u"Gone Folder"_s, u"This folder was not found."_s, 0},
        {"blocked root", {blocked}, {blocked}, u"blocked"_s,
         u"The system blocked this folder. Recheck it in File Access Setup."_s, 0},
        {"one unreadable sub-folder", {root}, {root + u"/locked-one"_s}, u"root"_s,
         u"Skipped 1 protected or unreadable item. Results are partial."_s, 2},
        {"two unreadable sub-folders", {root}, {root + u"/locked-one"_s, root + u"/locked-two"_s}, u"root"_s,
         u"Skipped 2 protected or unreadable items. Results are partial."_s, 1},
    };
    for (const Case &c : cases) {
        const auto report = StorageToolsService(refusingWalker(c.refused)).scanLargeFiles(c.roots, 1);
        ASSERT_TRUE(report) << c.name;
        EXPECT_EQ(report->files.size(), c.files) << c.name;
        // Stops the test here if the count is wrong, because the next lines index the first issue.
        ASSERT_EQ(report->issues.size(), 1) << c.name;
        EXPECT_EQ(report->issues[0].location, c.location) << c.name;
        EXPECT_EQ(report->issues[0].message, c.message) << c.name;
    }

    // Every root failing still gives a report with one issue per root, in
    // the order of the normalized roots: shorter paths first.
    const auto both = StorageToolsService(refusingWalker({blocked})).scanLargeFiles({missing, blocked}, 1);
    ASSERT_TRUE(both);
    ASSERT_EQ(both->issues.size(), 2);
    EXPECT_EQ(both->issues[0].location, u"blocked"_s);
    EXPECT_EQ(both->issues[1].location, u"Gone Folder"_s);
    // The two issues need different ids so that they can be told apart.
    EXPECT_NE(both->issues[0].id, both->issues[1].id);
}

TEST(StorageLargeFileScan, ErrorsAtAndBelowTheRootFollowTheRootsLastError)
{
    TempHome home;
    testsupport::makeTree(home.path(), {{u"root/sub/a.bin"_s, 2000}});
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    // A refusal at the root itself names the folder as blocked.
    const FileWalker walker([root](WalkStep step, const QString &path) {
        // Refuses the root alone. The walk cannot get to root/sub after that, so exactly one error
        // is recorded.
        if (step == WalkStep::openDirectory && path == root) {
            return EACCES;
        }
        return 0;
    });
    const auto report = StorageToolsService(walker).scanLargeFiles({root}, 1);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->issues.size(), 1);
    EXPECT_EQ(report->issues[0].message, StorageToolsService::folderBlockedMessage());

    // An error of another kind at the root gives the counted message.
    const auto other = StorageToolsService(refusingWalker({root}, EIO)).scanLargeFiles({root}, 1);
    // With EIO in place of EACCES the same root is no longer called blocked; it counts as one
    // skipped item.
    ASSERT_TRUE(other);
    ASSERT_EQ(other->issues.size(), 1);
    EXPECT_EQ(other->issues[0].message, StorageToolsService::skippedItemsMessage(1));
}

TEST(StorageLargeFileScan, NonUtf8NameIsAnUnreadableItemAndLinkLoopsAreWalkedOnce)
{
    TempHome home;
    // Both links lead back to the root, from inside a/ and from the root itself. If they were
    // followed, good.bin would turn up again under a longer path.
    testsupport::makeTree(home.path(), {
                                           {u"root/a/good.bin"_s, 2000},
                                           {u"root/a/loop"_s, 0, std::nullopt, false, u".."_s},
                                           {u"root/self"_s, 0, std::nullopt, false, u"."_s},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    // The bytes 0xff and 0xfe cannot occur in valid UTF-8. The name is built as raw bytes and
    // passed to the system calls directly, because a QString could not carry it unchanged.
    const QByteArray badName = QFile::encodeName(root) + "/bad-\xff\xfe.bin";
    const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Gives the file 5000 bytes, well above the minimum of 1, so that its size cannot explain why
    // it is not listed.
    ASSERT_EQ(::ftruncate(fd, 5000), 0);
    ::close(fd);

    const auto report = StorageToolsService().scanLargeFiles({root}, 1);
    ASSERT_TRUE(report);
    EXPECT_EQ(paths(report->files, root), QStringList{u"a/good.bin"_s});
    // The bad name accounts for the single skipped item; the two links add nothing to the count.
    ASSERT_EQ(report->issues.size(), 1);
    EXPECT_EQ(report->issues[0].message, u"Skipped 1 protected or unreadable item. Results are partial."_s);
    ::unlink(badName.constData()); // Qt cannot name it to remove it
}

// Undoes a bind mount before the temporary folder holding it goes away.
struct BindMount {
    // Kept in encoded form because the destructor needs the same mount point again.
    QByteArray target;
    // Stays false when the mount call fails, for example without the needed privilege. The test
    // then skips itself and the destructor does nothing.
    bool mounted = false;
    BindMount(const QString &source, const QString &at) : target(QFile::encodeName(at))
    {
        mounted = ::mount(QFile::encodeName(source).constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    // Unmounts just what this object mounted. The detaching form takes the mount out of the tree
    // at once, even if something still uses it.
    ~BindMount()
    {
        if (mounted) {
            ::umount2(target.constData(), MNT_DETACH);
        }
    }
};

TEST(StorageLargeFileScan, BindMountLoopIsWalkedOnce)
{
    TempHome home;
    // The empty folder a/loop is needed as the mount point.
    testsupport::makeTree(home.path(), {{u"root/a/file.bin"_s, 2000}, {u"root/a/loop"_s, 0, std::nullopt, true}});
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    // Must be declared after the home: locals are destroyed in reverse order, so the mount is gone
    // before the folder is removed. Otherwise removal could reach the root's own files through the
    // loop.
    const BindMount mount(root, root + u"/a/loop"_s);
    if (!mount.mounted) {
        GTEST_SKIP() << "bind mounts need root";
    }
    const auto report = StorageToolsService().scanLargeFiles({root}, 1);
    ASSERT_TRUE(report);
    // To the walk the mount looks like a real folder, not a link, so the rule about links does not
    // stop it. Without loop detection, a/loop/a/file.bin would be found as well.
    EXPECT_EQ(paths(report->files, root), QStringList{u"a/file.bin"_s});
    ASSERT_EQ(report->issues.size(), 1);
    // The folder met again is counted as one skipped item, unlike the links in the test above,
    // which raise no issue.
    EXPECT_EQ(report->issues[0].message, StorageToolsService::skippedItemsMessage(1));
}

TEST(StorageLargeFileScan, CancelledScanReturnsNothing)
{
    TempHome home;
    testsupport::makeTree(home.path(), {{u"root/a.bin"_s, 2000}});
    std::stop_source stop;
    // The stop is requested before the scan begins, so the outcome does not depend on timing.
    stop.request_stop();
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    // A cancelled scan gives no report at all, which callers can tell apart from a report without
    // files.
    EXPECT_FALSE(StorageToolsService().scanLargeFiles({root}, 1, stop.get_token()));
    EXPECT_FALSE(StorageToolsService().scanDuplicates({root}, 1, stop.get_token()));
}

// The folders are listed in parallel; the merged order must be that of one
// sequential walk, the order the scans' ties and lists build on.
TEST(StorageWalk, ParallelWalkEqualsSequentialWalk)
{
    TempHome home;
    const QString root = canonicalRoot(home, QString());
    for (int i = 0; i < 300; ++i) {
        // The remainders of 7, 11 and 3 repeat together after 231 steps, so the 300 files spread
        // over 231 folders. That gives the parallel listing many small folders to finish out of
        // order.
        const QString folder = QStringLiteral("t/d%1/e%2/f%3").arg(i % 7).arg(i % 11).arg(i % 3);
        // Sizes run from 100 to 149, so the minimum of 120 used below falls among them and both
        // walks have to filter.
        testsupport::makeEntry(root, {folder + QStringLiteral("/file%1.bin").arg(i), 100 + i % 50});
        // Eight of the folders also get a package and a hidden folder. Their files have 500 bytes,
        // above the minimum, so just the skip rules can keep them out.
        if (i % 40 == 0) {
            testsupport::makeEntry(root, {folder + QStringLiteral("/Pkg%1.bundle/x.bin").arg(i), 500});
            testsupport::makeEntry(root, {folder + QStringLiteral("/.hidden%1/x.bin").arg(i), 500});
        }
    }
    const QString tree = root + u"/t"_s;
    // The reference order, taken from one plain walk with the same rules as the storage walk.
    std::vector<QString> sequential;
    WalkOptions options;
    options.skipHidden = true;
    options.skipPackageDescendants = true;
    FileWalker().walk(
        tree, options,
        [&](const WalkItem &item) {
            // The size filter is applied by hand here, since the plain walker hands over every
            // item it visits, folders included.
            if (item.stat.isRegularFile() && item.stat.size >= 120) {
                sequential.push_back(item.path);
            }
            return item.isPackage ? WalkAction::skipDescendants : WalkAction::proceed;
        },
        {});
    WorkerPool pool(4);
    const auto walked = walkStorageRoot(FileWalker(), pool, tree, 120, {});
    ASSERT_TRUE(walked);
    std::vector<QString> parallel;
    for (const WalkedFile &file : walked->files) {
        parallel.push_back(file.item.url);
    }
    // Guards against two empty lists comparing equal. The sizes let 30 of every 50 files through,
    // so 180 are expected.
    EXPECT_GT(parallel.size(), 100u);
    // Compares element by element, so a different order fails as surely as a lost file.
    EXPECT_EQ(parallel, sequential);
    EXPECT_EQ(walked->skipped, 0);
}

// ---------------------------------------------------------------- duplicates

TEST(StorageDuplicateScan, GroupsAreProvedByContentAndSorted)
{
    TempHome home;
    // Equal seed and length are relied on to give equal bytes, and different seeds to give
    // different ones. All sizes used here lie above 1 MiB, the minimum of the scan.
    const QByteArray same = pattern(1, 2'000'000);
    const QByteArray pairContent = pattern(2, 1'500'000);
    const QByteArray otherPair = pattern(3, 1'500'000);
    testsupport::makeTree(home.path(), {
                                           {u"root/copy10.bin"_s, 0, std::nullopt, false, {}, same},
                                           {u"root/copy2.bin"_s, 0, std::nullopt, false, {}, same},
                                           {u"root/sub/Copy1.bin"_s, 0, std::nullopt, false, {}, same},
                                           {u"root/pair/a.bin"_s, 0, std::nullopt, false, {}, pairContent},
                                           {u"root/pair/b.bin"_s, 0, std::nullopt, false, {}, pairContent},
                                           {u"root/other/a.bin"_s, 0, std::nullopt, false, {}, otherPair},
                                           {u"root/other/b.bin"_s, 0, std::nullopt, false, {}, otherPair},
                                           {u"root/different-1.bin"_s, 0, std::nullopt, false, {}, pattern(4, 1'200'000)},
                                           {u"root/different-2.bin"_s, 0, std::nullopt, false, {}, pattern(5, 1'200'000)},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    const auto report = StorageToolsService().scanDuplicates({root}, MiB);
    ASSERT_TRUE(report);
    // The two "different" files share a size but not their content, so they form no fourth group.
    ASSERT_EQ(report->groups.size(), 3);
    EXPECT_TRUE(report->issues.isEmpty());

    const DuplicateFileGroup &first = report->groups[0];
    EXPECT_EQ(first.checksum, u"2000000:"_s + sha256Hex(same));
    EXPECT_EQ(first.id(), first.checksum);
    EXPECT_EQ(first.fileSize(), 2'000'000);
    // One copy is to be kept, so three copies of 2,000,000 bytes free (3 - 1) * 2,000,000. Groups
    // come in falling order of this value, which puts this one first.
    EXPECT_EQ(first.reclaimableBytes(), 4'000'000);
    // Finder order: case-insensitive, numbers by value.
    EXPECT_EQ(paths(first.files, root), (QStringList{u"copy2.bin"_s, u"copy10.bin"_s, u"sub/Copy1.bin"_s}));

    // Equal reclaimable bytes: ascending checksum text.
    const QString pairKey = u"1500000:"_s + sha256Hex(pairContent);
    const QString otherKey = u"1500000:"_s + sha256Hex(otherPair);
    // Which of the two contents has the smaller digest is not known beforehand, so the expected
    // order is worked out. Both keys begin with "1500000:", so the digest decides.
    EXPECT_EQ(report->groups[1].checksum, std::min(pairKey, otherKey));
    EXPECT_EQ(report->groups[2].checksum, std::max(pairKey, otherKey));
    EXPECT_EQ(report->groups[1].reclaimableBytes(), 1'500'000);

    // A group without files must give 0 for both values, without reading a first file and without
    // a negative product from count minus one.
    EXPECT_EQ(DuplicateFileGroup{}.fileSize(), 0);
    EXPECT_EQ(DuplicateFileGroup{}.reclaimableBytes(), 0);
}

TEST(StorageDuplicateScan, OnlyFilesSharingTheirSizeAreOpened)
{
    TempHome home;
    const QByteArray content = pattern(7, 1'100'000);
    // The file unique.bin is large enough but has no partner of its size. The two small files are
    // equal but below the minimum. Neither kind can end up in a group, so opening them would be
    // wasted work.
    testsupport::makeTree(home.path(), {
                                           {u"root/a.bin"_s, 0, std::nullopt, false, {}, content},
                                           {u"root/b.bin"_s, 0, std::nullopt, false, {}, content},
                                           {u"root/unique.bin"_s, 0, std::nullopt, false, {}, pattern(8, 1'300'000)},
                                           {u"root/small-1.bin"_s, 0, std::nullopt, false, {}, pattern(9, 1000)},
                                           {u"root/small-2.bin"_s, 0, std::nullopt, false, {}, pattern(9, 1000)},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    OpenLog log;
    const auto report = StorageToolsService(FileWalker(), log.opener()).scanDuplicates({root}, MiB);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->groups.size(), 1);
    EXPECT_EQ(log.count(root + u"/unique.bin"_s), 0);
    EXPECT_EQ(log.count(root + u"/small-1.bin"_s), 0);
    EXPECT_EQ(log.count(root + u"/small-2.bin"_s), 0);
    // Shows that the log does record opens, so that the zeros above mean something.
    EXPECT_GT(log.count(root + u"/a.bin"_s), 0);
}

TEST(StorageDuplicateScan, UnreadableCopiesFormNoGroupAndAreCounted)
{
    TempHome home;
    const QByteArray twin = pattern(10, 1'200'000);
    const QByteArray triple = pattern(11, 1'400'000);
    testsupport::makeTree(home.path(), {
                                           {u"root/twin-a.bin"_s, 0, std::nullopt, false, {}, twin},
                                           {u"root/twin-b.bin"_s, 0, std::nullopt, false, {}, twin},
                                           {u"root/triple-a.bin"_s, 0, std::nullopt, false, {}, triple},
                                           {u"root/triple-b.bin"_s, 0, std::nullopt, false, {}, triple},
                                           {u"root/triple-c.bin"_s, 0, std::nullopt, false, {}, triple},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    // Losing one of two twins leaves a single file and no group, while the triple survives the
    // loss of one copy as a group of two. Both cases therefore end with one group.
    struct Case {
        std::set<QString> refused;
        int groups;
        QString message;
    };
    const QList<Case> cases{
        {{root + u"/twin-b.bin"_s}, 1, u"Skipped 1 file that could not be read completely."_s},
        {{root + u"/twin-b.bin"_s, root + u"/triple-a.bin"_s}, 1,
         u"Skipped 2 files that could not be read completely."_s},
    };
    for (const Case &c : cases) {
        OpenLog log;
        log.refused = c.refused;
        const auto report = StorageToolsService(FileWalker(), log.opener()).scanDuplicates({root}, MiB);
        ASSERT_TRUE(report);
        ASSERT_EQ(report->groups.size(), c.groups);
        // With one refusal the triple is whole and has 3 files; with two it has lost triple-a and
        // has 2.
        EXPECT_EQ(report->groups[0].files.size(), c.refused.size() == 1 ? 3 : 2);
        ASSERT_EQ(report->issues.size(), 1);
        EXPECT_EQ(report->issues[0].location, u"Duplicate verification"_s);
        // The readable twin is in no group either, but it is not counted: the message covers files
        // that failed to read, not files left without a partner.
        EXPECT_EQ(report->issues[0].message, c.message);
    }
}

TEST(StorageDuplicateScan, PrefixAndTailChecksGiveTheGroupsOfFullHashing)
{
    TempHome home;
    const qint64 size = 300'000;
    const QByteArray base = pattern(20, size);
    QByteArray lastByte = base;
    // XOR with a value other than zero changes the byte whatever it was, so the variant surely
    // differs from the base at this one place.
    lastByte[size - 1] = char(lastByte[size - 1] ^ 0x5a);
    QByteArray firstByte = base;
    firstByte[0] = char(firstByte[0] ^ 0x5a);
    QByteArray afterPrefix = base;
    // Offset 70,000 lies past the 65,536-byte prefix and before the last 4096 bytes, which start
    // at 295,904. Neither short check can see the change, so the full hash has to.
    afterPrefix[70'000] = char(afterPrefix[70'000] ^ 0x5a);
    // Barely longer than the prefix: finished without a separate tail.
    const QByteArray shortContent = pattern(24, 70'000);
    QByteArray shortChanged = shortContent;
    // Changes the last byte. Just 4464 bytes follow the prefix in these files, so the rest is read
    // in one go and the variant costs its full 70,000 bytes.
    shortChanged[69'999] = char(shortChanged[69'999] ^ 0x5a);
    testsupport::makeTree(home.path(), {
                                           {u"root/base-1.bin"_s, 0, std::nullopt, false, {}, base},
                                           {u"root/base-2.bin"_s, 0, std::nullopt, false, {}, base},
                                           {u"root/last-byte.bin"_s, 0, std::nullopt, false, {}, lastByte},
                                           {u"root/first-byte.bin"_s, 0, std::nullopt, false, {}, firstByte},
                                           {u"root/after-prefix.bin"_s, 0, std::nullopt, false, {}, afterPrefix},
                                           {u"root/after-prefix-2.bin"_s, 0, std::nullopt, false, {}, afterPrefix},
                                           {u"root/tiny-1.bin"_s, 0, std::nullopt, false, {}, pattern(21, 3000)},
                                           {u"root/tiny-2.bin"_s, 0, std::nullopt, false, {}, pattern(21, 3000)},
                                           {u"root/tiny-3.bin"_s, 0, std::nullopt, false, {}, pattern(22, 3000)},
                                           {u"root/prefix-size-1.bin"_s, 0, std::nullopt, false, {}, pattern(23, 65'536)},
                                           {u"root/prefix-size-2.bin"_s, 0, std::nullopt, false, {}, pattern(23, 65'536)},
                                           {u"root/short-1.bin"_s, 0, std::nullopt, false, {}, shortContent},
                                           {u"root/short-2.bin"_s, 0, std::nullopt, false, {}, shortContent},
                                           {u"root/short-3.bin"_s, 0, std::nullopt, false, {}, shortChanged},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));

    // What hashing every same-size file whole gives.
    const auto walked = StorageToolsService().scanLargeFiles({root}, 1);
    ASSERT_TRUE(walked);
    std::map<QString, QStringList> expected;
    for (const StorageFileItem &file : walked->files) {
        const auto digest = sha256OfFile(file.url, {});
        ASSERT_TRUE(std::holds_alternative<QString>(digest));
        // Builds the key in the same form as a group's checksum, so that the two results can be
        // compared directly.
        expected[QString::number(file.size) + u':' + std::get<QString>(digest)].append(file.url);
    }
    std::set<std::pair<QString, QStringList>> expectedGroups;
    for (auto &[key, list] : expected) {
        if (list.size() >= 2) {
            // Order is left out of this comparison, so both sides sort their paths.
            list.sort();
            expectedGroups.emplace(key, list);
        }
    }

    // One thread and several must give the same groups and read the same number of bytes.
    for (const int threads : {1, 4}) {
        // A new log for each round, or the byte counts of the two rounds would add up.
        OpenLog log;
        const auto report = StorageToolsService(FileWalker(), log.opener(), threads).scanDuplicates({root}, 1);
        ASSERT_TRUE(report);
        std::set<std::pair<QString, QStringList>> found;
        for (const DuplicateFileGroup &group : report->groups) {
            QStringList list;
            for (const StorageFileItem &file : group.files) {
                list.append(file.url);
            }
            list.sort();
            found.emplace(group.checksum, list);
        }
        EXPECT_EQ(found, expectedGroups) << threads;
        // Pairs of base, after-prefix, tiny, prefix-size and short files. A fixed number also
        // catches a mistake shared by both ways of computing the groups.
        EXPECT_EQ(found.size(), 5u);
        // No byte is read twice; a file unique by its first 64 KiB, or then by
        // its last 4 KiB, is read no further.
        for (const StorageFileItem &file : walked->files) {
            EXPECT_LE(log.bytes(file.url), file.size) << file.url.toStdString();
        }
        // The change in byte 0 makes the prefix unique, so reading ends after it.
        EXPECT_EQ(log.bytes(root + u"/first-byte.bin"_s), 65'536);
        // The prefix equals that of the base files, so the tail is read too, and its last byte
        // settles the matter: 69,632 of 300,000 bytes.
        EXPECT_EQ(log.bytes(root + u"/last-byte.bin"_s), 65'536 + 4096);
        // Exactly the file size: the bytes already read for the prefix and the tail count towards
        // the full hash and are not read again.
        EXPECT_EQ(log.bytes(root + u"/after-prefix.bin"_s), size);
        EXPECT_EQ(log.bytes(root + u"/short-3.bin"_s), 70'000);
    }
}

TEST(StorageDuplicateScan, HardLinksAreReadOnceAndStillListed)
{
    TempHome home;
    const QByteArray content = pattern(30, 1'200'000);
    testsupport::makeTree(home.path(), {
                                           {u"root/original.bin"_s, 0, std::nullopt, false, {}, content},
                                           {u"root/copy.bin"_s, 0, std::nullopt, false, {}, content},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    // Gives three names for two stored files, original.bin and hard-link.bin being the same one.
    ASSERT_EQ(::link(QFile::encodeName(root + u"/original.bin"_s).constData(),
                     QFile::encodeName(root + u"/hard-link.bin"_s).constData()),
              0);
    OpenLog log;
    const auto report = StorageToolsService(FileWalker(), log.opener()).scanDuplicates({root}, MiB);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->groups.size(), 1);
    EXPECT_EQ(report->groups[0].files.size(), 3);
    // Reckoned from the number of names, (3 - 1) * 1,200,000, although two of the names share
    // their storage.
    EXPECT_EQ(report->groups[0].reclaimableBytes(), 2 * 1'200'000);
    // The linked file's content is read once, through either of its names.
    EXPECT_EQ(log.bytes(root + u"/original.bin"_s) + log.bytes(root + u"/hard-link.bin"_s), 1'200'000);
    EXPECT_EQ(log.bytes(root + u"/copy.bin"_s), 1'200'000);

    // One link refused: the other links still count, the refused one alone is unreadable.
    OpenLog refusing;
    // With this name refused, the shared content has to be read through hard-link.bin instead.
    refusing.refused = {root + u"/original.bin"_s};
    const auto partial = StorageToolsService(FileWalker(), refusing.opener()).scanDuplicates({root}, MiB);
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->groups.size(), 1);
    EXPECT_EQ(paths(partial->groups[0].files, root), (QStringList{u"copy.bin"_s, u"hard-link.bin"_s}));
    ASSERT_EQ(partial->issues.size(), 1);
    EXPECT_EQ(partial->issues[0].message, StorageToolsService::unreadableFilesMessage(1));
}

TEST(StorageDuplicateScan, ItemsSwappedAfterTheWalkAreUnreadableNeverAHang)
{
    TempHome home;
    const QByteArray content = pattern(40, 1'100'000);
    // The two pairs have different sizes, so each is a set of its own that loses one file to the
    // swap.
    testsupport::makeTree(home.path(), {
                                           {u"root/fifo-a.bin"_s, 0, std::nullopt, false, {}, content},
                                           {u"root/fifo-b.bin"_s, 0, std::nullopt, false, {}, content},
                                           {u"root/device-a.bin"_s, 0, std::nullopt, false, {}, pattern(41, 1'150'000)},
                                           {u"root/device-b.bin"_s, 0, std::nullopt, false, {}, pattern(41, 1'150'000)},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    const QString fifo = root + u"/fifo-b.bin"_s;
    const QString device = root + u"/device-b.bin"_s;
    OpenLog log;
    // Called at the moment a file is about to be hashed, after the walk has recorded it as a
    // regular file of a known size. Opening a FIFO for reading normally waits for a writer, and
    // /dev/zero has no end, so trusting the recorded type could block or read on without limit.
    log.beforeOpen = [&](const QString &path) {
        const QByteArray encoded = QFile::encodeName(path);
        if (path == fifo) {
            ::unlink(encoded.constData());
            ::mkfifo(encoded.constData(), 0644);
        } else if (path == device) {
            ::unlink(encoded.constData());
            ::symlink("/dev/zero", encoded.constData());
        }
    };
    const auto report = StorageToolsService(FileWalker(), log.opener()).scanDuplicates({root}, MiB);
    ASSERT_TRUE(report);
    // Each set keeps one readable file, which is not enough for a group. Those two are not counted
    // as unreadable, hence the 2 below.
    EXPECT_TRUE(report->groups.isEmpty());
    ASSERT_EQ(report->issues.size(), 1);
    EXPECT_EQ(report->issues[0].message, u"Skipped 2 files that could not be read completely."_s);
}

TEST(StorageDuplicateScan, CancellingWhileHashingStopsBeforeTheNextChunk)
{
    TempHome home;
    // Long enough that one full chunk after the prefix leaves much of the file unread, so there is
    // something for the stop to prevent.
    const QByteArray content = pattern(50, 4 * MiB);
    testsupport::makeTree(home.path(), {
                                           {u"root/a.bin"_s, 0, std::nullopt, false, {}, content},
                                           {u"root/b.bin"_s, 0, std::nullopt, false, {}, content},
                                       });
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    std::stop_source stop;
    std::mutex mutex;
    std::vector<std::pair<qint64, qint64>> reads;
    int readsAfterStop = 0;
    const StorageToolsService service(
        FileWalker(),
        [&](const QString &path) -> std::variant<HashSource, PlatformError> {
            auto opened = HashSource::open(path);
            if (auto *source = std::get_if<HashSource>(&opened)) {
                // Captures by reference, so the stop source, the mutex and the list are declared
                // before the service and outlive it.
                source->setReadObserver([&](qint64 offset, qint64 length) {
                    std::lock_guard lock(mutex);
                    // Tested before the stop is requested below, so the read that causes the stop
                    // is not itself counted as coming after it.
                    if (stop.stop_requested()) {
                        ++readsAfterStop;
                    }
                    reads.emplace_back(offset, length);
                    // Cancel during the first whole chunk of the full hash.
                    if (length == MiB) {
                        stop.request_stop();
                    }
                });
            }
            return opened;
        },
        1);
    EXPECT_FALSE(service.scanDuplicates({root}, MiB, stop.get_token()));
    // The stop must take effect between chunks, not at the end of the file.
    EXPECT_EQ(readsAfterStop, 0);
    // Two 64 KiB prefixes, two 4 KiB tails, then one chunk of 1 MiB.
    ASSERT_EQ(reads.size(), 5u);
    EXPECT_EQ(reads[0], std::pair(qint64(0), qint64(65'536)));
    EXPECT_EQ(reads[1], std::pair(qint64(0), qint64(65'536)));
    // The last 4096 bytes of 4,194,304 start at offset 4,190,208.
    EXPECT_EQ(reads[2], std::pair(4 * MiB - 4096, qint64(4096)));
    EXPECT_EQ(reads[3], std::pair(4 * MiB - 4096, qint64(4096)));
    // The first chunk starts where the prefix ended, not at offset 0.
    EXPECT_EQ(reads[4], std::pair(qint64(65'536), MiB));
}

// On one thread, alike files are read side by side and compared with the
// one that is hashed. One cut short while it is read drops out alone,
// whether it was the hashed one or a compared one; the rest still group.
TEST(StorageDuplicateScan, AlikeFilesReadSideBySideSurviveOneCutShort)
{
    // Leaves room for several reads after the prefix, so a file can fail in the middle of the
    // comparison.
    const qint64 size = 3 * MiB + 1000;
    const QByteArray content = pattern(60, size);
    // The position of the file to shorten: 0 is the one being hashed, 1 is one compared with it.
    for (const int cut : {0, 1}) {
        // Made anew for each round, because the round leaves one of its files truncated.
        TempHome home;
        testsupport::makeTree(home.path(), {
                                               {u"root/a.bin"_s, 0, std::nullopt, false, {}, content},
                                               {u"root/b.bin"_s, 0, std::nullopt, false, {}, content},
                                               {u"root/c.bin"_s, 0, std::nullopt, false, {}, content},
                                           });
        const QString root = canonicalRoot(home, QStringLiteral("root"));
        std::mutex mutex;
        std::vector<QString> firstChunkReaders;
        std::map<QString, qint64> bytesRead;
        const StorageToolsService service(
            FileWalker(),
            [&](const QString &path) -> std::variant<HashSource, PlatformError> {
                auto opened = HashSource::open(path);
                if (auto *source = std::get_if<HashSource>(&opened)) {
                    // The path is copied into the observer since the parameter ends with the call;
                    // the rest refers to locals of this round.
                    source->setReadObserver([&, path](qint64 offset, qint64 length) {
                        std::lock_guard lock(mutex);
                        bytesRead[path] += length;
                        // Picks out the first whole chunk after the prefix, which happens once per
                        // file. Prefix, tail and later reads differ in offset or length.
                        if (offset != 65'536 || length != MiB) {
                            return;
                        }
                        // The files read their first whole chunk in set order:
                        // the first is the hashed one.
                        firstChunkReaders.push_back(path);
                        // The path was just added, so size minus one is this file's position in
                        // the order of reading.
                        if (int(firstChunkReaders.size()) - 1 == cut) {
                            // The first chunk ends at 1,114,112, so a cut at 2,097,152 leaves it
                            // intact and makes the file run short later. A failed ASSERT here
                            // leaves just the observer, not the test.
                            ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 2 * MiB), 0);
                        }
                    });
                }
                return opened;
            },
            1);
        const auto report = service.scanDuplicates({root}, MiB);
        ASSERT_TRUE(report);
        // All three must have got to the first chunk, including those after the shortened one.
        // This also keeps the index below in range.
        ASSERT_EQ(firstChunkReaders.size(), 3u) << cut;
        // Read from the record, because the test does not assume in which order the scan takes the
        // three names.
        const QString shortened = firstChunkReaders[std::size_t(cut)];
        QStringList expected{root + u"/a.bin"_s, root + u"/b.bin"_s, root + u"/c.bin"_s};
        expected.removeOne(shortened);
        ASSERT_EQ(report->groups.size(), 1) << cut;
        // The key still carries the size and the digest of the uncut content, even when the file
        // that was being hashed is the one that dropped out.
        EXPECT_EQ(report->groups[0].checksum, QString::number(size) + u':' + sha256Hex(content));
        QStringList grouped;
        for (const StorageFileItem &file : report->groups[0].files) {
            grouped.append(file.url);
        }
        grouped.sort();
        EXPECT_EQ(grouped, expected) << cut;
        ASSERT_EQ(report->issues.size(), 1);
        EXPECT_EQ(report->issues[0].message, StorageToolsService::unreadableFilesMessage(1));
        for (const QString &path : expected) {
            // Losing one file must not make the survivors start again: each is read exactly once
            // from beginning to end.
            EXPECT_EQ(bytesRead[path], size) << path.toStdString();
        }
    }
}

// More copies than are compared together form one group all the same, on
// one thread and on several.
TEST(StorageDuplicateScan, ManyCopiesFormOneGroup)
{
    TempHome home;
    // After the prefix, 1,053,040 bytes are left: one whole chunk of 1 MiB and a rest of 4464
    // bytes.
    const QByteArray content = pattern(61, MiB + 70'000);
    for (int i = 0; i < 20; ++i) {
        testsupport::makeEntry(home.path(),
                               {QStringLiteral("root/copy%1.bin").arg(i), 0, std::nullopt, false, {}, content});
    }
    // Has the size of the copies but other content, so it enters the same set and must be sorted
    // out by its prefix.
    testsupport::makeEntry(home.path(), {u"root/other.bin"_s, 0, std::nullopt, false, {}, pattern(62, MiB + 70'000)});
    const QString root = canonicalRoot(home, QStringLiteral("root"));
    for (const int threads : {1, 3}) {
        OpenLog log;
        const auto report = StorageToolsService(FileWalker(), log.opener(), threads).scanDuplicates({root}, MiB);
        ASSERT_TRUE(report);
        // Comparing the copies in batches must not split them into several groups with the same
        // checksum.
        ASSERT_EQ(report->groups.size(), 1) << threads;
        EXPECT_EQ(report->groups[0].files.size(), 20) << threads;
        EXPECT_EQ(report->groups[0].checksum, QString::number(content.size()) + u':' + sha256Hex(content));
        EXPECT_TRUE(report->issues.isEmpty());
        for (int i = 0; i < 20; ++i) {
            // Holds for each copy, so joining the batches costs no second read.
            EXPECT_EQ(log.bytes(root + QStringLiteral("/copy%1.bin").arg(i)), content.size()) << threads;
        }
        // Its first 64 KiB match no other file, so reading stops there.
        EXPECT_EQ(log.bytes(root + u"/other.bin"_s), 65'536);
    }
}

TEST(StorageScanTexts, PluralsAndFixedSentences)
{
    // A count of 1 takes the singular noun and the other counts shown the plural. The full
    // sentences are spelled out here because some scan tests compare against these functions, and
    // would not notice a change in the wording.
    EXPECT_EQ(StorageToolsService::skippedItemsMessage(1),
              u"Skipped 1 protected or unreadable item. Results are partial."_s);
    EXPECT_EQ(StorageToolsService::skippedItemsMessage(12),
              u"Skipped 12 protected or unreadable items. Results are partial."_s);
    EXPECT_EQ(StorageToolsService::unreadableFilesMessage(1), u"Skipped 1 file that could not be read completely."_s);
    EXPECT_EQ(StorageToolsService::unreadableFilesMessage(3),
              u"Skipped 3 files that could not be read completely."_s);
    EXPECT_EQ(StorageToolsService::folderUnreadableMessage(),
              u"This folder could not be read. Check its location and access."_s);
}

} // namespace
