/*
 * Checks the moving of files and folders into a freedesktop.org style Trash, and the later
 * questions of whether a moved item is still there and whether its info file may be removed. A
 * move runs through a fixed order: the path is checked against an allowed root, the caller may
 * refuse the item, an info file reserves a name, a callback hears that reservation, and a rename
 * brings the item in. The reservation is what the later questions are asked with. Tests replace
 * the volume lookup, the rename or the mount table through TrashLocation to produce failures, and
 * use real mounts where the system allows them.
 */
#include "platform/Trash.h"

#include "platform/PathUtils.h"
#include "support/LoopVolume.h"
#include "support/TestSupport.h"
#include "support/TrashFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <array>
#include <thread>
#include <type_traits>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using testsupport::TempHome;
using testsupport::TreeEntry;

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file is
// not mistaken for an empty one in a comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool exists(const QString &path)
{
    // lstat looks at the name itself and does not follow a link, so a link whose target is gone
    // still counts as existing.
    struct ::stat values {};
    return ::lstat(QFile::encodeName(path).constData(), &values) == 0;
}

int modeOf(const QString &path)
{
    struct ::stat values {};
    // The mask keeps the sticky, set-user and set-group bits besides the nine permission bits, so
    // a comparison with 0700 also shows that none of those is set. A failed lookup gives -1, which
    // no real mode equals.
    return ::lstat(QFile::encodeName(path).constData(), &values) == 0 ? int(values.st_mode & 07777) : -1;
}

// The Path= value of an info file.
QByteArray infoPathOf(const QString &infoFile)
{
    for (const QByteArray &line : readAll(infoFile).split('\n')) {
        if (line.startsWith("Path=")) {
            // Skips the five characters of "Path=". The value stays percent-encoded, as it stands
            // in the file.
            return line.mid(5);
        }
    }
    return "<none>";
}

QStringList entries(const QString &folder)
{
    // Hidden and System are needed to see names with a leading dot, such as a volume's Trash
    // folder, and links that lead nowhere. The result is sorted by name so it can be compared with
    // a list. A folder that does not exist also gives an empty list, so an empty result does not
    // show that the folder was made.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Builds a Trash whose volume lookup counts as a test failure. Tests that use it thereby also
// check that the move never asks for another volume's top folder. The rename and the mount table
// keep their defaults.
Trash homeTrash(const QString &dataHome)
{
    TrashLocation location;
    location.dataHome = dataHome;
    location.topDirectory = [](const QString &, quint64) {
        ADD_FAILURE() << "the item should go to the home Trash";
        // A top that does not exist, so a wrong choice creates nothing.
        return QStringLiteral("/nonexistent-orvelo-test-volume");
    };
    return Trash(location);
}

// A folder on another device than /tmp, for a data home that is not on the
// items' volume. Tests that need one are skipped without it.
std::unique_ptr<QTemporaryDir> otherDeviceFolder()
{
    // The device numbers of /dev/shm and of the temporary folder are compared, because on some
    // systems both lie on one file system. The caller must hold the returned pointer for as long
    // as it needs the folder, since QTemporaryDir removes it when destroyed.
    auto folder = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/orvelo-test-XXXXXX"));
    struct ::stat shm {};
    struct ::stat tmp {};
    if (!folder->isValid() || ::stat("/dev/shm", &shm) != 0
        || ::stat(QFile::encodeName(QDir::tempPath()).constData(), &tmp) != 0 || shm.st_dev == tmp.st_dev) {
        return nullptr;
    }
    return folder;
}

// Gives each test a temporary home with the allowed root in "root" and the data home in
// "data/share". Both lie in the same temporary home, so items normally go to the home Trash by a
// plain rename. The fixture only builds these paths and creates neither folder, which lets tests
// check what a move creates by itself and what a refused move leaves uncreated.
class TrashTest : public ::testing::Test {
protected:
    QString root() const { return m_home.filePath(QStringLiteral("root")); }
    QString dataHome() const { return m_home.filePath(QStringLiteral("data/share")); }
    QString item(const char *relative) const { return root() + QLatin1Char('/') + QString::fromUtf8(relative); }
    QString trashFiles() const { return dataHome() + QStringLiteral("/Trash/files"); }
    QString trashInfo() const { return dataHome() + QStringLiteral("/Trash/info"); }

    TempHome m_home;
};

TEST_F(TrashTest, MovesIntoAHomeTrashCreatedWhenTheDataFolderIsMissing)
{
    testsupport::makeTree(root(), {
        {QStringLiteral("a file ü.log"), 0, std::nullopt, false, {}, QByteArray("content")},
        {QStringLiteral("Tool.app/Contents/Info.plist"), 10},
        {QStringLiteral("sub/deeper/x.txt"), 3},
    });
    // The data folder must be missing here, or the mode checks below would look at folders the
    // move did not create.
    ASSERT_FALSE(exists(m_home.filePath(QStringLiteral("data"))));
    const Trash trash = homeTrash(dataHome());
    EXPECT_EQ(trash.homeTrashFilesPath(), trashFiles());

    // The info file stores whole seconds. A move at 10:00:00.7 is recorded as 10:00:00, which is
    // earlier than the clock read just before it, so the lower bound is set back by one second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const TrashResult moved = trash.moveToTrash(root(), item("a file ü.log"));
    ASSERT_TRUE(moved.succeeded()) << moved.message.toStdString();
    EXPECT_EQ(moved.trashedPath, trashFiles() + QStringLiteral("/a file ü.log"));
    EXPECT_EQ(readAll(moved.trashedPath), QByteArray("content"));
    EXPECT_FALSE(exists(item("a file ü.log")));
    for (const char *folder : {"data", "data/share", "data/share/Trash", "data/share/Trash/files",
                               "data/share/Trash/info"}) {
        // The missing parents get the private mode as well, not just the Trash folder and its two
        // subfolders.
        EXPECT_EQ(modeOf(m_home.filePath(QString::fromUtf8(folder))), 0700) << folder;
    }

    const QList<QByteArray> lines = readAll(trashInfo() + QStringLiteral("/a file ü.log.trashinfo")).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QByteArray("[Trash Info]"));
    // The path is encoded byte by byte: a space becomes %20 and "ü", two bytes in UTF-8, becomes
    // %C3%BC. The slashes stay as they are.
    EXPECT_EQ(lines[1], QByteArray("Path=" + QFile::encodeName(root()) + "/a%20file%20%C3%BC.log"));
    ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
    // Drops the 13 characters of "DeletionDate=" to leave the date alone.
    const QString date = QString::fromUtf8(lines[2].mid(13));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")).match(date).hasMatch());
    const QDateTime deleted = QDateTime::fromString(date, Qt::ISODate);
    EXPECT_GE(deleted, before);
    EXPECT_LE(deleted, QDateTime::currentDateTime());

    // Folders and items below sub-folders go the same way.
    for (const char *relative : {"Tool.app", "sub/deeper/x.txt"}) {
        const FileStat original = *readFileStat(item(relative)).stat;
        const TrashResult result = trash.moveToTrash(root(), item(relative));
        ASSERT_TRUE(result.succeeded()) << relative << result.message.toStdString();
        EXPECT_TRUE(PathUtils::isStrictlyInside(result.trashedPath, trashFiles()));
        // The same inode before and after shows that the item was renamed and not copied and
        // deleted.
        EXPECT_EQ(readFileStat(result.trashedPath).stat->inode, original.inode);
        EXPECT_FALSE(exists(item(relative)));
    }
    EXPECT_TRUE(exists(trashFiles() + QStringLiteral("/Tool.app/Contents/Info.plist")));
}

TEST_F(TrashTest, TheInfoFileIsWrittenBeforeTheItemMoves)
{
    testsupport::makeTree(root(), {{QStringLiteral("first.log"), 1}, {QStringLiteral("second.log"), 1}});
    const Trash trash = homeTrash(dataHome());
    // The first move creates the Trash folders. A watch can only be set on a folder that exists,
    // so the move under observation has to be the second one.
    ASSERT_TRUE(trash.moveToTrash(root(), item("first.log")).succeeded());

    // Both folders are watched through one inotify instance, so their events arrive in a single
    // queue and their order across the two folders can be compared. Non-blocking mode makes the
    // read below return at once when nothing was reported, instead of hanging the test.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    const int info = ::inotify_add_watch(watcher, QFile::encodeName(trashInfo()).constData(), IN_CREATE);
    const int files = ::inotify_add_watch(watcher, QFile::encodeName(trashFiles()).constData(), IN_MOVED_TO);
    ASSERT_TRUE(trash.moveToTrash(root(), item("second.log")).succeeded());

    alignas(inotify_event) char buffer[4096];
    const ssize_t size = ::read(watcher, buffer, sizeof buffer);
    ::close(watcher);
    std::vector<std::pair<int, QByteArray>> events;
    for (ssize_t offset = 0; offset < size;) {
        // Each event is a fixed header followed by a name field of event->len bytes, so the next
        // one starts after both. The buffer is aligned for the header because of this cast. If the
        // read failed, size is -1, the loop does not run and the count check below reports it.
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
        events.emplace_back(event->wd, QByteArray(event->name));
        offset += ssize_t(sizeof(inotify_event) + event->len);
    }
    // Exactly two events means that the info file was created directly under its final name, with
    // no other file created beside it, and that the item arrived afterwards.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::pair(info, QByteArray("second.log.trashinfo")));
    EXPECT_EQ(events[1], std::pair(files, QByteArray("second.log")));
}

