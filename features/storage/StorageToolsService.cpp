/*
 * Scans folders for large files or for sets of identical files and returns a sorted report. Both
 * scans create their own worker pool, reduce the requested roots to ones that don't overlap, and
 * walk these one after another into a single list of files and issues. After that, one sorts by
 * size, while the other hashes the files and groups them by key. Unreadable places become issues
 * beside whatever was found, whereas cancellation during the walk or the hashing discards
 * everything. Scan results live in locals, not in the object.
 */
#include "features/storage/StorageToolsService.h"

#include "core/Formatting.h"

#include "features/storage/DuplicateHashing.h"
#include "features/storage/StorageWalk.h"
#include "features/storage/WorkerPool.h"
#include "platform/PathUtils.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <vector>

// The combined result of all walked roots, in root order. Both scans move its contents into their
// reports.
struct StorageToolsService::Walk {
    std::vector<WalkedFile> files;
    QList<StorageScanIssue> issues;
};

namespace {

// Code point order, which plain UTF-16 comparison gets wrong for characters
// beyond the basic plane against those from U+E000 up.
bool plainLess(const QString &a, const QString &b)
{
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y) {
            continue;
        }
        // Lifts surrogates above the units from U+E000 up and closes the gap they leave. U+FF5E
        // ranks as 0xF75E and U+1F600, which starts with 0xD83D, as 0xF83D, so U+FF5E sorts first,
        // although its raw unit is larger.
        auto rank = [](char16_t unit) -> int {
            if (unit >= 0xD800 && unit < 0xE000) {
                return unit + 0x2000;
            }
            return unit >= 0xE000 ? unit - 0x800 : unit;
        };
        return rank(x) < rank(y);
    }
    // With one string a prefix of the other, the shorter goes first; equal strings give false, as
    // sorting requires.
    return a.size() < b.size();
}

StorageScanIssue issue(const QString &location, const QString &message)
{
    StorageScanIssue result;
    result.location = location;
    result.message = message;
    return result;
}

} // namespace

StorageToolsService::StorageToolsService(FileWalker walker, HashOpener opener, int threads)
    : m_walker(std::move(walker)), m_opener(std::move(opener)), m_threads(threads)
{
    // An empty std::function would throw when called, so the default argument is replaced by the
    // real opener here.
    if (!m_opener) {
        m_opener = [](const QString &path) { return HashSource::open(path); };
    }
}

QString StorageToolsService::folderUnreadableMessage()
{
    return QStringLiteral("This folder could not be read. Check its location and access.");
}

QString StorageToolsService::folderMissingMessage()
{
    return QStringLiteral("This folder was not found.");
}

QString StorageToolsService::folderBlockedMessage()
{
    return QStringLiteral("The system blocked this folder. Recheck it in File Access Setup.");
}

QString StorageToolsService::skippedItemsMessage(int count)
{
    // Only a count of exactly 1 drops the plural "s".
    return QStringLiteral("Skipped %1 protected or unreadable item%2. Results are partial.")
        .arg(QString::number(count), count == 1 ? QString() : QStringLiteral("s"));
}

QString StorageToolsService::duplicateVerificationLocation()
{
    return QStringLiteral("Duplicate verification");
}

QString StorageToolsService::unreadableFilesMessage(int count)
{
    return QStringLiteral("Skipped %1 file%2 that could not be read completely.")
        .arg(QString::number(count), count == 1 ? QString() : QStringLiteral("s"));
}

int StorageToolsService::threadCount() const
{
    // Zero and negative values both select the default count.
    return m_threads > 0 ? m_threads : WorkerPool::defaultThreadCount();
}

