#pragma once

#include "platform/FileStat.h"
#include "platform/PlatformError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Renames `fromName` in `fromFolder` to `toName` in `toFolder` without
// replacing anything there; 0 or the system's error number.
using TrashRename = std::function<int(int fromFolder, const QByteArray &fromName, int toFolder,
                                      const QByteArray &toName)>;

// Where the Trash folders are and how items get there. Injected so tests
// never reach the real ones and can make a rename fail.
struct TrashLocation final {
    // The home Trash is dataHome + "/Trash".
    QString dataHome;
    // The top folder of the mount that holds `folder` (on `device`), for
    // items the home Trash cannot take. Default: the highest folder above it
    // on the same device and mount.
    std::function<QString(const QString &folder, quint64 device)> topDirectory;
    // Default: renameat2 with RENAME_NOREPLACE.
    TrashRename rename = {};
    // The mount points in force, with links resolved as the kernel lists
    // them; none when they cannot be read. Default: /proc/self/mountinfo.
    std::function<std::optional<QStringList>()> mountPoints = {};

    // $XDG_DATA_HOME, else ~/.local/share, and the mount point lookup.
    static TrashLocation standard();
};

// What the caller's check sees: the item as it is just before the move.
struct TrashCandidate final {
    QString path;
    FileStat stat;
};

// Returns the caller's own sentence to refuse the item, or nothing to let it go.
using TrashCheck = std::function<std::optional<QString>(const TrashCandidate &)>;

// What a move is about to leave in a Trash: the name it took there, the
// item that will stand under it and the date its info file gives. Together
// they tell that very item from anything put under that name later.
struct TrashReservation final {
    QString trashedPath;
    quint64 device = 0;
    quint64 inode = 0;
    // DeletionDate= of the info file, as written.
    QString deletionDate;
    // The file system id (statfs f_fsid) of the Trash's "files" folder; 0
    // where the file system has none. Missing in a reservation recorded
    // before volumes were told by it: there the device alone tells.
    std::optional<quint64> fileSystemId = std::nullopt;
    // The move used the home Trash, whatever its path was spelt as then.
    bool homeTrash = false;

    friend bool operator==(const TrashReservation &, const TrashReservation &) = default;
};

// Hears what the item is about to become in the Trash: its info file is
// written and the rename comes next, so a record made here names the item
// before it moves. Heard again when the Trash has to take another name.
using TrashReserved = std::function<void(const TrashReservation &reservation)>;

enum class TrashFailure {
    none,
    outsideAllowedRoot,
    // The item or a folder between the root and the item is a link.
    symbolicLink,
    missing,
    // The item's values could not be read.
    unreadable,
    refused,
    // The item moved was not the one checked; it was put back.
    changed,
    // A file system is mounted at or below the item (or the mounts could
    // not be read to rule that out): emptying the Trash would delete it.
    holdsMount,
    moveFailed,
};

struct TrashResult final {
    TrashFailure failure = TrashFailure::none;
    // Absolute, inside a Trash "files" folder. Set on success, and on
    // `changed` when the item could not be put back and stays in the Trash.
    QString trashedPath;
    // For a refusal the check's sentence; otherwise a description, ending
    // in the system's own words where it gave the error.
    QString message;
    // The system's error behind `missing`, `unreadable` and `moveFailed`.
    std::optional<PlatformError> error;

    bool succeeded() const { return failure == TrashFailure::none; }
};

// What a Trash tells of the item a move reserved a name for.
enum class TrashPresence {
    held,
    // Not there, something else is there, or the Trash is one a move would
    // not use (a link, another user's folder), on the volume the move used.
    absent,
    // The Trash cannot be looked into now: a volume that is not mounted,
    // another volume in its place, or a folder or info file the system
    // refuses to read. Nothing can be told yet.
    unseen,
};

// Our own freedesktop.org Trash. Only ever renames: an item that cannot be
// renamed into a Trash on its own volume is not moved at all.
class Trash final {
public:
    explicit Trash(TrashLocation location = TrashLocation::standard());

    // Moves the item at `itemPath`, which must lie strictly inside
    // `allowedRoot` (both standardized). Folders above the root may be
    // reached through links; the root itself and every folder below it are
    // opened without following one, so a link swapped in after a check
    // cannot redirect the move. `check` sees the item's values just before
    // the move; after the move they are compared again and a different item
    // is moved back. An item the home Trash cannot take by a rename (a bind
    // mount on its device) goes to the Trash of its own mount. An item with
    // a mount point at or below it is never moved. `reserved` hears each
    // name taken for the item just before the rename into it.
    TrashResult moveToTrash(const QString &allowedRoot, const QString &itemPath, const TrashCheck &check = {},
                            const TrashReserved &reserved = {}) const;

    // Whether the Trash holds the very item `reservation` names, moved from
    // `originalPath`: under that name in the home Trash or in a volume's
    // Trash that a move would use, with the info file that move created
    // (its Path= naming `originalPath`, its date) and the same inode where
    // inodes can be compared (the same device, or a file system that keeps
    // them across mounts). A volume mounted again under another device
    // number still holds it. Absent only where the Trash is provably the
    // volume the move used (the same device and file system id, or the same
    // nonzero file system id); another volume in its place, or an info file
    // that cannot be read, tells nothing yet. Whatever stands at
    // `originalPath` now has no say. The home Trash is never out of sight:
    // without its "files" folder it was emptied.
    TrashPresence presence(const TrashReservation &reservation, const QString &originalPath) const;

    // Removes the info file a move from `originalPath` wrote for
    // `reservation` when the move ended before its rename: only while
    // nothing stands under that name, the info file is that move's (its
    // Path= and date) and the Trash is provably on the volume the move used.
    // Returns whether it removed one.
    bool removeUnusedInfo(const TrashReservation &reservation, const QString &originalPath) const;

    // The home Trash's "files" folder ("Show Trash"); it may not exist yet.
    QString homeTrashFilesPath() const;

private:
    TrashLocation m_location;
    // The home Trash folder, standardized.
    QString m_homeTrash;
};