TEST_F(TrashTest, CollisionsGetNewNamesAndNothingInTheTrashIsOverwritten)
{
    testsupport::makeTree(root(), {
        {QStringLiteral("a/same.log"), 0, std::nullopt, false, {}, QByteArray("a")},
        {QStringLiteral("b/same.log"), 0, std::nullopt, false, {}, QByteArray("b")},
        {QStringLiteral("c/same"), 0, std::nullopt, false, {}, QByteArray("c")},
    });
    // An earlier trashed item, and a stray item without an info file.
    testsupport::makeTree(dataHome() + QStringLiteral("/Trash"), {
        {QStringLiteral("files/same.log"), 0, std::nullopt, false, {}, QByteArray("old")},
        {QStringLiteral("info/same.log.trashinfo"), 0, std::nullopt, false, {}, QByteArray("old info")},
        {QStringLiteral("files/same 2.log"), 0, std::nullopt, false, {}, QByteArray("stray")},
        {QStringLiteral("files/same"), 0, std::nullopt, false, {}, QByteArray("old plain")},
    });
    // The fixture holds both ways a name can be taken. "same.log" has an info file, so creating
    // another one under that name fails before anything is reserved. "same 2.log" and "same" have
    // only an item, so the info file can be created and the clash shows up at the rename.
    const Trash trash = homeTrash(dataHome());
    const struct {
        const char *item;
        const char *trashedName;
        // Each name taken for it, heard just before the rename into it.
        QStringList reserved;
    } cases[] = {{"a/same.log", "same 3.log", {QStringLiteral("same 2.log"), QStringLiteral("same 3.log")}},
                 {"b/same.log", "same 4.log", {QStringLiteral("same 2.log"), QStringLiteral("same 4.log")}},
                 {"c/same", "same 2", {QStringLiteral("same"), QStringLiteral("same 2")}}};
    // For a/same.log the name "same.log" is passed over unheard, "same 2.log" is reserved and lost
    // to the stray item, and "same 3.log" succeeds. For b/same.log, "same 2.log" is tried again
    // because its info file was removed, "same 3.log" now has one, and "same 4.log" is free. For
    // c/same the plain name is reserved first, since only an item stands there.
    for (const auto &entry : cases) {
        QStringList reserved;
        const TrashResult result =
            trash.moveToTrash(root(), item(entry.item), {}, [&](const TrashReservation &reservation) {
                const QString &trashedPath = reservation.trashedPath;
                // The callback runs before the rename, so the item must still be at its original
                // place. This lets a caller record where the item is about to go before it goes
                // there.
                EXPECT_TRUE(exists(item(entry.item)));
                // What will stand under that name: this item, and the info
                // file just written for it.
                const FileStatResult values = readFileStat(item(entry.item));
                ASSERT_TRUE(values.stat.has_value());
                // The reservation carries the device and inode of the item itself. A rename within
                // a file system keeps both, so they can later tell this item from another one
                // under the same name.
                EXPECT_EQ(reservation.device, values.stat->device);
                EXPECT_EQ(reservation.inode, values.stat->inode);
                EXPECT_TRUE(readAll(trashInfo() + QLatin1Char('/') + QFileInfo(trashedPath).fileName()
                                    + QStringLiteral(".trashinfo"))
                                .endsWith(QByteArray("\nDeletionDate=" + reservation.deletionDate.toUtf8() + '\n')));
                EXPECT_TRUE(exists(trashInfo() + QLatin1Char('/') + QFileInfo(trashedPath).fileName()
                                   + QStringLiteral(".trashinfo")));
                reserved.append(QFileInfo(trashedPath).fileName());
                EXPECT_EQ(QFileInfo(trashedPath).path(), trashFiles());
            });
        ASSERT_TRUE(result.succeeded()) << entry.item;
        EXPECT_EQ(reserved, entry.reserved);
        EXPECT_EQ(result.trashedPath, trashFiles() + QLatin1Char('/') + QString::fromUtf8(entry.trashedName));
        // Each file was filled with the letter of its folder, so the first character of its
        // relative path is also its expected content.
        EXPECT_EQ(readAll(result.trashedPath), QByteArray(entry.item).left(1));
        const QByteArray info = readAll(trashInfo() + QLatin1Char('/') + QString::fromUtf8(entry.trashedName)
                                        + QStringLiteral(".trashinfo"));
        EXPECT_TRUE(info.contains(QByteArray("Path=" + QFile::encodeName(item(entry.item)) + '\n'))) << info.constData();
    }
    // What was in the Trash before must be untouched, both the items and the earlier info file.
    EXPECT_EQ(readAll(trashFiles() + QStringLiteral("/same.log")), QByteArray("old"));
    EXPECT_EQ(readAll(trashInfo() + QStringLiteral("/same.log.trashinfo")), QByteArray("old info"));
    EXPECT_EQ(readAll(trashFiles() + QStringLiteral("/same 2.log")), QByteArray("stray"));
    EXPECT_EQ(readAll(trashFiles() + QStringLiteral("/same")), QByteArray("old plain"));
    // The name that lost to the stray item left no info file behind.
    EXPECT_EQ(entries(trashInfo()),
              QStringList({QStringLiteral("same 2.trashinfo"), QStringLiteral("same 3.log.trashinfo"),
                           QStringLiteral("same 4.log.trashinfo"), QStringLiteral("same.log.trashinfo")}));
}

namespace {

using testsupport::trashInfoDate;

// What a move would have reserved for an item a fixture put at `trashed`.
TrashReservation reservationOf(const QString &trashed) { return testsupport::reservationFor(trashed, trashed); }

// Runs `call` with no file descriptor left to open: every open fails with
// EMFILE, as in a process that ran out of them.
template <typename Call>
auto withoutFreeDescriptors(Call call)
{
    struct ::rlimit saved {};
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // open returns the lowest free descriptor number. With that number as the limit, new
    // descriptors must be below it, and all of those are in use. If it is 7, then 0 to 6 are taken
    // and the next open fails.
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(lowest, 0);
    ::close(lowest);
    struct ::rlimit tight = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards without special rights.
    tight.rlim_cur = rlim_t(lowest);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The result is kept until the old limit is back, so the checks made by the caller can open
    // files again. The call therefore has to return a value.
    const auto result = call();
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    return result;
}

} // namespace

