#include "platform/Trash.h"

#include "platform/BoundedFile.h"
#include "platform/PathUtils.h"
#include "platform/UniqueFd.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr mode_t trashFolderMode = 0700;
constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// "name 2" up to "name 1000", then random suffixes: a Trash holding the
// same name a thousand times still takes one more, and the bound keeps a
// Trash that refuses every name from spinning.
constexpr int numberedNameAttempts = 1000;
constexpr int maxNameAttempts = numberedNameAttempts + 100;
constexpr char infoSuffix[] = ".trashinfo";
// NAME.trashinfo must still fit in one file name.
constexpr qsizetype maxTrashNameBytes = NAME_MAX - qsizetype(sizeof infoSuffix - 1);

struct TrashFolder {
    QString path;
    // The volume's top folder; empty for the home Trash.
    QString top;
    UniqueFd files;
    UniqueFd info;
};

struct TrashFolderResult {
    std::optional<TrashFolder> folder;
    std::optional<PlatformError> error;
};

TrashResult failure(TrashFailure kind, const QString &message,
                    std::optional<PlatformError> error = std::nullopt)
{
    TrashResult result;
    result.failure = kind;
    result.message = message;
    result.error = std::move(error);
    return result;
}

TrashResult systemFailure(TrashFailure kind, PlatformError error)
{
    const QString message = error.description;
    return failure(kind, message, std::move(error));
}

PlatformError moveError(int errorNumber, const QString &name, const QString &description = {})
{
    PlatformError error = PlatformError::fromErrno(errorNumber);
    const QString reason = description.isEmpty() ? error.description : description;
    error.description = QStringLiteral("“%1” could not be moved to the Trash: %2").arg(name, reason);
    return error;
}

// A folder on the way to the item (or the item) could not be opened or read.
TrashResult lookupFailure(const QString &path, int errorNumber)
{
    const bool missing = errorNumber == ENOENT || errorNumber == ENOTDIR;
    return systemFailure(missing ? TrashFailure::missing : TrashFailure::unreadable,
                         PlatformError::fromErrno(errorNumber, path));
}

