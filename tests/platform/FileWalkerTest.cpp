/*
 * Builds small real file trees, walks them with FileWalker and compares what the visitor and the
 * error handler received with what was put on disk. Most tests go through walkTree, which gathers
 * items, errors and the end state in a WalkLog keyed by path relative to the root; tests that
 * measure or change something mid-walk call the walker directly. Failures come from injected error
 * codes as well as from real changes made during a walk. Deep trees are built and removed through
 * directory descriptors, because their full paths exceed what the system accepts in one call.
 */
#include "platform/FileWalker.h"
#include "platform/PathUtils.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::TempHome;
using testsupport::TreeEntry;

// Items are keyed by path relative to the root, so a test can look one up without knowing in which
// order the folder was read.
struct WalkLog {
    std::map<QString, WalkItem> items;
    std::vector<QString> order;
    std::vector<WalkError> errors;
    WalkEnd end = WalkEnd::completed;

    // Throws std::out_of_range for a path that was not visited, which fails the test, where
    // operator[] would quietly insert an empty item.
    const WalkItem &at(const QString &relative) const { return items.at(relative); }
    bool has(const QString &relative) const { return items.count(relative) > 0; }
};

// Cuts off the standardized root and the slash after it. The root is standardized so that a
// trailing slash does not shift the cut: "/t/alias/" becomes "/t/alias", 8 characters, and
// skipping 9 of "/t/alias/file" leaves "file".
QString relativeTo(const QString &root, const QString &path)
{
    return path.mid(PathUtils::standardized(root).size() + 1);
}

// Runs one walk to its end and returns everything it reported. The optional decide steers the
// walk; left empty, every item proceeds. The handlers capture the local log by reference, which
// holds because the walk finishes before the log is returned.
WalkLog walkTree(const QString &root, const WalkOptions &options = {},
                 const FileWalker &walker = FileWalker(),
                 std::function<WalkAction(const WalkItem &)> decide = {})
{
    WalkLog log;
    log.end = walker.walk(
        root, options,
        [&](const WalkItem &item) {
            const QString relative = relativeTo(root, item.path);
            // Recorded before decide is asked, so an item that answers skipDescendants or stop is
            // still in the log.
            log.items.emplace(relative, item);
            log.order.push_back(relative);
            return decide ? decide(item) : WalkAction::proceed;
        },
        [&](const WalkError &error) { log.errors.push_back(error); });
    return log;
}

// Together with names() this turns a comparison into one of sorted sets: directory order, which
// the file system is free to choose, cannot make a test fail, while a missing or extra path does.
std::set<QString> keys(const WalkLog &log)
{
    std::set<QString> result;
    for (const auto &[key, item] : log.items) {
        result.insert(key);
    }
    return result;
}

std::set<QString> names(std::initializer_list<const char *> values)
{
    std::set<QString> result;
    for (const char *value : values) {
        result.insert(QString::fromUtf8(value));
    }
    return result;
}