TEST_F(TrashTest, PresenceTellsWhetherTheVeryItemAMoveReservedIsInTheTrash)
{
    const QString uid = QString::number(::getuid());
    // Moves into the home Trash, each heard at its reservation.
    QHash<QString, TrashReservation> reserved;
    // All seven items go through real moves, so their reservations hold the true device, inode,
    // date and file system. The names say what will be done to each item afterwards.
    const Trash trash = homeTrash(dataHome());
    for (const char *name : {"moved.log", "odd %41 é.log", "refilled.log", "gone.log", "swapped.log",
                             "noinfo.log", "infofolder.log"}) {
        testsupport::makeTree(root(), {{QString::fromUtf8(name), 1}});
        const TrashResult moved = trash.moveToTrash(root(), item(name), {}, [&](const TrashReservation &reservation) {
            reserved.insert(QString::fromUtf8(name), reservation);
        });
        ASSERT_TRUE(moved.succeeded()) << name;
        ASSERT_EQ(reserved.value(QString::fromUtf8(name)).trashedPath, moved.trashedPath);
        ASSERT_TRUE(reserved.value(QString::fromUtf8(name)).fileSystemId.has_value());
        EXPECT_TRUE(reserved.value(QString::fromUtf8(name)).homeTrash);
    }
    // Hands out a copy of the recorded reservation. An unknown name would give a
    // default-constructed one, as QHash::value does.
    const auto trashed = [&](const char *name) { return reserved.value(QString::fromUtf8(name)); };
    // What happened to them since.
    testsupport::makeTree(root(), {{QStringLiteral("refilled.log"), 3}});
    // From here on the Trash is changed behind the reservations, in the ways a user or another
    // program could change it.
    ASSERT_TRUE(QFile::remove(trashFiles() + QStringLiteral("/gone.log")));
    // Made before the item goes, so that it cannot take the item's freed inode.
    testsupport::makeTree(root(), {{QStringLiteral("other.log"), 1}});
    // Renaming over the trashed item puts a different inode under the same name, with the info
    // file of the first item still beside it.
    ASSERT_EQ(::rename(QFile::encodeName(item("other.log")).constData(),
                       QFile::encodeName(trashFiles() + QStringLiteral("/swapped.log")).constData()),
              0);
    ASSERT_TRUE(QFile::remove(trashInfo() + QStringLiteral("/noinfo.log.trashinfo")));
    ASSERT_TRUE(QFile::remove(trashInfo() + QStringLiteral("/infofolder.log.trashinfo")));
    // A folder now stands where the info file was. It exists and can be opened, but it cannot
    // prove a move.
    ASSERT_TRUE(QDir().mkpath(trashInfo() + QStringLiteral("/infofolder.log.trashinfo")));
    // Takes a true reservation and alters a copy of it. Everything left unaltered still matches
    // the Trash, so the altered fields alone decide the outcome of that case.
    const auto changed = [&](const char *name, const std::function<void(TrashReservation &)> &change) {
        TrashReservation reservation = trashed(name);
        change(reservation);
        return reservation;
    };

    // Volume Trashes as a fixture leaves them: item and info file of a move
    // of <volume>/x.log, named relative to the volume's top folder.
    const auto makeVolumeTrash = [](const QString &trashFolder) {
        // The info file names the item simply as x.log, because a volume's Trash stores paths
        // relative to the volume's top folder. The cases therefore expect the original at
        // <volume>/x.log.
        testsupport::makeTree(trashFolder, {{QStringLiteral("files/x.log"), 1},
                                            {QStringLiteral("info/x.log.trashinfo"), 0, std::nullopt, false, {},
                                             testsupport::trashInfo(QStringLiteral("x.log"))}});
    };
    const QString own = root() + QStringLiteral("/Own");
    makeVolumeTrash(own + QStringLiteral("/.Trash-") + uid);
    const QString shared = root() + QStringLiteral("/Shared");
    makeVolumeTrash(shared + QStringLiteral("/.Trash/") + uid);
    // The sticky bit, the leading 1 in 01777, is the one difference between this shared Trash and
    // the unsticky one below, which has mode 0777 and must not be accepted.
    ASSERT_EQ(::chmod(QFile::encodeName(shared + QStringLiteral("/.Trash")).constData(), 01777), 0);
    const QString unsticky = root() + QStringLiteral("/Unsticky");
    makeVolumeTrash(unsticky + QStringLiteral("/.Trash/") + uid);
    ASSERT_EQ(::chmod(QFile::encodeName(unsticky + QStringLiteral("/.Trash")).constData(), 0777), 0);
    // A Trash a move would refuse to use: reached through a link.
    const QString linked = root() + QStringLiteral("/Linked");
    makeVolumeTrash(root() + QStringLiteral("/Elsewhere"));
    testsupport::makeTree(linked, {{QStringLiteral(".Trash-") + uid, 0, std::nullopt, false,
                                    root() + QStringLiteral("/Elsewhere")}});
    const QString linkedFiles = root() + QStringLiteral("/LinkedFiles");
    // The Trash is first made one level too deep, in "real". Its info folder is then moved up to
    // its proper place and the files folder is replaced by a link, so that the link is the only
    // thing wrong with it.
    makeVolumeTrash(linkedFiles + QStringLiteral("/.Trash-") + uid + QStringLiteral("/real"));
    const QString linkedFilesTrash = linkedFiles + QStringLiteral("/.Trash-") + uid;
    ASSERT_TRUE(QFile::rename(linkedFilesTrash + QStringLiteral("/real/info"), linkedFilesTrash + QStringLiteral("/info")));
    ASSERT_EQ(::symlink("real/files", QFile::encodeName(linkedFilesTrash + QStringLiteral("/files")).constData()), 0);
    const QString otherUser = root() + QStringLiteral("/OtherUser");
    // The folder has the form of a volume Trash, but the number after the dash is not the
    // identifier of the user running the test.
    makeVolumeTrash(otherUser + QStringLiteral("/.Trash-4242424"));
    makeVolumeTrash(root() + QStringLiteral("/Other"));
    // "Trash2" begins with the name of the home Trash. A comparison of path beginnings without a
    // separator would take it for a folder inside.
    makeVolumeTrash(dataHome() + QStringLiteral("/Trash2"));
    // A volume whose Trash was deleted while it is mounted: its top folder
    // is on the item's device.
    const QString emptied = root() + QStringLiteral("/Emptied");
    ASSERT_TRUE(QDir().mkpath(emptied));
    // The device of the empty volume folder. A reservation with this number belongs to what is
    // mounted there now, and one with the number plus one to some other volume.
    const quint64 here = readFileStat(emptied).stat->device;
    const QString volumeItem = QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/x.log");

    // Each row pairs a reservation and an original path with the expected answer. held needs the
    // reserved item in the files folder and the matching info file. absent means that the right
    // place could be looked at and the item is not there, or that the path is no Trash a move
    // would use. unseen means that the place itself cannot be judged now, as with a volume that is
    // not mounted, so a caller must not conclude that the item is gone.
    const struct {
        const char *name;
        TrashReservation reservation;
        QString original;
        TrashPresence presence;
    } cases[] = {
        {"moved", trashed("moved.log"), item("moved.log"), TrashPresence::held},
        {"a name the info file percent-encodes", trashed("odd %41 é.log"), item("odd %41 é.log"), TrashPresence::held},
        {"something at the original again", trashed("refilled.log"), item("refilled.log"), TrashPresence::held},
        {"restored or emptied since", trashed("gone.log"), item("gone.log"), TrashPresence::absent},
        {"another item under the name since", trashed("swapped.log"), item("swapped.log"), TrashPresence::absent},
        {"no info file", trashed("noinfo.log"), item("noinfo.log"), TrashPresence::absent},
        {"an info file that is a folder", trashed("infofolder.log"), item("infofolder.log"), TrashPresence::absent},
        {"moved from elsewhere", trashed("moved.log"), item("elsewhere/moved.log"), TrashPresence::absent},
        {"an info file of another move", changed("moved.log", [](TrashReservation &r) { r.deletionDate = trashInfoDate; }),
         item("moved.log"), TrashPresence::absent},
        {"another inode", changed("moved.log", [](TrashReservation &r) { ++r.inode; }), item("moved.log"),
         TrashPresence::absent},
        {"another device, in a line that does not tell the file system",
         changed("moved.log", [](TrashReservation &r) { ++r.device; r.fileSystemId.reset(); }), item("moved.log"),
         TrashPresence::absent},
        // The same file system mounted again: the info file still proves it.
        {"another device number", changed("moved.log", [](TrashReservation &r) { ++r.device; }), item("moved.log"),
         TrashPresence::held},
        {"another device number and file system, restored or emptied since",
         changed("gone.log", [](TrashReservation &r) { ++r.device; *r.fileSystemId += 1; }), item("gone.log"),
         TrashPresence::unseen},
        {"another file system on the same device",
         changed("gone.log", [](TrashReservation &r) { *r.fileSystemId += 1; }), item("gone.log"),
         TrashPresence::unseen},
        {"a volume's own Trash", reservationOf(own + volumeItem), own + QStringLiteral("/x.log"), TrashPresence::held},
        {"a volume's sticky shared Trash",
         reservationOf(shared + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files/x.log")),
         shared + QStringLiteral("/x.log"), TrashPresence::held},
        {"a shared Trash without its sticky bit",
         reservationOf(unsticky + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files/x.log")),
         unsticky + QStringLiteral("/x.log"), TrashPresence::absent},
        {"a volume Trash that is a link", reservationOf(linked + volumeItem), linked + QStringLiteral("/x.log"),
         TrashPresence::absent},
        {"a files folder that is a link", reservationOf(linkedFiles + volumeItem),
         linkedFiles + QStringLiteral("/x.log"), TrashPresence::absent},
        {"another user's Trash name",
         reservationOf(otherUser + QStringLiteral("/.Trash-4242424/files/x.log")), otherUser + QStringLiteral("/x.log"),
         TrashPresence::absent},
        {"no Trash", reservationOf(root() + QStringLiteral("/Other/files/x.log")), root() + QStringLiteral("/x.log"),
         TrashPresence::absent},
        {"beside the home Trash", reservationOf(dataHome() + QStringLiteral("/Trash2/files/x.log")),
         dataHome() + QStringLiteral("/x.log"), TrashPresence::absent},
        {"a volume that is not mounted", reservationOf(root() + QStringLiteral("/Away") + volumeItem),
         root() + QStringLiteral("/Away/x.log"), TrashPresence::unseen},
        {"a mounted volume whose Trash was deleted", TrashReservation{emptied + volumeItem, here, 1, trashInfoDate},
         emptied + QStringLiteral("/x.log"), TrashPresence::absent},
        {"a volume's folder while another is mounted there", TrashReservation{emptied + volumeItem, here + 1, 1, trashInfoDate},
         emptied + QStringLiteral("/x.log"), TrashPresence::unseen},
        {"not standardized", changed("moved.log", [this](TrashReservation &r) { r.trashedPath = trashFiles() + QStringLiteral("/../files/moved.log"); }),
         item("moved.log"), TrashPresence::absent},
        {"a doubled slash", changed("moved.log", [this](TrashReservation &r) { r.trashedPath = trashFiles() + QStringLiteral("//moved.log"); }),
         item("moved.log"), TrashPresence::absent},
        {"relative", changed("moved.log", [](TrashReservation &r) { r.trashedPath = QStringLiteral("Trash/files/moved.log"); }),
         item("moved.log"), TrashPresence::absent},
        {"the files folder", changed("moved.log", [this](TrashReservation &r) { r.trashedPath = trashFiles(); }), root(),
         TrashPresence::absent},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // One Trash object answers for home and volume Trashes alike. The place is found from the
        // reservation and not from an earlier move by this object.
        EXPECT_EQ(trash.presence(entry.reservation, entry.original), entry.presence);
    }

    // A Trash the system will not read now is out of sight, not empty.
    for (const auto &entry : {cases[0], cases[14]}) {
        // The rows are picked by position: 0 is the item moved into the home Trash and 14 is the
        // volume's own Trash. Both are held when descriptors are available, so the shortage alone
        // turns the answer into unseen. A row added before either of them shifts these numbers.
        SCOPED_TRACE(std::string(entry.name) + ", out of descriptors");
        EXPECT_EQ(withoutFreeDescriptors([&] { return trash.presence(entry.reservation, entry.original); }),
                  TrashPresence::unseen);
    }
    // A folder another user owns is no Trash of ours, whatever its name.
    if (::geteuid() == 0) {
        // Giving a folder to another user needs root, hence the condition. This comes last because
        // it spoils the volume Trash that the cases above expect to be held.
        ASSERT_EQ(::lchown(QFile::encodeName(own + QStringLiteral("/.Trash-") + uid).constData(), 4242, 4242), 0);
        EXPECT_EQ(trash.presence(reservationOf(own + volumeItem), own + QStringLiteral("/x.log")),
                  TrashPresence::absent);
    }
}

namespace {

// The same home by two names: a link above it, as a linked /home or an
// automounter's second path gives. a.log was moved into the home Trash by
// the linked name, b.log by its own.
class HomeTrashSpellingTest : public TrashTest {
protected:
    // Prepares two moves into one physical Trash: a.log with the data home spelled through the
    // link and b.log with its plain spelling. The tests then ask about both reservations under
    // either spelling.
    void SetUp() override
    {
        ASSERT_EQ(::symlink(QFile::encodeName(m_home.path()).constData(), QFile::encodeName(link()).constData()), 0);
        testsupport::makeTree(root(), {{QStringLiteral("a.log"), 1}, {QStringLiteral("b.log"), 1}});
        ASSERT_TRUE(homeTrash(linkedDataHome())
                        .moveToTrash(root(), item("a.log"), {}, [&](const TrashReservation &r) { viaLink = r; })
                        .succeeded());
        ASSERT_TRUE(homeTrash(dataHome())
                        .moveToTrash(root(), item("b.log"), {}, [&](const TrashReservation &r) { direct = r; })
                        .succeeded());
        // Both callbacks must have run, since the tests dereference these values without checking
        // again.
        ASSERT_TRUE(viaLink && direct);
    }
    // The link lies beside the temporary home and not inside it, so it has to be removed
    // separately. Removing it does not touch the folder it leads to, and a test that already
    // deleted it just makes this call return false.
    void TearDown() override { QFile::remove(link()); }

    QString link() const { return m_home.path() + QStringLiteral("-link"); }
    QString linkedDataHome() const { return link() + QStringLiteral("/data/share"); }

    std::optional<TrashReservation> viaLink;
    std::optional<TrashReservation> direct;
};

} // namespace

TEST_F(HomeTrashSpellingTest, TheHomeTrashIsToldByItsResolvedFolderAndIsNeverOutOfSight)
{
    // The reservation keeps the path as it was spelled at the move, with the link in it. Without
    // this the loop below would not compare two different spellings.
    EXPECT_TRUE(viaLink->trashedPath.startsWith(linkedDataHome()));
    // With two spellings of the data home and two reservations, four combinations are asked. In
    // two of them the spelling of the present Trash differs from the one recorded, and the item
    // must still be found.
    for (const QString &spelling : {dataHome(), linkedDataHome()}) {
        SCOPED_TRACE(spelling.toStdString());
        const Trash trash = homeTrash(spelling);
        EXPECT_EQ(trash.presence(*viaLink, item("a.log")), TrashPresence::held);
        EXPECT_EQ(trash.presence(*direct, item("b.log")), TrashPresence::held);
    }

    // Its files folder gone, or the whole Trash: it was emptied.
    ASSERT_TRUE(QDir(trashFiles()).removeRecursively());
    // For the home Trash a missing folder means absent, where a volume that is not mounted gives
    // unseen. The three steps remove ever more of it: the files folder, the whole Trash and
    // finally the data folder above.
    EXPECT_EQ(homeTrash(dataHome()).presence(*direct, item("b.log")), TrashPresence::absent);
    ASSERT_TRUE(QDir(dataHome() + QStringLiteral("/Trash")).removeRecursively());
    EXPECT_EQ(homeTrash(dataHome()).presence(*direct, item("b.log")), TrashPresence::absent);
    ASSERT_TRUE(QDir(m_home.filePath(QStringLiteral("data"))).removeRecursively());
    EXPECT_EQ(homeTrash(dataHome()).presence(*direct, item("b.log")), TrashPresence::absent);
}

TEST_F(HomeTrashSpellingTest, TheHomeTrashIsOpenedByItsCurrentNameNotTheJournalsSpelling)
{
    // The link is gone at the next start.
    ASSERT_TRUE(QFile::remove(link()));
    // The path recorded for a.log runs through the deleted link and can no longer be opened. The
    // item is found all the same, through the data home as it is named now.
    EXPECT_EQ(homeTrash(dataHome()).presence(*viaLink, item("a.log")), TrashPresence::held);

    // And the data home's folder renamed since.
    const QString renamed = m_home.filePath(QStringLiteral("renamed"));
    ASSERT_TRUE(QDir().rename(m_home.filePath(QStringLiteral("data")), renamed));
    const Trash trash = homeTrash(renamed + QStringLiteral("/share"));
    // After the rename neither recorded path exists any more, yet both items lie in the home Trash
    // under its new name. Matching the stored path as text, or opening it, would wrongly lose
    // them.
    EXPECT_EQ(trash.presence(*viaLink, item("a.log")), TrashPresence::held);
    EXPECT_EQ(trash.presence(*direct, item("b.log")), TrashPresence::held);
}

TEST_F(TrashTest, AVolumeMountedAgainUnderAnotherDeviceNumberStillHoldsItsItem)
{
    const QString mountPoint = m_home.filePath(QStringLiteral("volume"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    testsupport::LoopVolume own(m_home.filePath(QStringLiteral("own.img")));
    // mount returns a reason when it could not be done and nothing on success. Without the right
    // to mount, the test is skipped with that reason.
    if (const std::optional<QString> refused = own.mount(mountPoint)) {
        GTEST_SKIP() << refused->toStdString();
    }
    const QString original = mountPoint + QStringLiteral("/x.log");
    testsupport::makeTree(mountPoint, {{QStringLiteral("x.log"), 1}});
    // Only the data home is set, so the volume's top folder is looked up on the real system. The
    // item is on a mounted image of its own and must therefore go to the Trash at the mount point.
    TrashLocation location;
    location.dataHome = dataHome();
    const Trash trash(location);
    std::optional<TrashReservation> reserved;
    const TrashResult moved =
        trash.moveToTrash(mountPoint, original, {}, [&](const TrashReservation &r) { reserved = r; });
    ASSERT_TRUE(moved.succeeded()) << moved.message.toStdString();
    const QString trashFolder = mountPoint + QStringLiteral("/.Trash-") + QString::number(::getuid());
    ASSERT_EQ(moved.trashedPath, trashFolder + QStringLiteral("/files/x.log"));
    // The file system identifier has to be present, because it is what recognizes the volume once
    // its device number has changed.
    ASSERT_TRUE(reserved && reserved->fileSystemId);
    EXPECT_FALSE(reserved->homeTrash);
    const QString infoFile = trashFolder + QStringLiteral("/info/x.log.trashinfo");
    // Keeps the exact bytes of the info file, so that the second drive can be given an identical
    // one.
    const QByteArray info = readAll(infoFile);
    own.unmount();

    // Another drive in its place, with a Trash of its own holding the same
    // info file and no item: it tells nothing of the move, and its info
    // file is not ours to remove.
    testsupport::LoopVolume other(m_home.filePath(QStringLiteral("other.img")));
    if (const std::optional<QString> refused = other.mount(mountPoint)) {
        GTEST_SKIP() << refused->toStdString();
    }
    testsupport::makeTree(trashFolder, {{QStringLiteral("info/x.log.trashinfo"), 0, std::nullopt, false, {}, info},
                                        {QStringLiteral("files"), 0, std::nullopt, true}});
    // The path and the info file both match, but the file system mounted here is a different one.
    // The answer is unseen and not absent, since the item may still be on the drive that was taken
    // out.
    EXPECT_EQ(trash.presence(*reserved, original), TrashPresence::unseen);
    EXPECT_FALSE(trash.removeUnusedInfo(*reserved, original));
    EXPECT_TRUE(exists(infoFile));
    other.unmount();

    // The item's own drive back, under another device number.
    ASSERT_EQ(own.mount(mountPoint), std::nullopt);
    // Makes sure that the case really arises: the drive must have come back under a new device
    // number. If the item could not be read, the default FileStat takes its place, so that no
    // empty optional is dereferenced.
    ASSERT_NE(readFileStat(moved.trashedPath).stat.value_or(FileStat{}).device, reserved->device);
    EXPECT_EQ(trash.presence(*reserved, original), TrashPresence::held);
    // There an item gone is gone.
    ASSERT_TRUE(QFile::remove(moved.trashedPath));
    // With the right file system mounted, a missing item is a definite absent. The info file left
    // behind is now known to belong to this move and to serve nothing, so its removal is allowed.
    EXPECT_EQ(trash.presence(*reserved, original), TrashPresence::absent);
    EXPECT_TRUE(trash.removeUnusedInfo(*reserved, original));
    EXPECT_FALSE(exists(infoFile));
}

namespace {

// Runs `call` on a thread of its own without the capabilities that read
// past a file's permissions, as any user but root runs; none when they
// cannot be dropped.
template <typename Call>
std::optional<std::invoke_result_t<Call>> withoutReadingPastPermissions(Call call)
{
    std::optional<std::invoke_result_t<Call>> result;
    // The thread is joined before the function returns, so the captured references stay valid and
    // the result is complete when it is read. It stays empty when either system call fails, which
    // the caller takes as a reason to skip.
    std::thread([&] {
        // Capabilities belong to the thread: the rest of the process keeps them.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of the interface splits the capabilities over two 32-bit words, hence an array
        // and not a single structure.
        std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> data{};
        if (::syscall(SYS_capget, &header, data.data()) != 0) {
            return;
        }
        for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            // The word is the capability number divided by 32 and the bit is the remainder.
            // CAP_DAC_OVERRIDE is 1 and CAP_DAC_READ_SEARCH is 2, so bits 1 and 2 of the first
            // word are cleared. Only the effective set changes, which is the one the kernel checks
            // on file access.
            data.at(capability / 32).effective &= ~(1U << (capability % 32));
        }
        if (::syscall(SYS_capset, &header, data.data()) != 0) {
            return;
        }
        result = call();
    }).join();
    return result;
}

} // namespace

TEST_F(TrashTest, AnInfoFileTheSystemWillNotReadTellsNothingYet)
{
    testsupport::makeTree(root(), {{QStringLiteral("a.log"), 1}});
    const Trash trash = homeTrash(dataHome());
    std::optional<TrashReservation> reserved;
    ASSERT_TRUE(
        trash.moveToTrash(root(), item("a.log"), {}, [&](const TrashReservation &r) { reserved = r; }).succeeded());
    ASSERT_TRUE(reserved);
    const QString infoFile = trashInfo() + QStringLiteral("/a.log.trashinfo");
    // Mode 0 takes all permissions from the info file, while the folders around it stay open. The
    // file can be seen to exist but not read.
    ASSERT_EQ(::chmod(QFile::encodeName(infoFile).constData(), 0), 0);
    const auto unreadable = withoutReadingPastPermissions([&] {
        return trash.presence(*reserved, item("a.log"));
    });
    if (!unreadable) {
        GTEST_SKIP() << "the capabilities that read past permissions cannot be dropped here";
    }
    // The item is in place, but the proof beside it cannot be read. Answering absent here would
    // claim more than is known.
    EXPECT_EQ(*unreadable, TrashPresence::unseen);
    // Once it can be read, it proves the move.
    EXPECT_EQ(trash.presence(*reserved, item("a.log")), TrashPresence::held);
}

TEST_F(TrashTest, OnlyTheInfoFileOfAMoveEndedBeforeItsRenameIsRemoved)
{
    // Each name has an info file in the home Trash naming `named` at `date`;
    // the removal is asked for with `original` and the fixture's date.
    const struct {
        // The columns trashed and named can differ: the first is the name in the Trash, the second
        // the original that the info file names. removed is the expected answer, and the info file
        // must be gone exactly when it is true.
        const char *name;
        const char *trashed;
        const char *named;
        QString date;
        const char *original;
        bool itemInTrash;
        bool originalInPlace;
        bool removed;
    } cases[] = {
        {"left by a move that never renamed", "left.log", "left.log", trashInfoDate, "left.log", false, true, true},
        {"its original gone since", "gone.log", "gone.log", trashInfoDate, "gone.log", false, false, true},
        {"naming another item", "other.log", "elsewhere/other.log", trashInfoDate, "other.log", false, true, false},
        // Another program took the freed name at that moment.
        {"of another move", "reused.log", "reused.log", QStringLiteral("2024-01-01T00:00:01"), "reused.log", false,
         false, false},
        {"with an item under its name", "held.log", "held.log", trashInfoDate, "held.log", true, false, false},
    };
    // The stated return type makes this hand back a finished QString, whatever type the chain of +
    // operators yields.
    const auto infoFile = [this](const char *trashed) -> QString {
        return trashInfo() + QLatin1Char('/') + QString::fromUtf8(trashed) + QStringLiteral(".trashinfo");
    };
    for (const auto &entry : cases) {
        QByteArray info = testsupport::trashInfo(item(entry.named));
        // The helper writes the fixture's fixed date, which is exchanged here for the date of the
        // row. For most rows the two are equal and nothing changes. The "of another move" row ends
        // up one second later, and that alone must protect its info file.
        info.replace(trashInfoDate.toUtf8(), entry.date.toUtf8());
        testsupport::makeTree(trashInfo(), {{QFileInfo(infoFile(entry.trashed)).fileName(), 0, std::nullopt, false, {},
                                             info}});
        if (entry.itemInTrash) {
            testsupport::makeTree(trashFiles(), {{QString::fromUtf8(entry.trashed), 1}});
        }
        if (entry.originalInPlace) {
            testsupport::makeTree(root(), {{QString::fromUtf8(entry.original), 1}});
        }
    }
    const Trash trash = homeTrash(dataHome());
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString trashed = trashFiles() + QLatin1Char('/') + QString::fromUtf8(entry.trashed);
        // The 1 given for device and inode is not read from a file. Here the decision rests on the
        // info file naming this original at this date, and on no item standing under the name.
        // Whether the original still exists makes no difference, as the first two rows show.
        EXPECT_EQ(trash.removeUnusedInfo(TrashReservation{trashed, 1, 1, trashInfoDate}, item(entry.original)),
                  entry.removed);
        EXPECT_EQ(exists(infoFile(entry.trashed)), !entry.removed);
    }
    // Nothing outside a Trash, or in one a move would refuse, is ever taken
    // for an info file.
    const QString uid = QString::number(::getuid());
    // Two places that look right by their content but are no usable Trash. "Other" does not have
    // the name of a Trash, and the folder with the right name is a link to "Real". Both hold an
    // info file naming x.log, so accepting either place would delete a file that does not belong
    // to a move.
    testsupport::makeTree(root(), {{QStringLiteral("Other/info/x.log.trashinfo"), 0, std::nullopt, false, {},
                                    testsupport::trashInfo(item("x.log"))},
                                   {QStringLiteral("Real/info/x.log.trashinfo"), 0, std::nullopt, false, {},
                                    testsupport::trashInfo(QStringLiteral("x.log"))},
                                   {QStringLiteral("Real/files"), 0, std::nullopt, true},
                                   {QStringLiteral(".Trash-") + uid, 0, std::nullopt, false, root() + QStringLiteral("/Real")}});
    EXPECT_FALSE(trash.removeUnusedInfo(TrashReservation{root() + QStringLiteral("/Other/files/x.log"), 1, 1, trashInfoDate},
                                        item("x.log")));
    EXPECT_FALSE(trash.removeUnusedInfo(
        TrashReservation{root() + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/x.log"), 1, 1, trashInfoDate},
        item("x.log")));
    EXPECT_TRUE(exists(root() + QStringLiteral("/Other/info/x.log.trashinfo")));
    EXPECT_TRUE(exists(root() + QStringLiteral("/Real/info/x.log.trashinfo")));
}

TEST_F(TrashTest, ANameTakenAThousandTimesStillFindsAFreeOne)
{
    testsupport::makeTree(root(), {{QStringLiteral("same.log"), 0, std::nullopt, false, {}, QByteArray("new")}});
    // "same.log" to "same 1000.log" are all taken: by turns an info file
    // and an item without one.
    testsupport::makeTree(dataHome() + QStringLiteral("/Trash"), {{QStringLiteral("files"), 0, std::nullopt, true},
                                                                  {QStringLiteral("info"), 0, std::nullopt, true}});
    for (int number = 1; number <= 1000; ++number) {
        const QString name = number == 1 ? QStringLiteral("same.log") : QStringLiteral("same %1.log").arg(number);
        // Odd numbers become info files and even numbers items, so both kinds of clash occur 500
        // times. The QString around each branch gives both sides of the conditional the same type.
        const QString path = number % 2 != 0 ? QString(trashInfo() + QLatin1Char('/') + name + QStringLiteral(".trashinfo"))
                                             : QString(trashFiles() + QLatin1Char('/') + name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    const TrashResult result = homeTrash(dataHome()).moveToTrash(root(), item("same.log"));
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    const QString trashed = PathUtils::lastComponent(result.trashedPath);
    // The search must not give up after the numbered names. The accepted name has a suffix of
    // hexadecimal digits between the stem and the extension, and the pattern would also match a
    // plain number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^same [0-9a-f]+\\.log$")).match(trashed).hasMatch())
        << trashed.toStdString();
    EXPECT_EQ(readAll(result.trashedPath), QByteArray("new"));
    EXPECT_EQ(infoPathOf(trashInfo() + QLatin1Char('/') + trashed + QStringLiteral(".trashinfo")),
              QFile::encodeName(item("same.log")));
    EXPECT_FALSE(exists(item("same.log")));
    // Only the new item's info file was added; the names lost to strays left none.
    EXPECT_EQ(entries(trashInfo()).size(), 501);
    // There were 500 items without an info file before, and the moved one makes 501. The count of
    // info files rises in the same way, which shows that the 500 attempts lost to items left
    // nothing behind.
    EXPECT_EQ(entries(trashFiles()).size(), 501);
}

TEST_F(TrashTest, LongNamesAreShortenedToFitTheInfoFile)
{
    const QString name = QString(QStringLiteral("é")).repeated(120) + QStringLiteral("xxxxxx.log");
    // "é" takes two bytes, so the name has 120 * 2 + 10 = 250 bytes. That is a valid file name,
    // but with the 10 bytes of ".trashinfo" it would reach 260, above the limit of 255 bytes for
    // one name.
    ASSERT_EQ(name.toUtf8().size(), 250);
    testsupport::makeTree(root(), {{name, 1}});
    const TrashResult result = homeTrash(dataHome()).moveToTrash(root(), root() + QLatin1Char('/') + name);
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    const QString trashed = PathUtils::lastComponent(result.trashedPath);
    // The stem is shortened and the extension kept, so the trashed item still shows its type.
    EXPECT_TRUE(trashed.endsWith(QStringLiteral(".log")));
    // The limit counts bytes and not characters. At least five bytes have to go here, and as the
    // stem mostly consists of two-byte characters, a count of characters would give a wrong
    // length.
    EXPECT_LE(QByteArray(trashed.toUtf8() + ".trashinfo").size(), 255);
    EXPECT_TRUE(exists(trashInfo() + QLatin1Char('/') + trashed + QStringLiteral(".trashinfo")));
}

TEST_F(TrashTest, PathsOutsideTheAllowedRootAreRefused)
{
    testsupport::makeTree(m_home.path(), {
        {QStringLiteral("root/inside/a.log"), 1},
        {QStringLiteral("outside/a.log"), 1},
        {QStringLiteral("rootX/a.log"), 1},
    });
    const Trash trash = homeTrash(dataHome());
    // The first path begins with the root as text but leaves it through "..". The root itself is
    // refused with and without a trailing slash, since only items inside it may go. "rootX" shares
    // the beginning of the name without being inside, and the last path is relative.
    const QString cases[] = {
        item("inside/../../outside/a.log"),
        root(),
        root() + QStringLiteral("/"),
        m_home.filePath(QStringLiteral("rootX/a.log")),
        QStringLiteral("root/inside/a.log"),
    };
    for (const QString &path : cases) {
        const TrashResult result = trash.moveToTrash(root(), path);
        EXPECT_EQ(result.failure, TrashFailure::outsideAllowedRoot) << path.toStdString();
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_TRUE(result.trashedPath.isEmpty());
    }
    // A relative root is refused as well, although the item would lie inside it by name.
    EXPECT_EQ(trash.moveToTrash(QStringLiteral("relative"), QStringLiteral("relative/a")).failure,
              TrashFailure::outsideAllowedRoot);
    EXPECT_TRUE(exists(m_home.filePath(QStringLiteral("outside/a.log"))));
    EXPECT_TRUE(exists(m_home.filePath(QStringLiteral("rootX/a.log"))));
    // No data home was created, so the refusal came before any Trash folder was set up.
    EXPECT_FALSE(exists(dataHome()));
}

TEST_F(TrashTest, LinksSwappedInAfterTheScanAreRefused)
{
    testsupport::makeTree(m_home.path(), {
        {QStringLiteral("root/sub/deeper/file.log"), 1},
        {QStringLiteral("root/target.log"), 1},
        {QStringLiteral("root/link.log"), 0, std::nullopt, false, QStringLiteral("target.log")},
        {QStringLiteral("elsewhere/deeper/file.log"), 1},
    });
    // After the scan, the folder "sub" becomes a link to another place that
    // holds the same names.
    ASSERT_TRUE(QDir(root()).rename(QStringLiteral("sub"), QStringLiteral("sub-old")));
    // The link target is relative to the root folder, so "sub" now leads to "elsewhere", which
    // holds the same deeper/file.log. A move that followed the path by name would find a file
    // there and take the wrong one.
    ASSERT_EQ(::symlink("../elsewhere", QFile::encodeName(item("sub")).constData()), 0);

    const Trash trash = homeTrash(dataHome());
    // The first two have the link in the middle of the path, and the last one is a link itself.
    // All three are refused, so neither the link nor the file behind it moves.
    for (const char *relative : {"sub/deeper/file.log", "sub/deeper", "link.log"}) {
        const TrashResult result = trash.moveToTrash(root(), item(relative));
        EXPECT_EQ(result.failure, TrashFailure::symbolicLink) << relative;
        EXPECT_FALSE(result.message.isEmpty());
    }
    EXPECT_TRUE(exists(m_home.filePath(QStringLiteral("elsewhere/deeper/file.log"))));
    EXPECT_TRUE(exists(item("link.log")));
    EXPECT_TRUE(exists(item("target.log")));
    EXPECT_TRUE(entries(trashFiles()).isEmpty());
}

TEST_F(TrashTest, ARootThatIsALinkIsRefusedButFoldersAboveItMayBeLinks)
{
    testsupport::makeTree(m_home.path(), {
        {QStringLiteral("real/root/item.log"), 0, std::nullopt, false, {}, QByteArray("inside")},
        {QStringLiteral("other/item.log"), 0, std::nullopt, false, {}, QByteArray("outside")},
        // The root swapped for a link to another folder.
        {QStringLiteral("swapped"), 0, std::nullopt, false, m_home.filePath(QStringLiteral("other"))},
        // A link above the root, as a home reached through one.
        {QStringLiteral("via"), 0, std::nullopt, false, m_home.filePath(QStringLiteral("real"))},
    });
    const Trash trash = homeTrash(dataHome());
    // The root's own name is a link here, so the item below it lies in a folder nobody allowed.
    // The content of other/item.log is checked afterwards to show that it was left alone.
    const TrashResult refused = trash.moveToTrash(m_home.filePath(QStringLiteral("swapped")),
                                                  m_home.filePath(QStringLiteral("swapped/item.log")));
    EXPECT_EQ(refused.failure, TrashFailure::symbolicLink);
    EXPECT_TRUE(refused.trashedPath.isEmpty());
    EXPECT_EQ(readAll(m_home.filePath(QStringLiteral("other/item.log"))), QByteArray("outside"));
    EXPECT_TRUE(entries(trashFiles()).isEmpty());

    // Here the link stands above the root, and "root" itself is a real folder. This has to work,
    // or nobody whose home is reached through a link could use the Trash.
    const TrashResult moved = trash.moveToTrash(m_home.filePath(QStringLiteral("via/root")),
                                                m_home.filePath(QStringLiteral("via/root/item.log")));
    ASSERT_TRUE(moved.succeeded()) << moved.message.toStdString();
    EXPECT_EQ(readAll(moved.trashedPath), QByteArray("inside"));
}

TEST_F(TrashTest, MissingItemsCarryTheSystemError)
{
    testsupport::makeTree(root(), {{QStringLiteral("file"), 1}});
    const Trash trash = homeTrash(dataHome());
    // Three ways to be missing: the item itself, a folder above it, and a path that treats a
    // regular file as a folder. The last one fails with a different system error, yet the caller
    // gets the same kind of failure.
    for (const char *relative : {"gone.log", "gone/deeper.log", "file/below"}) {
        const TrashResult result = trash.moveToTrash(root(), item(relative));
        EXPECT_EQ(result.failure, TrashFailure::missing) << relative;
        ASSERT_TRUE(result.error.has_value()) << relative;
        EXPECT_EQ(result.message, result.error->description);
    }
    const TrashResult gone = trash.moveToTrash(root(), item("gone.log"));
    EXPECT_EQ(gone.error->code, PlatformError::fileReadNoSuchFile);
    // A root that does not exist also counts as missing. It is an absolute path with the item
    // inside it, so it is not a case of outsideAllowedRoot.
    EXPECT_EQ(trash.moveToTrash(m_home.filePath(QStringLiteral("no-root")),
                                m_home.filePath(QStringLiteral("no-root/a"))).failure,
              TrashFailure::missing);
}

TEST_F(TrashTest, TheCallersCheckSeesTheItemAndMayRefuseIt)
{
    testsupport::makeTree(root(), {{QStringLiteral("big.iso"), 1234}});
    std::optional<TrashCandidate> seen;
    // There is no folder "sub" in the root. The path is tidied as text before any file is looked
    // up, so "sub/.." cancels out, and the candidate carries the tidy path, as checked below.
    const TrashResult result = homeTrash(dataHome()).moveToTrash(
        root(), item("sub/../big.iso"), [&](const TrashCandidate &candidate) -> std::optional<QString> {
            seen = candidate;
            return QStringLiteral("The file changed after the scan. Scan again before moving it.");
        });
    EXPECT_EQ(result.failure, TrashFailure::refused);
    // The caller's text is passed on unchanged as the message of the result.
    EXPECT_EQ(result.message, QStringLiteral("The file changed after the scan. Scan again before moving it."));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->path, item("big.iso"));
    EXPECT_EQ(seen->stat.type, FileType::regular);
    EXPECT_EQ(seen->stat.size, 1234);
    EXPECT_EQ(seen->stat.inode, readFileStat(item("big.iso")).stat->inode);
    EXPECT_TRUE(exists(item("big.iso")));
    // The refusal came before a name was reserved, so no info file was written.
    EXPECT_TRUE(entries(trashInfo()).isEmpty());
}

TEST_F(TrashTest, AnItemThatChangesBetweenCheckAndMoveIsPutBack)
{
    testsupport::makeTree(root(), {
        {QStringLiteral("grows.log"), 0, std::nullopt, false, {}, QByteArray("12345")},
        {QStringLiteral("swapped.log"), 0, std::nullopt, false, {}, QByteArray("old")},
        {QStringLiteral("replacement"), 0, std::nullopt, false, {}, QByteArray("new")},
    });
    const Trash trash = homeTrash(dataHome());
    // Each row changes the item from within the caller's check, after its values were read and
    // before it is moved. That is the window in which another program could step in.
    const struct {
        const char *item;
        std::function<void()> change;
        QByteArray content;
    } cases[] = {
        {"grows.log", [&] {
             QFile file(item("grows.log"));
             ASSERT_TRUE(file.open(QIODevice::Append));
             // Appending keeps the inode and changes the size from 5 to 8 bytes. The other row
             // does the reverse: "old" and "new" are both three bytes long, but the rename brings
             // in another inode. A check of the size or the inode alone would miss one of them.
             file.write("678");
         }, QByteArray("12345678")},
        {"swapped.log", [&] { ASSERT_EQ(::rename(QFile::encodeName(item("replacement")).constData(),
                                                 QFile::encodeName(item("swapped.log")).constData()), 0); },
         QByteArray("new")},
    };
    for (const auto &entry : cases) {
        const TrashResult result = trash.moveToTrash(root(), item(entry.item), [&](const TrashCandidate &) {
            entry.change();
            // An empty optional means that the check has no objection, so the move goes ahead with
            // the item already changed.
            return std::optional<QString>();
        });
        EXPECT_EQ(result.failure, TrashFailure::changed) << entry.item;
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_TRUE(result.trashedPath.isEmpty());
        // Putting back restores the place and not the earlier content. The item found at the
        // original path is the changed one.
        EXPECT_EQ(readAll(item(entry.item)), entry.content) << entry.item;
    }
    EXPECT_TRUE(entries(trashFiles()).isEmpty());
    EXPECT_TRUE(entries(trashInfo()).isEmpty());
}

TEST_F(TrashTest, AMoveThatFailsAfterTheInfoFileWasMadeLeavesNoInfoFile)
{
    // Does the real rename relative to the two open folders and returns 0 or the error number,
    // which is what a TrashRename has to return.
    const auto realRename = [](int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to) {
        return ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
    };
    const struct {
        const char *name;
        // The function that stands in for the rename. Returning an error number without moving
        // anything imitates a refusal by the system. With EEXIST for each name the search for a
        // free one must come to an end and not go on forever.
        TrashRename rename;
        TrashFailure failure;
        // Whether the item is still in its place afterwards.
        bool stays;
    } cases[] = {
        {"refused", [](int, const QByteArray &, int, const QByteArray &) { return EACCES; },
         TrashFailure::moveFailed, true},
        {"input/output error", [](int, const QByteArray &, int, const QByteArray &) { return EIO; },
         TrashFailure::moveFailed, true},
        {"gone at the move", [](int, const QByteArray &, int, const QByteArray &) { return ENOENT; },
         TrashFailure::missing, true},
        {"every name taken", [](int, const QByteArray &, int, const QByteArray &) { return EEXIST; },
         TrashFailure::moveFailed, true},
        {"gone from the Trash right after the move",
         [realRename](int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to) {
             // Moves the item for real and deletes it from the Trash at once. The rename reports
             // success, so only a look at the item after the move can notice that it is gone, and
             // the result is then changed.
             const int error = realRename(fromFolder, from, toFolder, to);
             EXPECT_EQ(::unlinkat(toFolder, to.constData(), 0), 0);
             return error;
         },
         TrashFailure::changed, false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // The item is written again for each row, since the last row really deletes it.
        testsupport::makeTree(root(), {{QStringLiteral("item.log"), 3}});
        TrashLocation location;
        location.dataHome = dataHome();
        location.rename = entry.rename;
        const TrashResult result = Trash(location).moveToTrash(root(), item("item.log"));
        EXPECT_EQ(result.failure, entry.failure);
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_TRUE(result.trashedPath.isEmpty());
        EXPECT_EQ(exists(item("item.log")), entry.stays);
        // Whatever the reason for the failure, an info file without an item would show up as a
        // broken entry in the Trash, so none may remain.
        EXPECT_EQ(entries(trashInfo()), QStringList());
        EXPECT_EQ(entries(trashFiles()), QStringList());
    }
}

TEST_F(TrashTest, AChangedItemThatCannotBePutBackStaysInTheTrashWithItsInfo)
{
    testsupport::makeTree(root(), {{QStringLiteral("a.log"), 0, std::nullopt, false, {}, QByteArray("abc")}});
    TrashLocation location;
    location.dataHome = dataHome();
    // Stands in for the rename so that the item changes on its way and the rename back to its
    // place is blocked. The longer content "abc+" checked below shows the change.
    location.rename = testsupport::changeAndBlockPutBack("a.log");
    const TrashResult result = Trash(location).moveToTrash(root(), item("a.log"));
    EXPECT_EQ(result.failure, TrashFailure::changed);
    // This failure does carry a path, unlike one where the item was put back. The item now exists
    // only in the Trash, so the caller has to be told where it is.
    EXPECT_EQ(result.trashedPath, trashFiles() + QStringLiteral("/a.log"));
    EXPECT_EQ(readAll(result.trashedPath), QByteArray("abc+"));
    EXPECT_TRUE(result.message.contains(QStringLiteral("it is in the Trash"))) << result.message.toStdString();
    // The info file is kept on purpose in this case, because it is the record of where the item
    // came from.
    EXPECT_EQ(infoPathOf(trashInfo() + QStringLiteral("/a.log.trashinfo")), QFile::encodeName(item("a.log")));
}

TEST_F(TrashTest, ItemsOnAnotherVolumeUseThatVolumesTrash)
{
    const std::unique_ptr<QTemporaryDir> otherDevice = otherDeviceFolder();
    if (!otherDevice) {
        GTEST_SKIP() << "needs /dev/shm on its own device";
    }
    const QString uid = QString::number(::getuid());
    // Relative to the volume's top folder: what to prepare, where the item lands.
    const struct {
        const char *name;
        std::function<void(const QString &volume)> prepare;
        // The Trash folder expected to be used, relative to the top folder. A shared .Trash is
        // taken only if it is a real folder with the sticky bit. In the other rows the folder
        // named after the user identifier is used instead.
        QString trashFolder;
    } cases[] = {
        {"no shared folder", [](const QString &) {}, QStringLiteral(".Trash-") + uid},
        {"sticky shared folder", [](const QString &volume) {
             ASSERT_TRUE(QDir().mkpath(volume + QStringLiteral("/.Trash")));
             ASSERT_EQ(::chmod(QFile::encodeName(volume + QStringLiteral("/.Trash")).constData(), 01777), 0);
         }, QStringLiteral(".Trash/") + uid},
        {"shared folder without sticky bit", [](const QString &volume) {
             ASSERT_TRUE(QDir().mkpath(volume + QStringLiteral("/.Trash")));
             ASSERT_EQ(::chmod(QFile::encodeName(volume + QStringLiteral("/.Trash")).constData(), 0777), 0);
         }, QStringLiteral(".Trash-") + uid},
        {"shared folder is a link", [](const QString &volume) {
             ASSERT_TRUE(QDir().mkpath(volume + QStringLiteral("/sticky")));
             ASSERT_EQ(::chmod(QFile::encodeName(volume + QStringLiteral("/sticky")).constData(), 01777), 0);
             // The folder behind the link does have the sticky bit, so being a link is the only
             // reason to pass it over.
             ASSERT_EQ(::symlink("sticky", QFile::encodeName(volume + QStringLiteral("/.Trash")).constData()), 0);
         }, QStringLiteral(".Trash-") + uid},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        TempHome volumeHome;
        const QString volume = volumeHome.path();
        testsupport::makeTree(volume, {{QStringLiteral("root/data/item.bin"), 7}});
        entry.prepare(volume);
        std::optional<TrashReservation> reserved;
        const quint64 device = readFileStat(volume).stat->device;

        TrashLocation location;
        // The data home is on another device than the item, so the home Trash cannot take it by a
        // rename and the volume's own Trash has to be found.
        location.dataHome = otherDevice->path();
        QString askedFolder;
        // The lookup is asked with the folder that holds the item and with the item's device. Both
        // are noted or checked here, and the temporary home then plays the part of the volume's
        // top folder.
        location.topDirectory = [&](const QString &folder, quint64 askedDevice) {
            askedFolder = folder;
            EXPECT_EQ(askedDevice, device);
            return volume;
        };
        const TrashResult result =
            Trash(location).moveToTrash(volume + QStringLiteral("/root"), volume + QStringLiteral("/root/data/item.bin"),
                                        {}, [&reserved](const TrashReservation &r) { reserved = r; });
        ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
        EXPECT_EQ(askedFolder, volume + QStringLiteral("/root/data"));
        const QString trashFolder = volume + QLatin1Char('/') + entry.trashFolder;
        EXPECT_EQ(result.trashedPath, trashFolder + QStringLiteral("/files/item.bin"));
        // Named relative to the volume's top folder.
        EXPECT_EQ(infoPathOf(trashFolder + QStringLiteral("/info/item.bin.trashinfo")),
                  QByteArray("root/data/item.bin"));
        ASSERT_TRUE(reserved.has_value());
        // A new Trash object, which knows nothing of the move, finds the item from the reservation
        // alone.
        EXPECT_EQ(Trash(location).presence(*reserved, volume + QStringLiteral("/root/data/item.bin")),
                  TrashPresence::held);
        EXPECT_EQ(modeOf(trashFolder), 0700);
        // Nothing may be set up in the home Trash on the way, since the item could not go there.
        EXPECT_FALSE(exists(otherDevice->filePath(QStringLiteral("Trash"))));
    }
}

TEST_F(TrashTest, AMoveThatCannotBeARenameFailsAndNothingIsCopied)
{
    const std::unique_ptr<QTemporaryDir> otherDevice = otherDeviceFolder();
    if (!otherDevice) {
        GTEST_SKIP() << "needs /dev/shm on its own device";
    }
    testsupport::makeTree(otherDevice->path(), {{QStringLiteral("root/item.bin"), 7}});
    // A wrong top folder puts the Trash on another volume than the item.
    TrashLocation location;
    location.dataHome = dataHome();
    // The temporary home is given as the top folder although the item lies on /dev/shm, so the
    // rename has to cross devices and the system refuses it with EXDEV.
    location.topDirectory = [&](const QString &, quint64) { return m_home.path(); };
    const TrashResult result = Trash(location).moveToTrash(otherDevice->filePath(QStringLiteral("root")),
                                                           otherDevice->filePath(QStringLiteral("root/item.bin")));
    EXPECT_EQ(result.failure, TrashFailure::moveFailed);
    ASSERT_TRUE(result.error.has_value());
    ASSERT_NE(result.error->underlyingError(), nullptr);
    // The outer error is the one meant for the caller, and the system's error number is found in
    // the error below it.
    EXPECT_EQ(result.error->underlyingError()->code, EXDEV);
    EXPECT_TRUE(result.message.contains(QStringLiteral("another volume"))) << result.message.toStdString();
    // The item must still be in its place. A fallback that copied and then deleted it would leave
    // it in the Trash on the other device instead.
    EXPECT_TRUE(exists(otherDevice->filePath(QStringLiteral("root/item.bin"))));
    const QString volumeTrash = m_home.filePath(QStringLiteral(".Trash-")) + QString::number(::getuid());
    EXPECT_TRUE(entries(volumeTrash + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(entries(volumeTrash + QStringLiteral("/info")).isEmpty());
}

TEST_F(TrashTest, ACrossMountRenameToTheHomeTrashUsesTheTrashOfTheItemsOwnMount)
{
    const QString uid = QString::number(::getuid());
    // Refusals by the rename into the home Trash and then into the item's own one.
    const struct {
        const char *name;
        // How many renames are refused with EXDEV before real ones are let through. With 1, the
        // rename into the home Trash fails and the one into the volume's own Trash works. With 2,
        // both fail and the item stays.
        int crossMountRefusals;
        bool moved;
    } cases[] = {{"the own mount takes it", 1, true}, {"neither takes it", 2, false}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        TempHome volumeHome;
        const QString volume = volumeHome.path();
        testsupport::makeTree(volume, {{QStringLiteral("root/item.bin"), 7}});
        TrashLocation location;
        location.dataHome = dataHome();
        QString askedFolder;
        // This lookup is reached although both temporary homes normally share a device. The device
        // numbers do not call for another Trash, but the refused rename does.
        location.topDirectory = [&](const QString &folder, quint64) {
            askedFolder = folder;
            return volume;
        };
        // The counter is shared through a pointer, because copying the function object would
        // otherwise give each copy its own count.
        auto refusals = std::make_shared<int>(entry.crossMountRefusals);
        location.rename = [refusals](int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to) {
            if ((*refusals)-- > 0) {
                return EXDEV;
            }
            return ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
        };
        const TrashResult result = Trash(location).moveToTrash(volume + QStringLiteral("/root"),
                                                               volume + QStringLiteral("/root/item.bin"));
        EXPECT_EQ(askedFolder, volume + QStringLiteral("/root"));
        const QString ownTrash = volume + QStringLiteral("/.Trash-") + uid;
        // The first attempt had already written an info file into the home Trash. It must be gone
        // again, whether or not the second attempt works.
        EXPECT_TRUE(entries(trashInfo()).isEmpty());
        EXPECT_TRUE(entries(trashFiles()).isEmpty());
        if (entry.moved) {
            ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
            EXPECT_EQ(result.trashedPath, ownTrash + QStringLiteral("/files/item.bin"));
            EXPECT_EQ(infoPathOf(ownTrash + QStringLiteral("/info/item.bin.trashinfo")), QByteArray("root/item.bin"));
        } else {
            EXPECT_EQ(result.failure, TrashFailure::moveFailed);
            ASSERT_TRUE(result.error && result.error->underlyingError());
            EXPECT_EQ(result.error->underlyingError()->code, EXDEV);
            EXPECT_TRUE(exists(volume + QStringLiteral("/root/item.bin")));
            EXPECT_TRUE(entries(ownTrash + QStringLiteral("/info")).isEmpty());
        }
    }
}

TEST_F(TrashTest, AnItemInABindMountOnTheHomeTrashsDeviceGoesToTheTrashOfThatMount)
{
    testsupport::makeTree(m_home.path(), {
        {QStringLiteral("shown/root/item.bin"), 0, std::nullopt, false, {}, QByteArray("bound")},
        {QStringLiteral("mounted"), 0, std::nullopt, true},
    });
    const QByteArray target = QFile::encodeName(m_home.filePath(QStringLiteral("mounted")));
    // A bind mount shows the same folder at a second place. The system refuses a rename between
    // two mounts even when both show the same file system, which produces the cross-mount error
    // for real.
    if (::mount(QFile::encodeName(m_home.filePath(QStringLiteral("shown"))).constData(), target.constData(),
                nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "mounting is not allowed here";
    }
    // The guard unmounts on each way out of the test, a failed ASSERT included, and before the
    // fixture is destroyed. MNT_DETACH takes the mount off the tree even if something still uses
    // it.
    const auto unmount = qScopeGuard([&] { ::umount2(target.constData(), MNT_DETACH); });
    const QString mounted = m_home.filePath(QStringLiteral("mounted"));
    // This is the point of the case: both places report the same device number, so comparing
    // devices cannot tell that the home Trash is out of reach.
    ASSERT_EQ(readFileStat(mounted).stat->device, readFileStat(m_home.path()).stat->device);

    // The standard mount lookup, with the home Trash on the same device.
    TrashLocation location;
    location.dataHome = dataHome();
    const TrashResult result = Trash(location).moveToTrash(mounted + QStringLiteral("/root"),
                                                           mounted + QStringLiteral("/root/item.bin"));
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    const QString ownTrash = mounted + QStringLiteral("/.Trash-") + QString::number(::getuid());
    EXPECT_EQ(result.trashedPath, ownTrash + QStringLiteral("/files/item.bin"));
    EXPECT_EQ(readAll(result.trashedPath), QByteArray("bound"));
    // The path is relative to the mount point, which is the top folder of this Trash, and not to
    // the folder the mount shows.
    EXPECT_EQ(infoPathOf(ownTrash + QStringLiteral("/info/item.bin.trashinfo")), QByteArray("root/item.bin"));
    EXPECT_FALSE(exists(mounted + QStringLiteral("/root/item.bin")));
    EXPECT_TRUE(entries(trashFiles()).isEmpty());
    EXPECT_TRUE(entries(trashInfo()).isEmpty());
}

TEST_F(TrashTest, AMountPointGoesNowhereAndLeavesNoTrashBesideIt)
{
    testsupport::makeTree(root(), {{QStringLiteral("volume"), 0, std::nullopt, true}});
    const QByteArray target = QFile::encodeName(item("volume"));
    // Mounts a small file system held in memory on the folder that is about to be moved. This
    // usually needs root, so the test is skipped where it is refused.
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting is not allowed here";
    }
    testsupport::makeTree(item("volume"), {{QStringLiteral("kept.bin"), 3}});
    // The helper's volume lookup reports a test failure when it is called, so the refusal must
    // also come before any search for another Trash.
    const TrashResult result = homeTrash(dataHome()).moveToTrash(root(), item("volume"));
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(exists(item("volume/kept.bin")));
    // Nothing was set up beside the item for a Trash it could never use.
    EXPECT_EQ(entries(root()), QStringList{QStringLiteral("volume")});
    EXPECT_TRUE(entries(trashFiles()).isEmpty());
    EXPECT_TRUE(entries(trashInfo()).isEmpty());
    ::umount2(target.constData(), MNT_DETACH);
}

// Emptying the Trash deletes what is inside a moved folder, a mounted file
// system included, so an item with a mount at or below it never moves.
TEST_F(TrashTest, AnItemWithAMountPointAtOrBelowItIsRefused)
{
    testsupport::makeTree(root(), {
        {QStringLiteral("cache/volume/data.bin"), 4},
        {QStringLiteral("bound.img"), 4},
        {QStringLiteral("plain/a.txt"), 4},
        {QStringLiteral("other/a.txt"), 4},
        {QStringLiteral("real/linked/a.txt"), 4},
    });
    testsupport::makeTree(m_home.path(), {{QStringLiteral("via"), 0, std::nullopt, false, root() + QStringLiteral("/real")}});
    // The mount table lists paths with their links resolved, and the temporary home may itself be
    // reached through a link. The resolved root is used to write the table entry in that form.
    const QString resolvedRoot = PathUtils::canonical(root());
    struct Case {
        const char *name;
        QString allowedRoot;
        QString item;
        // The mount points the system is said to have. An empty optional stands for a table that
        // could not be read, which must refuse the move, since a mount inside the item cannot be
        // ruled out.
        std::optional<QStringList> mounts;
        bool refused;
    };
    // "otherwise" begins with "other", and "oth" is the beginning of it. Neither is the item or
    // lies inside it, so comparing text without regard to the separators would refuse wrongly in
    // one direction or the other. A mount at the root folder lies above the item and does not
    // matter either.
    const Case cases[] = {
        {"a mount deep inside a folder", root(), item("cache"), QStringList{QStringLiteral("/"), item("cache/volume")}, true},
        {"the folder itself a mount point", root(), item("cache"), QStringList{item("cache")}, true},
        {"a file bound over", root(), item("bound.img"), QStringList{item("bound.img")}, true},
        // Reached through a link above the allowed folder.
        {"listed with links resolved", m_home.filePath(QStringLiteral("via/linked")),
         m_home.filePath(QStringLiteral("via/linked/a.txt")),
         QStringList{resolvedRoot + QStringLiteral("/real/linked/a.txt")}, true},
        {"a table that cannot be read", root(), item("plain"), std::nullopt, true},
        {"a mount beside, sharing the name's start", root(), item("other"), QStringList{item("otherwise"), item("oth")}, false},
        {"a mount above", root(), item("plain"), QStringList{QStringLiteral("/"), root()}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TrashLocation location;
        location.dataHome = dataHome();
        // Replaces the system's mount table with the row's list, so no real mount and no special
        // rights are needed.
        location.mountPoints = testsupport::mountTable(c.mounts);
        const TrashResult result = Trash(location).moveToTrash(c.allowedRoot, c.item);
        if (!c.refused) {
            EXPECT_TRUE(result.succeeded()) << result.message.toStdString();
            continue;
        }
        EXPECT_EQ(result.failure, TrashFailure::holdsMount);
        const QString name = PathUtils::lastComponent(c.item);
        // The two refusals have different messages: one says that the item holds a mount, the
        // other that this could not be found out.
        EXPECT_EQ(result.message, c.mounts ? testsupport::holdsMountMessage(name)
                                           : QStringLiteral("“%1” was not moved: the mounted file systems could "
                                                            "not be read to make sure none is inside it.").arg(name));
        EXPECT_TRUE(exists(c.item));
        EXPECT_TRUE(result.trashedPath.isEmpty());
        EXPECT_TRUE(entries(trashInfo()).isEmpty());
    }
}

TEST_F(TrashTest, AFolderHoldingARealMountIsRefused)
{
    testsupport::makeTree(root(), {{QStringLiteral("cache/volume"), 0, std::nullopt, true},
                                   {QStringLiteral("cache/kept.txt"), 3}});
    const QByteArray target = QFile::encodeName(item("cache/volume"));
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting is not allowed here";
    }
    // Has to run before the temporary home is cleaned up, or the mounted folder would be in the
    // way. The guard also covers a check that ends the test early.
    const auto unmount = qScopeGuard([&] { ::umount2(target.constData(), MNT_DETACH); });
    testsupport::makeTree(item("cache/volume"), {{QStringLiteral("mounted.bin"), 3}});

    // The system's own mount table.
    TrashLocation location;
    // Neither the mount table nor the volume lookup is replaced here, so the refusal has to come
    // from what the system itself reports.
    location.dataHome = dataHome();
    const TrashResult result = Trash(location).moveToTrash(root(), item("cache"));
    EXPECT_EQ(result.failure, TrashFailure::holdsMount);
    EXPECT_EQ(result.message, testsupport::holdsMountMessage(QStringLiteral("cache")));
    EXPECT_TRUE(exists(item("cache/kept.txt")));
    // The file on the mounted system is what the refusal protects, so it is checked as well as the
    // file beside it.
    EXPECT_TRUE(exists(item("cache/volume/mounted.bin")));
    EXPECT_TRUE(entries(trashInfo()).isEmpty());
}

TEST(TrashLocationTest, StandardLocationFollowsXdgDataHome)
{
    // The test main points XDG_DATA_HOME into the temporary home.
    const TrashLocation location = TrashLocation::standard();
    EXPECT_EQ(location.dataHome, testsupport::processHome() + QStringLiteral("/.local/share"));
    // The standard location must come with a working volume lookup, which is called below.
    EXPECT_TRUE(location.topDirectory);
    EXPECT_EQ(Trash(location).homeTrashFilesPath(),
              testsupport::processHome() + QStringLiteral("/.local/share/Trash/files"));
    // The lookup climbs from the given folder for as long as it stays on the given device. /proc
    // is a mount of its own on Linux, so the climb from /proc/self has to end there and not at
    // "/".
    EXPECT_EQ(location.topDirectory(QStringLiteral("/proc/self"), readFileStat(QStringLiteral("/proc")).stat->device),
              QStringLiteral("/proc"));
    ASSERT_TRUE(location.mountPoints);
    // The list is optional because the table may not be readable. On a running system it must at
    // least contain the root file system.
    const std::optional<QStringList> mounts = location.mountPoints();
    ASSERT_TRUE(mounts);
    EXPECT_TRUE(mounts->contains(QStringLiteral("/")));
}

} // namespace
