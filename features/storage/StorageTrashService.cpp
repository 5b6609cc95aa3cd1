#include "features/storage/StorageTrashService.h"

#include "core/WatchedMove.h"
#include "features/storage/StorageToolSafetyError.h"
#include "platform/FileStat.h"
#include "platform/PathUtils.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// Steps that need the item as it is now: run by the Trash on the item it is
// about to move.
std::optional<StorageToolSafetyError> validate(const StorageFileItem &item, const FileStat &current)
{
    if (current.isSymbolicLink()) {
        return StorageToolSafetyError::symbolicLink;
    }
    if (!current.isRegularFile()) {
        return StorageToolSafetyError::notRegularFile;
    }
    if (current.size != item.size) {
        return StorageToolSafetyError::fileChanged;
    }
    if (item.modifiedAt) {
        const Date now = Date::fromSecondsSinceReferenceDate(double(current.modifiedSeconds)
                                                             - Date::referenceDateUnixSeconds
                                                             + double(current.modifiedNanoseconds) / 1e9);
        // Whole microseconds: dates this far from the reference carry about
        // 0.1 µs of rounding, which must not push exactly 1.0 s over.
        const qint64 micros = std::llround(std::abs(now.secondsSince(*item.modifiedAt)) * 1e6);
        if (micros > std::llround(StorageTrashService::modificationDateTolerance * 1e6)) {
            return StorageToolSafetyError::fileChanged;
        }
    }
    return std::nullopt;
}

CleanupOutcome outcome(const StorageFileItem &item)
{
    CleanupOutcome result;
    result.id = QUuid::createUuid();
    result.displayName = item.displayName();
    result.originalPath = item.url;
    result.size = item.size;
    return result;
}

CleanupOutcome refused(CleanupOutcome result, const QString &message)
{
    result.succeeded = false;
    result.trashedPath.reset();
    result.message = message;
    return result;
}

CleanupOutcome moved(CleanupOutcome result)
{
    result.succeeded = true;
    result.message = QStringLiteral("Moved to Trash");
    return result;
}

// The file's outcome once the Trash has had it.
CleanupOutcome afterMove(const CleanupOutcome &base, const TrashResult &result, const QString &itemPath)
{
    const QString outside = localizedDescription(StorageToolSafetyError::outsideScanScope);
    switch (result.failure) {
    case TrashFailure::none: {
        CleanupOutcome inTrash = moved(base);
        if (!result.trashedPath.isEmpty()) {
            inTrash.trashedPath = result.trashedPath;
        }
        return inTrash;
    }
    case TrashFailure::outsideAllowedRoot:
        return refused(base, outside);
    case TrashFailure::symbolicLink: {
        // The Trash refuses a link on the way as well as in the item's place.
        const FileStatResult now = readFileStat(itemPath);
        const bool itemIsLink = now.stat && now.stat->isSymbolicLink();
        return refused(base, itemIsLink ? localizedDescription(StorageToolSafetyError::symbolicLink) : outside);
    }
    case TrashFailure::changed: {
        // Swapped or changed between the check and the move, and put back.
        // Only when putting it back failed does the Trash's own sentence say
        // where the file is now, and the receipt records it.
        if (result.trashedPath.isEmpty()) {
            return refused(base, localizedDescription(StorageToolSafetyError::fileChanged));
        }
        CleanupOutcome inTrash = refused(base, result.message);
        inTrash.trashedPath = result.trashedPath;
        return inTrash;
    }
    case TrashFailure::missing:
    case TrashFailure::unreadable:
    case TrashFailure::moveFailed:
    case TrashFailure::refused:
    case TrashFailure::holdsMount:
        break;
    }
    return refused(base, result.message);
}

} // namespace

StorageTrashService::StorageTrashService(TrashLocation location) : m_trash(std::move(location)) {}

CleanupReceipt StorageTrashService::moveToTrash(const QList<StorageFileItem> &items,
                                                const QList<QString> &allowedRoots,
                                                const RemovalWatch<CleanupOutcome> &watch) const
{
    QList<QString> roots;
    for (const QString &root : allowedRoots) {
        roots.append(PathUtils::canonical(PathUtils::standardized(root)));
    }
    CleanupReceipt receipt;
    receipt.id = QUuid::createUuid();
    for (const StorageFileItem &item : items) {
        receipt.outcomes.append(move(item, roots, watch));
    }
    receipt.createdAt = Date::now();
    return receipt;
}

CleanupOutcome StorageTrashService::move(const StorageFileItem &item, const QList<QString> &canonicalRoots,
                                        const RemovalWatch<CleanupOutcome> &watch) const
{
    const CleanupOutcome base = outcome(item);
    const QString outside = localizedDescription(StorageToolSafetyError::outsideScanScope);
    const QString scanned = PathUtils::standardized(item.url);

    // Containment on the fully resolved path: a root itself never counts,
    // and neither does a sibling whose name merely starts like the root.
    const QString resolved = PathUtils::canonical(scanned);
    const bool contained = std::any_of(canonicalRoots.begin(), canonicalRoots.end(), [&](const QString &root) {
        return PathUtils::isStrictlyInside(resolved, root);
    });
    if (!contained) {
        return refused(base, outside);
    }

    // The file is moved where the scan found it, from a resolved root that
    // holds that path as it stands: the scan only records resolved paths, so
    // a link on the way now (a root swapped for one) means the path leads
    // somewhere else, and the Trash refuses to follow it.
    const QString &itemPath = scanned;
    const auto root = std::find_if(canonicalRoots.begin(), canonicalRoots.end(), [&](const QString &candidate) {
        return PathUtils::isStrictlyInside(itemPath, candidate);
    });
    if (root == canonicalRoots.end()) {
        return refused(base, outside);
    }

    WatchedMove move(watch, moved(base));
    const TrashResult result = m_trash.moveToTrash(
        *root, itemPath,
        [&item](const TrashCandidate &candidate) {
            const std::optional<StorageToolSafetyError> error = validate(item, candidate.stat);
            return error ? std::optional<QString>(localizedDescription(*error)) : std::nullopt;
        },
        move.reserved());
    return move.finish(afterMove(base, result, itemPath));
}