// A failed ASSERT in a void helper leaves only the helper, not the calling test. The test then
// goes on and fails later on the missing entry.
void makeFifo(const QString &path)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// Binding is what creates the socket's entry in the file system, and closing the descriptor does
// not remove it, so the walk still finds it.
void makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // Strictly less, so that at least one byte of the zeroed sun_path remains after the copy and
    // ends the path.
    ASSERT_LT(size_t(bytes.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

int countOpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Removes a tree by descriptors: paths of the deep fixtures are too long
// for QDir to remove.
void removeTreeAt(int parentFd, const char *name)
{
    // O_DIRECTORY makes a plain file fail here and O_NOFOLLOW does the same for a link, so both
    // take the unlink branch. A link is thereby removed itself and its target stays untouched.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parentFd, name, 0);
        return;
    }
    // fdopendir takes over the descriptor it is given and closedir closes it. The duplicate keeps
    // fd usable as the parent for the recursive calls below.
    DIR *dir = ::fdopendir(::dup(fd));
    // Names are collected first, so nothing is deleted while the folder is being read. The stream
    // is also closed before recursing, which leaves one descriptor per level: at the bottom of a
    // 60-folder chain that is 60 plus the caller's.
    std::vector<std::string> children;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string child = entry->d_name;
        if (child != "." && child != "..") {
            children.push_back(child);
        }
    }
    ::closedir(dir);
    for (const std::string &child : children) {
        removeTreeAt(fd, child.c_str());
    }
    ::close(fd);
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

TEST(FileWalkerTest, ReportsEveryItemWithItsValuesAndNeverFollowsLinks)
{
    TempHome home;
    const QString root = home.path();
    // The last value of the longer entries is a link target. Following these links would show at
    // once: "sub/up" leads back to the root and "loop" to itself, and "linkToDir" would add a
    // second "b.log" under its own name.
    testsupport::makeTree(root, {
        {QStringLiteral("a.txt"), 10},
        {QStringLiteral("sub/b.log"), 70'000},
        {QStringLiteral("sub/deeper/c"), 0},
        {QStringLiteral("linkToFile"), 0, std::nullopt, false, QStringLiteral("a.txt")},
        {QStringLiteral("linkToDir"), 0, std::nullopt, false, QStringLiteral("sub")},
        {QStringLiteral("dangling"), 0, std::nullopt, false, QStringLiteral("nowhere")},
        {QStringLiteral("loop"), 0, std::nullopt, false, QStringLiteral("loop")},
        {QStringLiteral("sub/up"), 0, std::nullopt, false, QStringLiteral("..")},
    });
    makeFifo(root + QStringLiteral("/fifo"));
    makeSocket(root + QStringLiteral("/socket"));

    const WalkLog log = walkTree(root);
    EXPECT_EQ(log.end, WalkEnd::completed);
    // The dangling link and the self-referring one are no errors either, since reading the link
    // itself does not need a target that exists.
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(keys(log), names({"a.txt", "sub", "sub/b.log", "sub/deeper", "sub/deeper/c", "sub/up",
                                "linkToFile", "linkToDir", "dangling", "loop", "fifo", "socket"}));

    const struct {
        const char *path;
        FileType type;
        int depth;
    } expectations[] = {
        {"a.txt", FileType::regular, 1},         {"sub", FileType::directory, 1},
        {"sub/deeper/c", FileType::regular, 3},  {"linkToFile", FileType::symbolicLink, 1},
        {"linkToDir", FileType::symbolicLink, 1}, {"dangling", FileType::symbolicLink, 1},
        {"loop", FileType::symbolicLink, 1},     {"sub/up", FileType::symbolicLink, 2},
        {"fifo", FileType::other, 1},            {"socket", FileType::other, 1},
    };
    for (const auto &expected : expectations) {
        // Depth counts from the root's own children, which have 1, so "sub/deeper/c" has 3.
        const WalkItem &item = log.at(QString::fromUtf8(expected.path));
        EXPECT_EQ(item.stat.type, expected.type) << expected.path;
        EXPECT_EQ(item.depth, expected.depth) << expected.path;
        EXPECT_EQ(item.displayName(), QFileInfo(item.path).fileName()) << expected.path;
    }
    EXPECT_EQ(log.at(QStringLiteral("a.txt")).stat.size, 10);
    EXPECT_EQ(log.at(QStringLiteral("sub/b.log")).stat.size, 70'000);
    EXPECT_EQ(log.at(QStringLiteral("sub/b.log")).path, root + QStringLiteral("/sub/b.log"));

    struct ::stat values {};
    // lstat and not stat: the comparison needs the device and inode of the link, and stat would
    // give those of "sub".
    ASSERT_EQ(::lstat(QFile::encodeName(root + QStringLiteral("/linkToDir")).constData(), &values), 0);
    const FileStat &link = log.at(QStringLiteral("linkToDir")).stat;
    EXPECT_EQ(link.device, quint64(values.st_dev));
    EXPECT_EQ(link.inode, quint64(values.st_ino));
}

TEST(FileWalkerTest, ModificationTimeKeepsSubSecondPrecision)
{
    TempHome home;
    testsupport::makeTree(home.path(), {{QStringLiteral("dated.log"), 1}});
    // The first entry is the access time and the second the modification time. The nanoseconds
    // differ in every digit, so a value rounded to micro- or milliseconds cannot pass for the
    // exact one.
    const struct timespec times[2] = {{1'600'000'000, 123'456'789}, {1'600'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(home.filePath(QStringLiteral("dated.log"))).constData(),
                          times, AT_SYMLINK_NOFOLLOW),
              0);
    const FileStat stat = walkTree(home.path()).at(QStringLiteral("dated.log")).stat;
    EXPECT_EQ(stat.modifiedSeconds, 1'600'000'000);
    EXPECT_EQ(stat.modifiedNanoseconds, 123'456'789);
    // The conversion to milliseconds drops the rest: 123,456,789 ns count as 123 ms.
    EXPECT_EQ(stat.modifiedAt().toMSecsSinceEpoch(), 1'600'000'000'123LL);
}

TEST(FileWalkerTest, HiddenItemsAndPackageContentsFollowTheOptions)
{
    TempHome home;
    testsupport::makeTree(home.path(), {
        {QStringLiteral(".hidden"), 5},
        {QStringLiteral(".cache/inside.log"), 5},
        {QStringLiteral("Tool.app/Contents/Info.plist"), 5},
        {QStringLiteral("Notes.RTFD/TXT.rtf"), 5},
        {QStringLiteral("plain/.dot"), 5},
        {QStringLiteral("plain/file"), 5},
        {QStringLiteral("fake.app"), 5},
    });

    const WalkLog everything = walkTree(home.path());
    EXPECT_EQ(keys(everything),
              names({".hidden", ".cache", ".cache/inside.log", "Tool.app", "Tool.app/Contents",
                     "Tool.app/Contents/Info.plist", "Notes.RTFD", "Notes.RTFD/TXT.rtf", "plain",
                     "plain/.dot", "plain/file", "fake.app"}));
    // A package needs both a matching suffix, in upper or lower case, and to be a folder.
    // "fake.app" has the suffix but is a plain file, so it is not one.
    EXPECT_TRUE(everything.at(QStringLiteral("Tool.app")).isPackage);
    EXPECT_TRUE(everything.at(QStringLiteral("Notes.RTFD")).isPackage);
    EXPECT_FALSE(everything.at(QStringLiteral("fake.app")).isPackage);
    EXPECT_FALSE(everything.at(QStringLiteral("plain")).isPackage);

    WalkOptions options;
    // A hidden folder disappears with its contents, so ".cache/inside.log" goes although its own
    // name has no dot. A package is still reported and only what lies inside it is left out.
    options.skipHidden = true;
    options.skipPackageDescendants = true;
    const WalkLog filtered = walkTree(home.path(), options);
    EXPECT_EQ(keys(filtered), names({"Tool.app", "Notes.RTFD", "plain", "plain/file", "fake.app"}));
    EXPECT_TRUE(filtered.errors.empty());
}

TEST(FileWalkerTest, OneLevelListingAndVisitorDecisions)
{
    TempHome home;
    testsupport::makeTree(home.path(), {
        {QStringLiteral("top.txt"), 1},
        {QStringLiteral("keep/inner.txt"), 1},
        {QStringLiteral("skip/inner.txt"), 1},
        {QStringLiteral("skip/deeper/x"), 1},
    });

    WalkOptions listing;
    // With a limit of 1 the root's children are reported, folders among them, but none of those
    // folders is entered.
    listing.maxDepth = 1;
    EXPECT_EQ(keys(walkTree(home.path(), listing)), names({"top.txt", "keep", "skip"}));

    // The folder answers for itself: "skip" is logged and everything below it is missing, while
    // its sibling "keep" is still walked.
    const WalkLog skipped = walkTree(home.path(), {}, FileWalker(), [](const WalkItem &item) {
        return item.displayName() == u"skip" ? WalkAction::skipDescendants : WalkAction::proceed;
    });
    EXPECT_EQ(keys(skipped), names({"top.txt", "keep", "keep/inner.txt", "skip"}));

    const WalkLog stopped =
        walkTree(home.path(), {}, FileWalker(), [](const WalkItem &) { return WalkAction::stop; });
    EXPECT_EQ(stopped.end, WalkEnd::stopped);
    // Which item comes first depends on the directory order, so the count is checked and not the
    // name.
    EXPECT_EQ(stopped.items.size(), 1u);
}

TEST(FileWalkerTest, AnUnopenableRootReachesTheErrorHandler)
{
    TempHome home;
    testsupport::makeTree(home.path(), {{QStringLiteral("file"), 1}});
    // The root is not an item, so its failure arrives as an error of depth 0 and the walk still
    // ends as completed. The platform code is a coarse class, fileReadUnknown for ENOTDIR, while
    // the underlying error keeps the exact errno.
    const struct {
        QString root;
        int code;
        int posix;
    } cases[] = {
        {home.filePath(QStringLiteral("missing")), PlatformError::fileReadNoSuchFile, ENOENT},
        {home.filePath(QStringLiteral("file")), PlatformError::fileReadUnknown, ENOTDIR},
    };
    for (const auto &entry : cases) {
        const WalkLog log = walkTree(entry.root);
        EXPECT_EQ(log.end, WalkEnd::completed);
        EXPECT_TRUE(log.items.empty());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].path, entry.root);
        EXPECT_EQ(log.errors[0].depth, 0);
        EXPECT_EQ(log.errors[0].error.code, entry.code);
        // Asserted and not merely expected, because the next line dereferences the pointer.
        ASSERT_NE(log.errors[0].error.underlyingError(), nullptr);
        EXPECT_EQ(log.errors[0].error.underlyingError()->code, entry.posix);
    }
}

TEST(FileWalkerTest, TheRootIsOpenedAsNamedEvenThroughALink)
{
    TempHome home;
    testsupport::makeTree(home.path(), {
        {QStringLiteral("real/file"), 1},
        {QStringLiteral("alias"), 0, std::nullopt, false, QStringLiteral("real")},
    });
    // Only the root is treated this way; links met below it stay links. The reported paths keep
    // the name the caller gave, "alias/file" and not "real/file", and the trailing slash does not
    // end up doubled in them.
    const WalkLog log = walkTree(home.filePath(QStringLiteral("alias/")));
    EXPECT_EQ(keys(log), names({"file"}));
    EXPECT_EQ(log.at(QStringLiteral("file")).path, home.filePath(QStringLiteral("alias/file")));
}

TEST(FileWalkerTest, ErrorsMidWalkAreReportedAndTheWalkGoesOn)
{
    TempHome home;
    const QString root = home.path();
    testsupport::makeTree(root, {
        {QStringLiteral("locked/secret.txt"), 1},
        {QStringLiteral("broken.txt"), 1},
        {QStringLiteral("fine/ok.txt"), 1},
        {QStringLiteral("race/one"), 1},
        {QStringLiteral("race/two"), 1},
    });
    // The hook is asked with the step and the path: a nonzero return is taken as the errno of that
    // step, and 0 lets it go ahead. Unlike permission bits, this also gives the same failure when
    // the tests run as root.
    const FileWalker walker([&](WalkStep step, const QString &path) {
        if (step == WalkStep::openDirectory && path == root + QStringLiteral("/locked")) {
            return EACCES;
        }
        if (step == WalkStep::readItem && path == root + QStringLiteral("/broken.txt")) {
            return EIO;
        }
        return 0;
    });
    // A real error too: whichever race entry comes first deletes the other,
    // whose read then fails.
    QString deleted;
    const WalkLog log = walkTree(root, {}, walker, [&](const WalkItem &item) {
        // The isEmpty check limits the deletion to the first of the two. Either may come first, so
        // the name of the victim is kept for the checks below.
        if (item.depth == 2 && item.path.contains(QStringLiteral("/race/")) && deleted.isEmpty()) {
            deleted = root + (item.displayName() == u"one" ? QStringLiteral("/race/two")
                                                            : QStringLiteral("/race/one"));
            EXPECT_TRUE(QFile::remove(deleted));
        }
        return WalkAction::proceed;
    });

    // Three failures and still completed: the end state tells whether the walk ran through, not
    // whether it could read everything.
    EXPECT_EQ(log.end, WalkEnd::completed);
    // The folder's own entry was read before opening it failed, so it counts as an item and as an
    // error. "broken.txt" failed at the reading step and appears as an error alone.
    EXPECT_TRUE(log.has(QStringLiteral("locked")));
    EXPECT_FALSE(log.has(QStringLiteral("locked/secret.txt")));
    EXPECT_FALSE(log.has(QStringLiteral("broken.txt")));
    EXPECT_TRUE(log.has(QStringLiteral("fine/ok.txt")));
    ASSERT_EQ(log.errors.size(), 3u);
    // Looked up by path because the errors arrive in directory order, which is not fixed.
    std::map<QString, WalkError> byPath;
    for (const WalkError &error : log.errors) {
        byPath.emplace(error.path, error);
    }
    EXPECT_EQ(byPath.at(root + QStringLiteral("/locked")).error.code, PlatformError::fileReadNoPermission);
    EXPECT_EQ(byPath.at(root + QStringLiteral("/locked")).depth, 1);
    EXPECT_EQ(byPath.at(root + QStringLiteral("/broken.txt")).error.code, PlatformError::fileReadUnknown);
    EXPECT_EQ(byPath.at(deleted).error.code, PlatformError::fileReadNoSuchFile);
    EXPECT_EQ(byPath.at(deleted).depth, 2);
    // A folder that cannot be opened is told apart from an item that cannot be read.
    EXPECT_EQ(byPath.at(root + QStringLiteral("/locked")).step, WalkStep::openDirectory);
    EXPECT_EQ(byPath.at(root + QStringLiteral("/broken.txt")).step, WalkStep::readItem);
    EXPECT_EQ(byPath.at(deleted).step, WalkStep::readItem);
}

TEST(FileWalkerTest, NamesThatAreNotUtf8AreReportedAndNeverVisited)
{
    TempHome home;
    testsupport::makeTree(home.path(), {{QStringLiteral("ok.txt"), 1}});
    const QByteArray base = QFile::encodeName(home.path());
    // The bytes ff and fe occur nowhere in valid UTF-8. In the folder's name below, c3 announces a
    // two-byte character, but 28 is a plain "(" and cannot continue it.
    const QByteArray badFile = base + "/\xff\xfe.log";
    const QByteArray badFolder = base + "/bad\xc3\x28";
    // One check covers both calls: if open fails it returns -1, and closing -1 fails as well.
    ASSERT_EQ(::close(::open(badFile.constData(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(::mkdir(badFolder.constData(), 0700), 0);
    ASSERT_EQ(::close(::open(QByteArray(badFolder + "/inner.txt").constData(), O_CREAT | O_WRONLY, 0600)), 0);

    const WalkLog log = walkTree(home.path());
    EXPECT_EQ(keys(log), names({"ok.txt"}));
    // Two and not three: the badly named folder is reported but not entered, so "inner.txt" below
    // it is not mentioned.
    ASSERT_EQ(log.errors.size(), 2u);
    for (const WalkError &error : log.errors) {
        ASSERT_NE(error.error.underlyingError(), nullptr);
        EXPECT_EQ(error.error.underlyingError()->code, EILSEQ);
        EXPECT_EQ(error.depth, 1);
        EXPECT_EQ(error.step, WalkStep::readItem);
    }

    // QDir cannot remove names it cannot decode.
    ::unlink(QByteArray(badFolder + "/inner.txt").constData());
    ::rmdir(badFolder.constData());
    ::unlink(badFile.constData());
}

TEST(FileWalkerTest, CancellationIsCheckedBetweenItems)
{
    TempHome home;
    testsupport::makeTree(home.path(), {
        {QStringLiteral("a/1"), 1}, {QStringLiteral("b/2"), 1}, {QStringLiteral("c/3"), 1},
    });
    std::stop_source source;
    int visits = 0;
    // The first visit requests the stop yet returns proceed, so it is the token that ends the
    // walk. The result is cancelled, which callers can tell from the stopped that a visitor's own
    // answer gives.
    const WalkEnd end = FileWalker().walk(
        home.path(), {},
        [&](const WalkItem &) {
            ++visits;
            source.request_stop();
            return WalkAction::proceed;
        },
        {}, source.get_token());
    EXPECT_EQ(end, WalkEnd::cancelled);
    EXPECT_EQ(visits, 1);
}

// A chain of `levels` folders named `segment`, each holding the files f1
// and f2, with leaf.txt (4 bytes) in the last one.
void makeDeepChain(const QString &root, const QByteArray &segment, int levels)
{
    // Everything below is created relative to the current folder's descriptor, so a single call
    // sees one short name and the chain can grow past PATH_MAX.
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < levels; ++level) {
        for (const char *file : {"f1", "f2"}) {
            ASSERT_EQ(::close(::openat(fd, file, O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0);
        }
        ASSERT_EQ(::mkdirat(fd, segment.constData(), 0700), 0);
        // The next folder is opened before the current one is closed, as its name only means
        // something relative to fd. Afterwards it takes over fd, so building needs one lasting
        // descriptor however deep the chain gets.
        const int next = ::openat(fd, segment.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int leaf = ::openat(fd, "leaf.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_EQ(::write(leaf, "leaf", 4), 4);
    ::close(leaf);
    ::close(fd);
}

// Clears what a deep test left before TempHome goes out of scope. The caller names the top-level
// entries; removeTreeAt handles files and folders alike.
void removeChildren(const QString &root, std::initializer_list<const char *> children)
{
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const char *child : children) {
        removeTreeAt(fd, child);
    }
    ::close(fd);
}

TEST(FileWalkerTest, WalksTreesDeeperThanPathMaxWithFewDescriptors)
{
    TempHome home;
    // Each level adds 121 characters with its slash, so 60 levels make 7,260, well above the usual
    // Linux PATH_MAX of 4,096.
    const QByteArray segment(120, 'd');
    constexpr int levels = 60;
    makeDeepChain(home.path(), segment, levels);

    const int baseline = countOpenDescriptors();
    int mostOpen = 0;
    int folders = 0;
    int files = 0;
    qsizetype longest = 0;
    std::vector<WalkError> errors;
    const WalkEnd end = FileWalker().walk(
        home.path(), {},
        [&](const WalkItem &item) {
            (item.stat.isDirectory() ? folders : files) += 1;
            longest = std::max(longest, item.path.size());
            if (item.displayName() == u"leaf.txt") {
                EXPECT_EQ(item.stat.size, 4);
                // The last folder of the chain has depth 60, and the leaf inside it 61.
                EXPECT_EQ(item.depth, levels + 1);
            }
            mostOpen = std::max(mostOpen, countOpenDescriptors());
            return WalkAction::proceed;
        },
        [&](const WalkError &error) { errors.push_back(error); });

    EXPECT_EQ(end, WalkEnd::completed);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(folders, levels);
    // Two files in the root and in each folder but the last, 60 times 2, and the leaf: 121.
    EXPECT_EQ(files, 2 * levels + 1);
    EXPECT_GT(longest, PATH_MAX);
    EXPECT_LE(mostOpen - baseline, 40);
    removeChildren(home.path(), {segment.constData(), "f1", "f2"});
}

TEST(FileWalkerTest, FoldersMovedAwayDuringADeepWalkAreNotConfusedWithOthers)
{
    TempHome home;
    // Short names on purpose: 60 levels of 21 characters make 1,260, so the renames below can
    // still pass full paths to the system.
    const QByteArray segment(20, 'd');
    constexpr int levels = 60;
    makeDeepChain(home.path(), segment, levels);
    // Levels 8 and 9 of the chain, counting the first folder as 1.
    QByteArray level8 = QFile::encodeName(home.path());
    for (int level = 1; level <= 8; ++level) {
        level8 += '/' + segment;
    }
    const QByteArray level9 = level8 + '/' + segment;

    std::vector<WalkError> errors;
    const WalkEnd end = FileWalker().walk(
        home.path(), {},
        [&](const WalkItem &item) {
            // The leaf lies at the bottom, so at this moment the walk still has to come back up
            // through all the levels. Level 9 is moved first because its path runs through level 8
            // and would no longer resolve once that is renamed.
            if (item.displayName() == u"leaf.txt") {
                // The closed level 8 can no longer be reached through ".." of
                // level 9, nor by its name.
                EXPECT_EQ(::rename(level9.constData(),
                                   QFile::encodeName(home.filePath(QStringLiteral("moved9"))).constData()),
                          0);
                EXPECT_EQ(::rename(level8.constData(), QByteArray(level8 + "-renamed").constData()), 0);
            }
            return WalkAction::proceed;
        },
        [&](const WalkError &error) { errors.push_back(error); });

    EXPECT_EQ(end, WalkEnd::completed);
    // A single error for the one folder that was lost. It carries the path and depth under which
    // the walk had entered it, not the new name.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, QFile::decodeName(level8));
    EXPECT_EQ(errors[0].depth, 8);
    EXPECT_EQ(errors[0].error.code, PlatformError::fileReadNoSuchFile);
    // The chain is now in two pieces: levels 1 to 8 under the old top folder and the rest under
    // "moved9".
    removeChildren(home.path(), {segment.constData(), "moved9", "f1", "f2"});
}

} // namespace

namespace {

TEST(FileWalkerTest, SplitWalksCheckTheRootsIdentityAndTheFoldersAbove)
{
    TempHome home;
    testsupport::makeTree(home.path(), {
        {QStringLiteral("seen/file"), 1},
        {QStringLiteral("other/file"), 1},
    });
    // Device and inode together identify a folder whatever its name. The stat is dereferenced
    // unchecked, so the name must exist; "." gives the home folder itself.
    const auto identity = [&](const char *name) {
        const FileStat stat = *readFileStat(home.filePath(QString::fromUtf8(name))).stat;
        return std::pair{stat.device, stat.inode};
    };
    const auto seen = identity("seen");
    const auto top = identity(".");

    // Describes a walk that continues another one: expectedRoot is the identity the folder had
    // when its parent was listed, and ancestors are the folders above it, which this walk cannot
    // see for itself.
    WalkOptions options;
    options.maxDepth = 1;
    options.expectedRoot = seen;
    options.ancestors = {top};
    EXPECT_EQ(keys(walkTree(home.filePath(QStringLiteral("seen")), options)), names({"file"}));

    // Swapped after it was seen: another folder now has the name.
    ASSERT_TRUE(QDir(home.path()).rename(QStringLiteral("seen"), QStringLiteral("gone")));
    // An inode moves with its folder, so "seen" now has the identity of the former "other" while
    // the options still hold the old one.
    ASSERT_TRUE(QDir(home.path()).rename(QStringLiteral("other"), QStringLiteral("seen")));
    const WalkLog swapped = walkTree(home.filePath(QStringLiteral("seen")), options);
    EXPECT_TRUE(swapped.items.empty());
    ASSERT_EQ(swapped.errors.size(), 1u);
    EXPECT_EQ(swapped.errors[0].depth, 0);
    // Reported as missing, since the folder that was asked for is no longer at this path.
    EXPECT_EQ(swapped.errors[0].error.code, PlatformError::fileReadNoSuchFile);

    // A folder that is one of its own ancestors (what a bind mount loop looks like).
    WalkOptions looping;
    looping.ancestors = {identity("seen")};
    const WalkLog loop = walkTree(home.filePath(QStringLiteral("seen")), looping);
    EXPECT_TRUE(loop.items.empty());
    ASSERT_EQ(loop.errors.size(), 1u);
    ASSERT_NE(loop.errors[0].error.underlyingError(), nullptr);
    EXPECT_EQ(loop.errors[0].error.underlyingError()->code, ELOOP);
    // The same check one level down: home is not in the list and is walked, "gone" is and is
    // therefore listed as an item but not entered.
    looping.ancestors = {identity("gone")};
    const WalkLog below = walkTree(home.path(), looping);
    EXPECT_TRUE(below.has(QStringLiteral("gone")));
    EXPECT_FALSE(below.has(QStringLiteral("gone/file")));
    ASSERT_EQ(below.errors.size(), 1u);
    EXPECT_EQ(below.errors[0].path, home.filePath(QStringLiteral("gone")));
}

// Unmounts on every way out of the test, so no bind mount outlives it.
class BindMount final {
public:
    BindMount(const QString &source, const QString &target)
        : m_target(QFile::encodeName(target)),
          m_mounted(::mount(QFile::encodeName(source).constData(), m_target.constData(), nullptr, MS_BIND,
                            nullptr) == 0)
    {
    }
    ~BindMount()
    {
        // Nothing is unmounted if the mount failed. MNT_DETACH takes the mount out of the tree at
        // once even if something still uses it.
        if (m_mounted) {
            ::umount2(m_target.constData(), MNT_DETACH);
        }
    }
    bool isMounted() const { return m_mounted; }

private:
    // Must be declared before m_mounted: members are initialized in this order, and the mount call
    // in m_mounted's initializer already uses these bytes.
    QByteArray m_target;
    bool m_mounted;
};

TEST(FileWalkerTest, ABindMountOfAFolderBelowItselfIsReportedAsALoop)
{
    TempHome home;
    testsupport::makeTree(home.path(), {{QStringLiteral("a/loop"), 0, std::nullopt, true},
                                        {QStringLiteral("a/file"), 1}});
    // Declared after home and so destroyed before it. In the reverse order the removal of the
    // temporary folder would meet the mount while it is still in place.
    const BindMount mount(home.path(), home.filePath(QStringLiteral("a/loop")));
    if (!mount.isMounted()) {
        GTEST_SKIP() << "bind mounts need mount privileges";
    }
    const WalkLog log = walkTree(home.path());
    EXPECT_EQ(log.end, WalkEnd::completed);
    // A bind mount shows the same device and inode as its source, so "a/loop" turns out to be the
    // root again when it is opened. Its entry is listed, but nothing like "a/loop/a" follows.
    EXPECT_EQ(keys(log), names({"a", "a/file", "a/loop"}));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].path, home.filePath(QStringLiteral("a/loop")));
    ASSERT_NE(log.errors[0].error.underlyingError(), nullptr);
    EXPECT_EQ(log.errors[0].error.underlyingError()->code, ELOOP);
}

} // namespace