QList<QString> StorageToolsService::normalizedRoots(const QList<QString> &roots) const
{
    QList<QString> resolved;
    for (const QString &root : roots) {
        // Resolving first lets two spellings of one folder compare equal below.
        resolved.append(PathUtils::canonical(PathUtils::standardized(root)));
    }
    // An outer folder's path is shorter than any path inside it, so sorting by length puts it into
    // kept before its subfolders are tested. Given "/a/b" and "/a", "/a" comes first and "/a/b" is
    // then dropped as covered. Without the sort both would stay and the files in "/a/b" would be
    // listed twice.
    std::stable_sort(resolved.begin(), resolved.end(),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
    QList<QString> kept;
    for (const QString &candidate : resolved) {
        // isStrictlyInside also holds for "/" as the outer folder, which a
        // plain prefix test with "/" appended would miss and walk twice.
        const bool covered = std::any_of(kept.begin(), kept.end(), [&](const QString &root) {
            return candidate == root || PathUtils::isStrictlyInside(candidate, root);
        });
        if (!covered) {
            kept.append(candidate);
        }
    }
    return kept;
}

std::optional<StorageToolsService::Walk> StorageToolsService::enumerateFiles(WorkerPool &pool,
                                                                             const QList<QString> &roots,
                                                                             qint64 minimumSize,
                                                                             const std::stop_token &stop) const
{
    Walk walk;
    for (const QString &root : normalizedRoots(roots)) {
        if (stop.stop_requested()) {
            return std::nullopt;
        }
        // A root that isn't absolute is reported and passed over; the remaining roots are still
        // walked.
        if (!root.startsWith(QLatin1Char('/'))) {
            walk.issues.append(issue(root, folderUnreadableMessage()));
            continue;
        }
        std::optional<RootWalk> result = walkStorageRoot(m_walker, pool, root, minimumSize, stop);
        // No result means the walk was cancelled, so files from earlier roots are dropped as well.
        if (!result) {
            return std::nullopt;
        }
        std::move(result->files.begin(), result->files.end(), std::back_inserter(walk.files));
        // Files read from this root are already kept, so an issue marks the results as partial. A
        // missing or blocked root gets its own sentence in place of the count.
        if (result->skipped > 0) {
            QString message = skippedItemsMessage(result->skipped);
            if (result->rootStatus == FolderReadStatus::missing) {
                message = folderMissingMessage();
            } else if (result->rootStatus == FolderReadStatus::blocked) {
                message = folderBlockedMessage();
            }
            walk.issues.append(issue(PathUtils::lastComponent(root), message));
        }
    }
    return walk;
}

std::optional<LargeFileScanReport> StorageToolsService::scanLargeFiles(const QList<QString> &roots,
                                                                       qint64 minimumSize,
                                                                       std::stop_token stop) const
{
    WorkerPool pool(threadCount());
    std::optional<Walk> walk = enumerateFiles(pool, roots, minimumSize, stop);
    if (!walk) {
        return std::nullopt;
    }
    LargeFileScanReport report;
    report.files.reserve(qsizetype(walk->files.size()));
    for (WalkedFile &file : walk->files) {
        report.files.append(std::move(file.item));
    }
    // Largest first; equal sizes fall back to the path in code point order, which doesn't vary
    // with the locale.
    std::stable_sort(report.files.begin(), report.files.end(),
                     [](const StorageFileItem &a, const StorageFileItem &b) {
                         if (a.size != b.size) {
                             return a.size > b.size;
                         }
                         return plainLess(a.url, b.url);
                     });
    report.issues = std::move(walk->issues);
    report.completedAt = Date::now();
    return report;
}

std::optional<DuplicateFileScanReport> StorageToolsService::scanDuplicates(const QList<QString> &roots,
                                                                          qint64 minimumSize,
                                                                          std::stop_token stop) const
{
    WorkerPool pool(threadCount());
    std::optional<Walk> walk = enumerateFiles(pool, roots, minimumSize, stop);
    if (!walk) {
        return std::nullopt;
    }
    // Must run before the items are moved out of walk->files below, since hashing reads them and
    // returns its keys by their positions.
    std::optional<DuplicateHashes> hashes = hashDuplicateCandidates(walk->files, m_opener, pool, stop);
    if (!hashes) {
        return std::nullopt;
    }
    if (hashes->unreadable > 0) {
        walk->issues.append(issue(duplicateVerificationLocation(), unreadableFilesMessage(hashes->unreadable)));
    }

    // Lists per key in walk order, keys in order of first appearance.
    QHash<QString, qsizetype> groupIndex;
    QList<DuplicateFileGroup> lists;
    for (std::size_t i = 0; i < walk->files.size(); ++i) {
        const std::optional<QString> &key = hashes->keys[i];
        if (!key) {
            continue;
        }
        // Positions in lists start at 0, so -1 can stand for a key not seen yet.
        qsizetype index = groupIndex.value(*key, -1);
        if (index < 0) {
            index = lists.size();
            groupIndex.insert(*key, index);
            lists.append(DuplicateFileGroup{*key, {}});
        }
        lists[index].files.append(std::move(walk->files[i].item));
    }

    const QCollator finderOrder = localizedStandardCollator();
    DuplicateFileScanReport report;
    for (DuplicateFileGroup &group : lists) {
        // A key held by a single file has no second copy to report.
        if (group.files.size() < 2) {
            continue;
        }
        // Paths the collator treats as equal keep their walk order.
        std::stable_sort(group.files.begin(), group.files.end(),
                         [&finderOrder](const StorageFileItem &a, const StorageFileItem &b) {
                             return finderOrder.compare(a.url, b.url) < 0;
                         });
        report.groups.append(std::move(group));
    }
    // Groups that free the most come first: three files of 10 bytes free 20 and precede two of 15
    // bytes, which free 15. Ties compare the keys as text, so a key starting "10:" precedes one
    // starting "5:".
    std::stable_sort(report.groups.begin(), report.groups.end(),
                     [](const DuplicateFileGroup &a, const DuplicateFileGroup &b) {
                         if (a.reclaimableBytes() != b.reclaimableBytes()) {
                             return a.reclaimableBytes() > b.reclaimableBytes();
                         }
                         return plainLess(a.checksum, b.checksum);
                     });
    report.issues = std::move(walk->issues);
    report.completedAt = Date::now();
    return report;
}
