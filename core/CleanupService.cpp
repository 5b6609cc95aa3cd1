#include "core/CleanupService.h"

#include "core/CleanupRoots.h"
#include "core/CleanupSafetyError.h"
#include "core/WatchedMove.h"
#include "platform/FileStat.h"
#include "platform/PathUtils.h"
#include "platform/StandardLocations.h"

#include <QUuid>

#include <cerrno>
#include <optional>

namespace {

// The kind of item each category finds: build caches are folders, the rest
// plain files. Anything else in its place (a FIFO, a socket, a folder where a
// log was) is not what the user reviewed.
bool hasApprovedType(CleanupCategory category, const FileStat &stat)
{
    return category == CleanupCategory::developerCaches ? stat.isDirectory() : stat.isRegularFile();
}

// The item as checked: where it is and which root it may move from.
struct Validated {
    QString path;
    QString root;
};

struct Validation {
    std::optional<Validated> item;
    QString refusal;
};

Validation refuse(CleanupSafetyError error)
{
    return {std::nullopt, description(error)};
}

Validation validate(const CleanupRoots &roots, const CleanupFinding &finding)
{
    const QString path = PathUtils::standardized(finding.url);
    const FileStatResult attributes = readFileStat(path);
    if (!attributes.stat) {
        // Gone since the scan too: the system's own words say so.
        return {std::nullopt, attributes.error.value_or(PlatformError::fromErrno(ENOENT, path)).description};
    }
    if (attributes.stat->isSymbolicLink()) {
        return refuse(CleanupSafetyError::symbolicLink);
    }
    const QString root = roots.root(finding.category);
    if (finding.category == CleanupCategory::downloadedInstallers
        && !isInstallerExtension(PathUtils::pathExtension(PathUtils::lastComponent(path)))) {
        return refuse(CleanupSafetyError::unsupportedType);
    }
    if (root.isEmpty() || !path.startsWith(QString(root + u'/'))) {
        return refuse(CleanupSafetyError::outsideAllowedLocation);
    }
    if (!hasApprovedType(finding.category, *attributes.stat)) {
        return refuse(CleanupSafetyError::unsupportedType);
    }
    return {Validated{path, root}, {}};
}

QString trashFailureMessage(const TrashResult &result)
{
    switch (result.failure) {
    case TrashFailure::outsideAllowedRoot:
        return description(CleanupSafetyError::outsideAllowedLocation);
    case TrashFailure::symbolicLink:
        return description(CleanupSafetyError::symbolicLink);
    case TrashFailure::none:
    case TrashFailure::missing:
    case TrashFailure::unreadable:
    case TrashFailure::refused:
    case TrashFailure::changed:
    case TrashFailure::holdsMount:
    case TrashFailure::moveFailed:
        break;
    }
    return result.message;
}

} // namespace

CleanupReceipt CleanupService::moveToTrash(const QList<CleanupFinding> &findings,
                                           const RemovalWatch<CleanupOutcome> &watch) const
{
    const Trash trash(trashLocation);
    QList<CleanupOutcome> outcomes;
    outcomes.reserve(findings.size());
    for (const CleanupFinding &finding : findings) {
        outcomes.append(moveOne(trash, finding, watch));
    }
    return CleanupReceipt{QUuid::createUuid(), now(), outcomes};
}

CleanupOutcome CleanupService::moveOne(const Trash &trash, const CleanupFinding &finding,
                                       const RemovalWatch<CleanupOutcome> &watch) const
{
    CleanupOutcome outcome{QUuid::createUuid(), finding.displayName, finding.url, std::nullopt,
                           finding.size, false, {}};
    const Validation validation = validate(CleanupRoots{homeDirectory, downloadsDirectory}, finding);
    if (!validation.item) {
        outcome.message = validation.refusal;
        return outcome;
    }
    CleanupOutcome ifMoved = outcome;
    ifMoved.succeeded = true;
    ifMoved.message = QStringLiteral("Moved to Trash");
    WatchedMove move(watch, ifMoved);
    // The path as found may hold ".." after a link and so name another file
    // than the one just checked: move the checked path, descending from the
    // root by descriptors so no link swapped in since can redirect it.
    const TrashResult result = trash.moveToTrash(
        validation.item->root, validation.item->path,
        [category = finding.category](const TrashCandidate &candidate) -> std::optional<QString> {
            if (!hasApprovedType(category, candidate.stat)) {
                return description(CleanupSafetyError::unsupportedType);
            }
            return std::nullopt;
        },
        move.reserved());
    CleanupOutcome ended = ifMoved;
    if (!result.succeeded()) {
        ended = outcome;
        ended.message = trashFailureMessage(result);
    }
    // An item swapped after the check that could not be put back is in the
    // Trash even though it failed; the receipt says where.
    if (!result.trashedPath.isEmpty()) {
        ended.trashedPath = result.trashedPath;
    }
    return move.finish(ended);
}

QString CleanupService::defaultHomeDirectory()
{
    return StandardLocations::homeDirectory();
}

QString CleanupService::defaultDownloadsDirectory()
{
    return StandardLocations::downloadsFolder();
}