// Opens the folder `name` in `parentFd` without following a link. The entry
// is pinned first, so the entry judged a link is the one that was opened,
// even while it is being swapped.
UniqueFd openFolderAt(int parentFd, const QByteArray &name, const QString &path, TrashResult &failed)
{
    const UniqueFd entry(::openat(parentFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct ::stat values {};
    if (!entry.isValid() || ::fstat(entry.get(), &values) != 0) {
        failed = lookupFailure(path, errno);
        return {};
    }
    if (S_ISLNK(values.st_mode)) {
        failed = failure(TrashFailure::symbolicLink,
                         QStringLiteral("“%1” is reached through a symbolic link and was not moved.")
                             .arg(PathUtils::lastComponent(path)));
        return {};
    }
    UniqueFd folder(::openat(entry.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid()) {
        failed = lookupFailure(path, errno);
    }
    return folder;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t count = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += count;
    }
    return true;
}

// renameat2 with RENAME_NOREPLACE. Some file systems (older NFS, many FUSE
// ones) refuse the flag with EINVAL; there a plain rename after checking
// the name is free is the best they offer.
int renameNoReplace(int fromFd, const QByteArray &fromName, int toFd, const QByteArray &toName)
{
    if (::renameat2(fromFd, fromName.constData(), toFd, toName.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return errno;
    }
    struct ::stat values {};
    if (::fstatat(toFd, toName.constData(), &values, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return ::renameat(fromFd, fromName.constData(), toFd, toName.constData()) == 0 ? 0 : errno;
}

QByteArray truncatedUtf8(const QByteArray &bytes, qsizetype size)
{
    qsizetype cut = std::max<qsizetype>(size, 0);
    while (cut > 0 && cut < bytes.size() && (uchar(bytes.at(cut)) & 0xC0) == 0x80) {
        --cut;
    }
    return bytes.left(cut);
}

QByteArray nameSuffix(int attempt)
{
    if (attempt == 1) {
        return {};
    }
    if (attempt <= numberedNameAttempts) {
        return ' ' + QByteArray::number(attempt);
    }
    return ' ' + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// "report.log", then "report 2.log", "report 3.log", ...; shortened when
// the ".trashinfo" name would be too long.
QByteArray trashName(const QByteArray &name, int attempt)
{
    const QByteArray suffix = nameSuffix(attempt);
    if (suffix.isEmpty() && name.size() <= maxTrashNameBytes) {
        return name;
    }
    QByteArray stem = name;
    QByteArray extension;
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0) {
        stem = name.left(dot);
        extension = name.mid(dot);
    }
    qsizetype room = maxTrashNameBytes - extension.size() - suffix.size();
    if (room < 1) {
        stem = name;
        extension.clear();
        room = maxTrashNameBytes - suffix.size();
    }
    return truncatedUtf8(stem, room) + suffix + extension;
}

// `item` with the links of the folder holding it resolved; the item itself
// is named as it is.
QString withFolderResolved(const QString &item)
{
    return PathUtils::standardized(PathUtils::canonical(PathUtils::parentPath(item)) + QLatin1Char('/')
                                   + PathUtils::lastComponent(item));
}

// A volume's Trash names its items relative to the volume's top folder, so
// its entries stay right wherever the volume is mounted; the home Trash
// names them by absolute path.
QString infoPath(const QString &item, const QString &top)
{
    if (top.isEmpty()) {
        return item;
    }
    // The top was found from the resolved folder, which the item's path may
    // reach through a link.
    for (const QString &candidate : {item, withFolderResolved(item)}) {
        if (PathUtils::isStrictlyInside(candidate, top)) {
            return candidate.mid(top == u"/" ? 1 : top.size() + 1);
        }
    }
    return item;
}

// Path= holds the path percent-encoded, as a URL's path is, slashes kept.
QByteArray encodedInfoPath(const QString &path) { return path.toUtf8().toPercentEncoding("/"); }

QByteArray decodedInfoPath(QByteArrayView value) { return QByteArray::fromPercentEncoding(value.toByteArray()); }

QString deletionDateNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss"));
}

QByteArray infoContent(const QString &itemPath, const QString &deletionDate)
{
    return QByteArray("[Trash Info]\nPath=" + encodedInfoPath(itemPath) + "\nDeletionDate=" + deletionDate.toUtf8()
                      + '\n');
}

// Far beyond any info file a Trash writes.
constexpr qsizetype maxInfoBytes = 64 * 1024;

// What an info file says, read only in its [Trash Info] group.
struct InfoFields {
    // Decoded, as bytes.
    std::optional<QByteArray> path;
    std::optional<QByteArray> deletionDate;
};

// None when the info file is no regular file of its own.
std::optional<InfoFields> readInfoFile(int infoFolder, const QByteArray &name, int *failure = nullptr)
{
    const std::optional<QByteArray> file = BoundedFile::readAt(infoFolder, name, maxInfoBytes, failure);
    if (!file) {
        return std::nullopt;
    }
    InfoFields fields;
    const QByteArrayView contents(*file);
    bool inGroup = false;
    for (qsizetype start = 0; start < contents.size();) {
        qsizetype end = contents.indexOf('\n', start);
        if (end < 0) {
            end = contents.size();
        }
        const QByteArrayView line = contents.sliced(start, end - start);
        if (line.startsWith('[')) {
            inGroup = line == "[Trash Info]";
        } else if (inGroup && line.startsWith("Path=") && !fields.path) {
            fields.path = decodedInfoPath(line.sliced(5));
        } else if (inGroup && line.startsWith("DeletionDate=") && !fields.deletionDate) {
            fields.deletionDate = line.sliced(13).toByteArray();
        }
        start = end + 1;
    }
    return fields;
}

std::optional<quint64> deviceOfNearestFolder(QString path)
{
    while (true) {
        struct ::stat values {};
        if (::stat(path.toUtf8().constData(), &values) == 0) {
            return quint64(values.st_dev);
        }
        if (path == u"/" || path.isEmpty() || path == u".") {
            return std::nullopt;
        }
        path = PathUtils::parentPath(path);
    }
}

// Creates what is missing of an absolute path with mode 0700.
int makeFolders(const QString &path)
{
    QString current;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        if (::mkdir(current.toUtf8().constData(), trashFolderMode) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    return 0;
}

// A folder of ours inside `parentFd`, refused when it is a link, not a
// folder or someone else's (EPERM).
UniqueFd openExistingOwnedFolder(int parentFd, const QByteArray &name, int &errorNumber)
{
    UniqueFd fd(::openat(parentFd, name.constData(), directoryFlags));
    if (!fd.isValid()) {
        errorNumber = errno;
        return {};
    }
    struct ::stat values {};
    if (::fstat(fd.get(), &values) != 0) {
        errorNumber = errno;
        return {};
    }
    if (values.st_uid != ::getuid()) {
        errorNumber = EPERM;
        return {};
    }
    return fd;
}

// The same, created 0700 when missing.
UniqueFd openOwnedFolder(int parentFd, const QByteArray &name, int &errorNumber)
{
    if (::mkdirat(parentFd, name.constData(), trashFolderMode) != 0 && errno != EEXIST) {
        errorNumber = errno;
        return {};
    }
    return openExistingOwnedFolder(parentFd, name, errorNumber);
}

// $topdir/.Trash, only when the administrator made it a sticky folder
// (EPERM otherwise); never through a link.
UniqueFd openSharedTrash(int topFd, int &errorNumber)
{
    UniqueFd fd(::openat(topFd, ".Trash", directoryFlags));
    struct ::stat values {};
    if (!fd.isValid() || ::fstat(fd.get(), &values) != 0) {
        errorNumber = errno;
        return {};
    }
    if ((values.st_mode & S_ISVTX) == 0) {
        errorNumber = EPERM;
        return {};
    }
    return fd;
}

TrashFolderResult openTrashFolder(int trashFd, const QString &trashPath, const QString &top,
                                  const QString &itemName)
{
    int errorNumber = 0;
    UniqueFd files = openOwnedFolder(trashFd, "files", errorNumber);
    UniqueFd info = files.isValid() ? openOwnedFolder(trashFd, "info", errorNumber) : UniqueFd();
    if (!info.isValid()) {
        return {std::nullopt, moveError(errorNumber, itemName)};
    }
    return {TrashFolder{trashPath, top, std::move(files), std::move(info)}, std::nullopt};
}

TrashFolderResult openHomeTrash(const QString &trashPath, const QString &itemName)
{
    if (const int errorNumber = makeFolders(trashPath)) {
        return {std::nullopt, moveError(errorNumber, itemName)};
    }
    UniqueFd trashFd(::open(trashPath.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trashFd.isValid()) {
        return {std::nullopt, moveError(errno, itemName)};
    }
    return openTrashFolder(trashFd.get(), trashPath, {}, itemName);
}

// $topdir/.Trash/$uid when the administrator set up a sticky .Trash (never a
// link), else $topdir/.Trash-$uid.
TrashFolderResult openVolumeTrash(const QString &topPath, const QString &itemName)
{
    UniqueFd topFd(::open(topPath.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFd.isValid()) {
        return {std::nullopt, moveError(errno, itemName)};
    }
    const QByteArray uid = QByteArray::number(::getuid());
    const QString top = topPath == u"/" ? QString() : topPath;
    int ignored = 0;
    if (const UniqueFd sharedFd = openSharedTrash(topFd.get(), ignored); sharedFd.isValid()) {
        UniqueFd userFd = openOwnedFolder(sharedFd.get(), uid, ignored);
        if (userFd.isValid()) {
            TrashFolderResult result = openTrashFolder(
                userFd.get(), QString(top + QStringLiteral("/.Trash/") + QString::fromUtf8(uid)), topPath,
                itemName);
            if (result.folder) {
                return result;
            }
        }
    }
    int errorNumber = 0;
    const QByteArray name = ".Trash-" + uid;
    UniqueFd userFd = openOwnedFolder(topFd.get(), name, errorNumber);
    if (!userFd.isValid()) {
        return {std::nullopt, moveError(errorNumber, itemName)};
    }
    return openTrashFolder(userFd.get(), top + QLatin1Char('/') + QString::fromUtf8(name), topPath, itemName);
}

// What tells a volume again after it was unplugged or the machine
// restarted: a device number is handed out anew at each mount, the file
// system id (statfs f_fsid) mostly stays; and whether its inode numbers
// stay too.
struct VolumeIdentity {
    quint64 device = 0;
    // 0 where the file system has none.
    quint64 fileSystemId = 0;
    bool keepsInodes = false;
};

// File systems whose inode numbers are kept on the disk, unlike FUSE, NFS,
// FAT, exFAT or NTFS ones, which may number the same file anew each mount.
bool keepsInodes(const struct ::statfs &fileSystem)
{
    constexpr std::array<unsigned long, 9> kept{
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0xF2F52010, // f2fs
        0x2FC12FC1, // zfs
        0xCA451A4E, // bcachefs
        0x3153464A, // jfs
        0x52654973, // reiserfs
        0x3434,     // nilfs2
    };
    return std::find(kept.begin(), kept.end(), static_cast<unsigned long>(fileSystem.f_type)) != kept.end();
}

std::optional<VolumeIdentity> volumeOf(int folderFd)
{
    struct ::stat values {};
    struct ::statfs fileSystem {};
    if (::fstat(folderFd, &values) != 0 || ::fstatfs(folderFd, &fileSystem) != 0) {
        return std::nullopt;
    }
    const auto half = [](int value) { return quint64(quint32(value)); };
    const quint64 id = half(fileSystem.f_fsid.__val[0]) | half(fileSystem.f_fsid.__val[1]) << 32;
    return VolumeIdentity{quint64(values.st_dev), id, keepsInodes(fileSystem)};
}

struct MountPlace {
    quint64 device = 0;
    // Missing where the kernel does not report mount ids.
    std::optional<quint64> mountId;
};

std::optional<MountPlace> mountPlaceOf(const QString &path)
{
    struct ::statx values {};
    if (::statx(AT_FDCWD, path.toUtf8().constData(), 0, STATX_BASIC_STATS | STATX_MNT_ID, &values) != 0) {
        return std::nullopt;
    }
    MountPlace place;
    place.device = quint64(makedev(values.stx_dev_major, values.stx_dev_minor));
    if ((values.stx_mask & STATX_MNT_ID) != 0) {
        place.mountId = values.stx_mnt_id;
    }
    return place;
}

// A bind mount shares its device with the folder it shows, but a rename
// never crosses into or out of it: the walk stops at the mount as well.
QString volumeTop(const QString &folder, quint64 device)
{
    QString current = PathUtils::canonical(folder);
    const std::optional<MountPlace> start = mountPlaceOf(current);
    while (current != u"/") {
        const QString parent = PathUtils::parentPath(current);
        const std::optional<MountPlace> place = mountPlaceOf(parent);
        if (!place || place->device != device
            || (start && start->mountId && place->mountId && *place->mountId != *start->mountId)) {
            break;
        }
        current = parent;
    }
    return current;
}

// The root itself is opened without following a link: a root swapped for a
// link after the caller's check would carry the whole descent elsewhere.
UniqueFd openRoot(const QString &root, TrashResult &failed)
{
    if (root == u"/") {
        UniqueFd fd(::open("/", directoryFlags));
        if (!fd.isValid()) {
            failed = lookupFailure(root, errno);
        }
        return fd;
    }
    const UniqueFd parent(::open(PathUtils::parentPath(root).toUtf8().constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isValid()) {
        failed = lookupFailure(root, errno);
        return {};
    }
    return openFolderAt(parent.get(), PathUtils::lastComponent(root).toUtf8(), root, failed);
}

bool isCrossDevice(const TrashResult &result)
{
    const PlatformError *posix = result.error ? result.error->underlyingError() : nullptr;
    return result.failure == TrashFailure::moveFailed && posix && posix->code == EXDEV;
}

// What the move compares the item with, and how it was reached.
struct MoveSource {
    int folder;
    QByteArray name;
    QString path;
    FileStat checked;
};

TrashResult moveInto(const TrashFolder &target, const MoveSource &source, const TrashRename &rename,
                     const TrashReserved &reserved)
{
    const QString itemName = PathUtils::lastComponent(source.path);
    const QString deletionDate = deletionDateNow();
    const QByteArray info = infoContent(infoPath(source.path, target.top), deletionDate);
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        const QByteArray trashedName = trashName(source.name, attempt);
        const QByteArray infoName = trashedName + QByteArray(infoSuffix);
        // The info file comes first, so a Trash never holds an item it
        // cannot put back; O_EXCL claims the name.
        UniqueFd infoFd(::openat(target.info.get(), infoName.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFd.isValid() && errno == EEXIST) {
            continue;
        }
        if (!infoFd.isValid()) {
            return systemFailure(TrashFailure::moveFailed, moveError(errno, itemName));
        }
        const bool written = writeAll(infoFd.get(), info);
        const int writeError = errno;
        infoFd.reset();
        if (!written) {
            ::unlinkat(target.info.get(), infoName.constData(), 0);
            return systemFailure(TrashFailure::moveFailed, moveError(writeError, itemName));
        }

        const QString trashedPath = target.path + QStringLiteral("/files/") + QString::fromUtf8(trashedName);
        if (reserved) {
            const std::optional<VolumeIdentity> volume = volumeOf(target.files.get());
            reserved(TrashReservation{trashedPath, source.checked.device, source.checked.inode, deletionDate,
                                      volume ? std::optional(volume->fileSystemId) : std::nullopt,
                                      target.top.isEmpty()});
        }
        const int renameError = rename(source.folder, source.name, target.files.get(), trashedName);
        if (renameError != 0) {
            ::unlinkat(target.info.get(), infoName.constData(), 0);
            if (renameError == EEXIST) {
                continue;
            }
            if (renameError == ENOENT) {
                return systemFailure(TrashFailure::missing, PlatformError::fromErrno(ENOENT, source.path));
            }
            if (renameError == EXDEV) {
                return systemFailure(
                    TrashFailure::moveFailed,
                    moveError(EXDEV, itemName,
                              QStringLiteral("it is on another volume than its Trash, and it is "
                                             "never copied and deleted instead.")));
            }
            return systemFailure(TrashFailure::moveFailed, moveError(renameError, itemName));
        }

        struct ::stat movedValues {};
        const bool found = ::fstatat(target.files.get(), trashedName.constData(), &movedValues,
                                     AT_SYMLINK_NOFOLLOW) == 0;
        if (found && FileStat::fromSystem(movedValues).sameItemAndContent(source.checked)) {
            TrashResult result;
            result.trashedPath = trashedPath;
            return result;
        }
        if (!found) {
            ::unlinkat(target.info.get(), infoName.constData(), 0);
            return failure(TrashFailure::changed,
                           QStringLiteral("“%1” changed while it was being moved to the Trash.").arg(itemName));
        }
        // Another item was swapped in, or the item changed, after the check.
        if (rename(target.files.get(), trashedName, source.folder, source.name) == 0) {
            ::unlinkat(target.info.get(), infoName.constData(), 0);
            return failure(TrashFailure::changed,
                           QStringLiteral("“%1” changed while it was being moved to the Trash and was "
                                          "left in place.").arg(itemName));
        }
        // Keep the info file so the item can still be restored from the Trash.
        TrashResult result = failure(
            TrashFailure::changed,
            QStringLiteral("“%1” changed while it was being moved to the Trash and could not be put "
                           "back; it is in the Trash.").arg(itemName));
        result.trashedPath = trashedPath;
        return result;
    }
    return systemFailure(TrashFailure::moveFailed, moveError(EEXIST, itemName));
}

// A folder's tree may hold a mounted file system, and a file may have one
// bound over it: moved to the Trash, emptying it would delete that file
// system's files. Mount points are listed with links resolved, so the item
// is compared both as named and resolved (it is no link itself).
std::optional<QString> mountRefusal(const QString &item, const std::optional<QStringList> &mountPoints)
{
    const QString name = PathUtils::lastComponent(item);
    if (!mountPoints) {
        return QStringLiteral("“%1” was not moved: the mounted file systems could not be read to make "
                              "sure none is inside it.").arg(name);
    }
    const QString resolved = withFolderResolved(item);
    for (const QString &mount : *mountPoints) {
        const QString mountPoint = PathUtils::standardized(mount);
        for (const QString &candidate : {item, resolved}) {
            if (mountPoint == candidate || PathUtils::isStrictlyInside(mountPoint, candidate)) {
                return QStringLiteral("“%1” was not moved: a file system is mounted at or inside it, and "
                                      "emptying the Trash would delete that file system's files.").arg(name);
            }
        }
    }
    return std::nullopt;
}

} // namespace

TrashLocation TrashLocation::standard()
{
    QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return TrashLocation{dataHome, volumeTop, renameNoReplace, PathUtils::readMountPoints};
}

Trash::Trash(TrashLocation location) : m_location(std::move(location))
{
    if (!m_location.topDirectory) {
        m_location.topDirectory = volumeTop;
    }
    if (!m_location.rename) {
        m_location.rename = renameNoReplace;
    }
    if (!m_location.mountPoints) {
        m_location.mountPoints = PathUtils::readMountPoints;
    }
    m_homeTrash = PathUtils::standardized(QDir(m_location.dataHome).absolutePath() + QStringLiteral("/Trash"));
}

QString Trash::homeTrashFilesPath() const { return m_homeTrash + QStringLiteral("/files"); }

namespace {

// A path as a move names an item in a Trash, taken apart.
struct TrashedPath {
    enum class Kind { home, ownVolume, sharedVolume };
    Kind kind = Kind::home;
    // The Trash folder.
    QString trash;
    // What a relative Path= starts from: the volume's top folder; empty for
    // the home Trash.
    QString top;
    QByteArray name;
};

// Only names a move could have given, absolute and standardized: a line of
// a journal is no reason to look anywhere else. The home Trash is told by
// its folder with the links above it resolved, so a home reached by
// another name (a linked /home, an automounter's second path) is the same;
// one recorded as the home Trash is it whatever its spelling then.
std::optional<TrashedPath> parseTrashedPath(const QString &trashedPath, const QString &homeTrash,
                                            bool recordedHome)
{
    if (!trashedPath.startsWith(u'/')) {
        return std::nullopt;
    }
    // The last components: [".Trash"] trash "files" name.
    std::array<QStringView, 4> last{};
    for (const QStringView part : QStringView(trashedPath).mid(1).tokenize(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..") {
            return std::nullopt;
        }
        std::shift_left(last.begin(), last.end(), 1);
        last.back() = part;
    }
    const auto &[above, trashName, files, name] = last;
    if (name.isEmpty() || files != u"files") {
        return std::nullopt;
    }
    const auto before = [&trashedPath](QStringView part) {
        return trashedPath.first(part.data() - trashedPath.constData() - 1);
    };
    TrashedPath parsed;
    parsed.trash = before(files);
    parsed.name = name.toUtf8();
    static const QString uid = QString::number(::getuid());
    if (recordedHome || parsed.trash == homeTrash
        || withFolderResolved(parsed.trash) == withFolderResolved(homeTrash)) {
        parsed.kind = TrashedPath::Kind::home;
        // Looked into by the name it has now: the other may be gone.
        parsed.trash = homeTrash;
    } else if (trashName.startsWith(u".Trash-") && trashName.sliced(7) == uid) {
        parsed.kind = TrashedPath::Kind::ownVolume;
        parsed.top = before(trashName);
    } else if (trashName == uid && above == u".Trash") {
        parsed.kind = TrashedPath::Kind::sharedVolume;
        parsed.top = before(above);
    } else {
        return std::nullopt;
    }
    if (parsed.kind != TrashedPath::Kind::home && parsed.top.isEmpty()) {
        parsed.top = QStringLiteral("/");
    }
    return parsed;
}

// Whether a folder on `volume` (none: its values could not be read) is
// provably on the volume the move of `reservation` used: the same device and file system id (a device
// number given to another drive since has another id), or the same nonzero
// id under another device number. A reservation without an id tells by the
// device alone.
bool onReservedVolume(const TrashReservation &reservation, const std::optional<VolumeIdentity> &volume)
{
    if (!volume) {
        return false;
    }
    if (!reservation.fileSystemId) {
        return volume->device == reservation.device;
    }
    const quint64 id = *reservation.fileSystemId;
    return volume->fileSystemId == id && (volume->device == reservation.device || id != 0);
}

// What a Trash tells of one part of a move's item.
enum class Finding {
    matches,
    // Missing, or another's: that move's part is not there.
    differs,
    // The system would not tell.
    unreadable,
};

// An item's place in a Trash, opened with the checks a move makes before it
// uses that Trash.
struct Place {
    UniqueFd files;
    UniqueFd info;
    QByteArray name;
    QString top;
    // The volume of the Trash's "files" folder, read once.
    std::optional<VolumeIdentity> volume;
    // Whether the Trash is the volume the move used, not one mounted in its
    // place: only there does a missing part prove the move did not happen.
    bool reservedVolume = true;

    QByteArray infoName() const { return name + QByteArray(infoSuffix); }

    // 0, or the error that kept what stands under the name from being read.
    int readItem(struct ::stat &values) const
    {
        return ::fstatat(files.get(), name.constData(), &values, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    }

    // Whether the item under the name is the one reserved. Its device
    // number may be new since (the volume was mounted again); its inode
    // still tells it on the same device, or where the file system keeps
    // inodes. A reservation without a file system id knows no other device.
    Finding itemOf(const TrashReservation &reservation) const
    {
        struct ::stat item {};
        if (const int error = readItem(item)) {
            return error == ENOENT ? Finding::differs : Finding::unreadable;
        }
        const bool sameDevice = quint64(item.st_dev) == reservation.device;
        if (!sameDevice && !reservation.fileSystemId) {
            return Finding::differs;
        }
        const bool inodeTells = sameDevice || (volume && volume->keepsInodes);
        return inodeTells && quint64(item.st_ino) != reservation.inode ? Finding::differs : Finding::matches;
    }

    // Whether the info file is the one a move from `originalPath` wrote at
    // `deletionDate`: Path= absolute in the home Trash, relative to the top
    // in a volume's Trash, where the folder may have been reached through a
    // link. One the system will not read tells nothing.
    Finding infoOf(const QString &originalPath, const QString &deletionDate) const
    {
        int failure = 0;
        const std::optional<InfoFields> fields = readInfoFile(info.get(), infoName(), &failure);
        if (!fields) {
            // Missing, a link, no regular file or too large: no move wrote it.
            const bool notAnInfoFile = failure == ENOENT || failure == ELOOP || failure == EINVAL || failure == EFBIG;
            return notAnInfoFile ? Finding::differs : Finding::unreadable;
        }
        return fieldsAreOf(*fields, originalPath, deletionDate) ? Finding::matches : Finding::differs;
    }

    bool fieldsAreOf(const InfoFields &fields, const QString &originalPath, const QString &deletionDate) const
    {
        if (!fields.path || fields.path->isEmpty() || deletionDate.isEmpty()
            || fields.deletionDate != deletionDate.toUtf8()) {
            return false;
        }
        const QByteArray &named = *fields.path;
        if (named.startsWith('/') && named == originalPath.toUtf8()) {
            return true;
        }
        QString absolute = QString::fromUtf8(named);
        if (!named.startsWith('/')) {
            if (top.isEmpty()) {
                return false;
            }
            absolute = top + QLatin1Char('/') + absolute;
        }
        absolute = PathUtils::standardized(absolute);
        const QString original = PathUtils::standardized(originalPath);
        return absolute == original || absolute == withFolderResolved(original);
    }
};

// A place, or what to make of its absence.
struct PlaceLook {
    std::optional<Place> place;
    TrashPresence otherwise = TrashPresence::absent;
};

// What a failed open of a Trash's folder tells. On the volume the move
// used, a folder a move would refuse (a link, not a folder, another
// user's) proves nothing and a missing one was emptied; on a volume that
// may be another, neither says anything. One the system will not read now
// (EACCES, EIO, EMFILE) is out of sight.
TrashPresence presenceWithout(int errorNumber, bool volumeMayBeAway)
{
    switch (errorNumber) {
    case ENOENT:
    case ELOOP:
    case ENOTDIR:
    case EPERM:
        return volumeMayBeAway ? TrashPresence::unseen : TrashPresence::absent;
    default:
        return TrashPresence::unseen;
    }
}

// Opens the folders of the Trash `reservation` names the way a move does:
// the home Trash and a volume's top folder as named (links allowed), every
// folder below them never through a link and, but for the shared sticky
// .Trash, ours. A volume's top folder on the item's volume is mounted, so
// a volume Trash missing there was emptied.
PlaceLook lookAt(const TrashReservation &reservation, const QString &homeTrash)
{
    const std::optional<TrashedPath> parsed =
        parseTrashedPath(reservation.trashedPath, homeTrash, reservation.homeTrash);
    if (!parsed) {
        return {};
    }
    const TrashedPath &path = *parsed;
    const bool home = path.kind == TrashedPath::Kind::home;
    UniqueFd trashFd;
    bool volumeMayBeAway = false;
    int errorNumber = 0;
    if (home) {
        trashFd.reset(::open(QFile::encodeName(path.trash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        errorNumber = errno;
    } else {
        const UniqueFd topFd(::open(QFile::encodeName(path.top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!topFd.isValid()) {
            return {std::nullopt, TrashPresence::unseen};
        }
        volumeMayBeAway = !onReservedVolume(reservation, volumeOf(topFd.get()));
        const QByteArray uid = QByteArray::number(::getuid());
        if (path.kind == TrashedPath::Kind::ownVolume) {
            trashFd = openExistingOwnedFolder(topFd.get(), ".Trash-" + uid, errorNumber);
        } else if (const UniqueFd shared = openSharedTrash(topFd.get(), errorNumber); shared.isValid()) {
            trashFd = openExistingOwnedFolder(shared.get(), uid, errorNumber);
        }
    }
    if (!trashFd.isValid()) {
        return {std::nullopt, presenceWithout(errorNumber, volumeMayBeAway)};
    }
    Place place;
    place.files = openExistingOwnedFolder(trashFd.get(), "files", errorNumber);
    if (place.files.isValid()) {
        place.info = openExistingOwnedFolder(trashFd.get(), "info", errorNumber);
    }
    if (!place.info.isValid()) {
        return {std::nullopt, presenceWithout(errorNumber, volumeMayBeAway)};
    }
    place.name = path.name;
    place.top = path.top;
    // A reservation without a file system id keeps the rule it was written
    // under: a Trash found is the one it names.
    place.volume = volumeOf(place.files.get());
    place.reservedVolume = !reservation.fileSystemId || onReservedVolume(reservation, place.volume);
    return {std::move(place), TrashPresence::held};
}

} // namespace

TrashPresence Trash::presence(const TrashReservation &reservation, const QString &originalPath) const
{
    const PlaceLook look = lookAt(reservation, m_homeTrash);
    if (!look.place) {
        return look.otherwise;
    }
    const Place &place = *look.place;
    Finding finding = place.itemOf(reservation);
    if (finding == Finding::matches) {
        finding = place.infoOf(originalPath, reservation.deletionDate);
    }
    switch (finding) {
    case Finding::matches:
        return TrashPresence::held;
    case Finding::differs:
        return place.reservedVolume ? TrashPresence::absent : TrashPresence::unseen;
    case Finding::unreadable:
        break;
    }
    return TrashPresence::unseen;
}

bool Trash::removeUnusedInfo(const TrashReservation &reservation, const QString &originalPath) const
{
    const PlaceLook look = lookAt(reservation, m_homeTrash);
    struct ::stat item {};
    return look.place && look.place->reservedVolume && look.place->readItem(item) == ENOENT
        && look.place->infoOf(originalPath, reservation.deletionDate) == Finding::matches
        && ::unlinkat(look.place->info.get(), look.place->infoName().constData(), 0) == 0;
}

TrashResult Trash::moveToTrash(const QString &allowedRoot, const QString &itemPath, const TrashCheck &check,
                               const TrashReserved &reserved) const
{
    const QString root = PathUtils::standardized(allowedRoot);
    const QString item = PathUtils::standardized(itemPath);
    const QString itemName = PathUtils::lastComponent(item);
    if (!root.startsWith(u'/') || !PathUtils::isStrictlyInside(item, root)) {
        return failure(TrashFailure::outsideAllowedRoot,
                       QStringLiteral("“%1” is outside the folder it may be moved from.").arg(itemName));
    }

    // Descend by descriptors: the root and each folder below it are opened
    // without following links, and the item is then named relative to its
    // folder.
    TrashResult failed;
    UniqueFd folder = openRoot(root, failed);
    if (!folder.isValid()) {
        return failed;
    }
    const QStringList parts = item.mid(root == u"/" ? 1 : root.size() + 1).split(u'/');
    QString walked = root == u"/" ? QString() : root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray part = parts.at(i).toUtf8();
        walked += QLatin1Char('/') + parts.at(i);
        UniqueFd next = openFolderAt(folder.get(), part, walked, failed);
        if (!next.isValid()) {
            return failed;
        }
        folder = std::move(next);
    }
    const QByteArray name = parts.constLast().toUtf8();
    struct ::stat values {};
    if (::fstatat(folder.get(), name.constData(), &values, AT_SYMLINK_NOFOLLOW) != 0) {
        return lookupFailure(item, errno);
    }
    const FileStat checked = FileStat::fromSystem(values);
    if (checked.isSymbolicLink()) {
        return failure(TrashFailure::symbolicLink,
                       QStringLiteral("“%1” is a symbolic link and was not moved.").arg(itemName));
    }
    if (check) {
        if (const std::optional<QString> refusal = check(TrashCandidate{item, checked})) {
            return failure(TrashFailure::refused, *refusal);
        }
    }
    if (const std::optional<QString> refusal = mountRefusal(item, m_location.mountPoints())) {
        return failure(TrashFailure::holdsMount, *refusal);
    }

    // The Trash is chosen by the volume of the folder that holds the item,
    // not by the item's own device: a mount point chosen as the item, or a
    // file on an overlay that reports its layer's device, is still in that
    // folder's volume, and a Trash beside it would only hide it.
    struct ::stat folderValues {};
    if (::fstat(folder.get(), &folderValues) != 0) {
        return lookupFailure(PathUtils::parentPath(item), errno);
    }
    const quint64 folderDevice = quint64(folderValues.st_dev);
    const auto ownVolumeTrash = [&] {
        const QString top = m_location.topDirectory(PathUtils::parentPath(item), folderDevice);
        return openVolumeTrash(top.isEmpty() ? QStringLiteral("/") : top, itemName);
    };
    const bool toHomeTrash = deviceOfNearestFolder(m_homeTrash) == folderDevice;
    const TrashFolderResult trash = toHomeTrash ? openHomeTrash(m_homeTrash, itemName) : ownVolumeTrash();
    if (!trash.folder) {
        return systemFailure(TrashFailure::moveFailed, *trash.error);
    }
    const MoveSource source{folder.get(), name, item, checked};
    TrashResult result = moveInto(*trash.folder, source, m_location.rename, reserved);
    // Same device, another mount (a bind mount): the rename cannot cross
    // into the home Trash, but the item's own mount has a Trash of its own.
    if (toHomeTrash && isCrossDevice(result)) {
        const TrashFolderResult own = ownVolumeTrash();
        if (own.folder) {
            result = moveInto(*own.folder, source, m_location.rename, reserved);
        }
    }
    return result;
}
