#include "platform/Trash.h"

#include "platform/PathUtils.h"
#include "platform/UniqueFd.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t trashFolderMode = 0700;
constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Collisions are rare; a bound keeps a Trash full of orphans from spinning.
constexpr int maxNameAttempts = 1000;
constexpr char infoSuffix[] = ".trashinfo";
// NAME.trashinfo must still fit in one file name.
constexpr qsizetype maxTrashNameBytes = NAME_MAX - qsizetype(sizeof infoSuffix - 1);

struct TrashFolder {
    QString path;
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

bool isLinkAt(int folderFd, const QByteArray &name)
{
    struct ::stat values {};
    return ::fstatat(folderFd, name.constData(), &values, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(values.st_mode);
}

// A folder on the way to the item (or the item) could not be opened or read.
TrashResult lookupFailure(int folderFd, const QByteArray &name, const QString &path, int errorNumber)
{
    if ((errorNumber == ELOOP || errorNumber == ENOTDIR) && folderFd >= 0 && isLinkAt(folderFd, name)) {
        return failure(TrashFailure::symbolicLink,
                       QStringLiteral("“%1” is reached through a symbolic link and was not moved.")
                           .arg(PathUtils::lastComponent(path)));
    }
    const bool missing = errorNumber == ENOENT || errorNumber == ENOTDIR;
    return systemFailure(missing ? TrashFailure::missing : TrashFailure::unreadable,
                         PlatformError::fromErrno(errorNumber, path));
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

// "report.log", then "report 2.log", "report 3.log", ...; shortened when
// the ".trashinfo" name would be too long.
QByteArray trashName(const QByteArray &name, int attempt)
{
    if (attempt == 1 && name.size() <= maxTrashNameBytes) {
        return name;
    }
    QByteArray stem = name;
    QByteArray extension;
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0) {
        stem = name.left(dot);
        extension = name.mid(dot);
    }
    const QByteArray suffix = attempt > 1 ? QByteArray(' ' + QByteArray::number(attempt)) : QByteArray();
    qsizetype room = maxTrashNameBytes - extension.size() - suffix.size();
    if (room < 1) {
        stem = name;
        extension.clear();
        room = maxTrashNameBytes - suffix.size();
    }
    return truncatedUtf8(stem, room) + suffix + extension;
}

QByteArray infoContent(const QString &itemPath)
{
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss"));
    return QByteArray("[Trash Info]\nPath=" + itemPath.toUtf8().toPercentEncoding("/")
                      + "\nDeletionDate=" + date.toUtf8() + '\n');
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

// A folder of ours inside `parentFd`: created 0700 when missing, refused
// when it is a link, not a folder or someone else's.
UniqueFd openOwnedFolder(int parentFd, const QByteArray &name, int &errorNumber)
{
    if (::mkdirat(parentFd, name.constData(), trashFolderMode) != 0 && errno != EEXIST) {
        errorNumber = errno;
        return {};
    }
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

TrashFolderResult openTrashFolder(int trashFd, const QString &trashPath, const QString &itemName)
{
    int errorNumber = 0;
    UniqueFd files = openOwnedFolder(trashFd, "files", errorNumber);
    UniqueFd info = files.isValid() ? openOwnedFolder(trashFd, "info", errorNumber) : UniqueFd();
    if (!info.isValid()) {
        return {std::nullopt, moveError(errorNumber, itemName)};
    }
    return {TrashFolder{trashPath, std::move(files), std::move(info)}, std::nullopt};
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
    return openTrashFolder(trashFd.get(), trashPath, itemName);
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
    struct ::stat shared {};
    if (::fstatat(topFd.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode)
        && (shared.st_mode & S_ISVTX) != 0) {
        UniqueFd sharedFd(::openat(topFd.get(), ".Trash", directoryFlags));
        int ignored = 0;
        UniqueFd userFd = sharedFd.isValid() ? openOwnedFolder(sharedFd.get(), uid, ignored) : UniqueFd();
        if (userFd.isValid()) {
            TrashFolderResult result = openTrashFolder(
                userFd.get(), QString(top + QStringLiteral("/.Trash/") + QString::fromUtf8(uid)), itemName);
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
    return openTrashFolder(userFd.get(), top + QLatin1Char('/') + QString::fromUtf8(name), itemName);
}

QString volumeTop(const QString &folder, quint64 device)
{
    QString current = PathUtils::canonical(folder);
    while (current != u"/") {
        const QString parent = PathUtils::parentPath(current);
        struct ::stat values {};
        if (::stat(parent.toUtf8().constData(), &values) != 0 || quint64(values.st_dev) != device) {
            break;
        }
        current = parent;
    }
    return current;
}

} // namespace

TrashLocation TrashLocation::standard()
{
    QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return TrashLocation{dataHome, volumeTop};
}

Trash::Trash(TrashLocation location) : m_location(std::move(location))
{
    if (!m_location.topDirectory) {
        m_location.topDirectory = volumeTop;
    }
}

QString Trash::homeTrashFilesPath() const
{
    return PathUtils::standardized(QDir(m_location.dataHome).absolutePath() + QStringLiteral("/Trash/files"));
}

TrashResult Trash::moveToTrash(const QString &allowedRoot, const QString &itemPath,
                               const TrashCheck &check) const
{
    const QString root = PathUtils::standardized(allowedRoot);
    const QString item = PathUtils::standardized(itemPath);
    const QString itemName = PathUtils::lastComponent(item);
    if (!root.startsWith(u'/') || !PathUtils::isStrictlyInside(item, root)) {
        return failure(TrashFailure::outsideAllowedRoot,
                       QStringLiteral("“%1” is outside the folder it may be moved from.").arg(itemName));
    }

    // Descend by descriptors: each folder below the root is opened without
    // following links, and the item is then named relative to its folder.
    UniqueFd folder(::open(root.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid()) {
        return lookupFailure(-1, {}, root, errno);
    }
    const QStringList parts = item.mid(root == u"/" ? 1 : root.size() + 1).split(u'/');
    QString walked = root == u"/" ? QString() : root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray part = parts.at(i).toUtf8();
        walked += QLatin1Char('/') + parts.at(i);
        UniqueFd next(::openat(folder.get(), part.constData(), directoryFlags));
        if (!next.isValid()) {
            return lookupFailure(folder.get(), part, walked, errno);
        }
        folder = std::move(next);
    }
    const QByteArray name = parts.constLast().toUtf8();
    struct ::stat values {};
    if (::fstatat(folder.get(), name.constData(), &values, AT_SYMLINK_NOFOLLOW) != 0) {
        return lookupFailure(-1, {}, item, errno);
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

    // The Trash is chosen by the volume of the folder that holds the item,
    // not by the item's own device: a mount point chosen as the item, or a
    // file on an overlay that reports its layer's device, is still in that
    // folder's volume, and a Trash beside it would only hide it.
    struct ::stat folderValues {};
    if (::fstat(folder.get(), &folderValues) != 0) {
        return lookupFailure(-1, {}, PathUtils::parentPath(item), errno);
    }
    const quint64 folderDevice = quint64(folderValues.st_dev);
    const QString homeTrash = PathUtils::standardized(QDir(m_location.dataHome).absolutePath()
                                                      + QStringLiteral("/Trash"));
    const std::optional<quint64> homeDevice = deviceOfNearestFolder(homeTrash);
    TrashFolderResult trash;
    if (homeDevice == folderDevice) {
        trash = openHomeTrash(homeTrash, itemName);
    } else {
        const QString top = m_location.topDirectory(PathUtils::parentPath(item), folderDevice);
        trash = openVolumeTrash(top.isEmpty() ? QStringLiteral("/") : top, itemName);
    }
    if (!trash.folder) {
        return systemFailure(TrashFailure::moveFailed, *trash.error);
    }
    const TrashFolder &target = *trash.folder;

    const QByteArray info = infoContent(item);
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        const QByteArray trashedName = trashName(name, attempt);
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

        const int renameError = renameNoReplace(folder.get(), name, target.files.get(), trashedName);
        if (renameError != 0) {
            ::unlinkat(target.info.get(), infoName.constData(), 0);
            if (renameError == EEXIST) {
                continue;
            }
            if (renameError == ENOENT) {
                return systemFailure(TrashFailure::missing, PlatformError::fromErrno(ENOENT, item));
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

        const QString trashedPath = target.path + QStringLiteral("/files/") + QString::fromUtf8(trashedName);
        struct ::stat movedValues {};
        const bool found = ::fstatat(target.files.get(), trashedName.constData(), &movedValues,
                                     AT_SYMLINK_NOFOLLOW) == 0;
        if (found && FileStat::fromSystem(movedValues).sameItemAndContent(checked)) {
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
        if (renameNoReplace(target.files.get(), trashedName, folder.get(), name) == 0) {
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
