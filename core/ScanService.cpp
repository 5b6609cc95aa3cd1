/*
 * Looks for files that could be cleaned up in four stages (developer caches, old reports, old
 * logs, downloaded installers) and returns the findings and issues as one report. Each scan
 * creates a short-lived working object and runs a table of stages through it in order. A stage
 * lists or walks its root folder, filters what it meets, and hands back either findings or a
 * failure. Problems that do not end a stage go into an issue list the stages share. Cancelling
 * yields no report at all, whereas an unreadable location costs an issue and the scan goes on.
 */
#include "core/ScanService.h"

#include "core/CleanupRoots.h"
#include "core/FolderReadStatus.h"
#include "platform/PathUtils.h"
#include "platform/RunningApplications.h"
#include "platform/StandardLocations.h"

#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace {

const auto developerCachesLabel = QStringLiteral("Developer build caches");
const auto diagnosticReportsLabel = QStringLiteral("Diagnostic reports");
const auto applicationLogsLabel = QStringLiteral("Application logs");
const auto downloadsLabel = QStringLiteral("Downloads");

const auto blockedMessage =
    QStringLiteral("The system blocked access to part or all of this location. Those items were skipped.");
const auto unreadableMessage = QStringLiteral(
    "Some items here could not be read. The scan continued with the locations it could access.");
const auto downloadsSkippedMessage =
    QStringLiteral("Skipped. Check Downloads in File Access Setup to include old installers.");

const auto xcodeBundleIdentifier = QStringLiteral("com.apple.dt.Xcode");

// In bytes, 10 × 1024 × 1024. The test is "less than", so a file of exactly this size is kept.
constexpr qint64 minimumInstallerSize = 10'485'760;

// One old-file stage: where it walks and what it keeps.
struct OldFileRule {
    // Picks the root folder to walk and the label for issues, as well as marking the findings.
    CleanupCategory category;
    int olderThanDays;
    // Lower case and without the dot, because only the extension of the examined path is lowered
    // before the comparison.
    std::initializer_list<const char *> allowedExtensions;
    // Inclusive, in bytes.
    qint64 minimumSize;
    // The most findings the stage returns; reaching it ends the walk.
    qsizetype limit;
    FindingRecommendation recommendation;
    const char *reason;
};

// The minimum of 1 byte leaves out empty reports.
const OldFileRule diagnosticReportsRule{
    CleanupCategory::diagnosticReports, 14, {"crash", "ips", "diag", "hang", "spin"}, 1, 500,
    FindingRecommendation::recommended, "An old diagnostic report retained for troubleshooting."};

// With a minimum of 65,536 bytes (64 KiB), a log of 65,535 bytes is passed over however old it is.
// The 30 days are also written into the reason text, so change both together.
const OldFileRule applicationLogsRule{
    CleanupCategory::applicationLogs, 30, {"log", "txt"}, 65'536, 500,
    FindingRecommendation::recommended, "An application log not modified in at least 30 days."};

// "Report.CRASH" matches "crash"; a path without an extension matches nothing in the rules' lists.
bool hasExtension(const QString &path, std::initializer_list<const char *> extensions)
{
    const QString extension = PathUtils::pathExtension(path).toLower();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char *candidate) { return extension == QLatin1String(candidate); });
}

Date modificationDate(const FileStat &stat)
{
    // The whole seconds are subtracted as integers before the fraction joins as a double. A file
    // changed 10 s and 500,000,000 ns after the reference date gives 10.5.
    return Date::fromSecondsSinceReferenceDate(
        double(stat.modifiedSeconds - qint64(Date::referenceDateUnixSeconds))
        + double(stat.modifiedNanoseconds) / 1e9);
}

int categoryOrder(CleanupCategory category)
{
    // The order of the enum's cases is the order of the report. A category missing from them would
    // get the count of cases and so sort last.
    const auto cases = allCases<CleanupCategory>();
    return int(std::find(cases.begin(), cases.end(), category) - cases.begin());
}

QString developerCacheName(const QString &folderName)
{
    // DerivedData appends a hash to the project name; the user knows the project.
    static const QRegularExpression hashSuffix(QStringLiteral("-[A-Za-z0-9]{12,}$"));
    // "Notes-abcdefghijkl" becomes "Notes", while "My-App" stays whole because "App" is shorter
    // than 12 characters. The copy is needed since remove() edits in place.
    return QString(folderName).remove(hashSuffix);
}

// When `failure` is set the findings are ignored; a cancellation travels as a failure too.
struct StageResult {
    QList<CleanupFinding> findings;
    std::optional<PlatformError> failure;
};

struct Measurement {
    qint64 bytes = 0;
    qint64 files = 0;
};

// Turns an error into at most one issue per label and kind.
void appendIssue(const QString &label, const PlatformError &error, QList<ScanIssue> &issues)
{
    const FolderReadStatus status = FolderReadStatus::classify(error);
    // A location that does not exist has nothing to clean and nothing to report, and a
    // cancellation is the user's own doing.
    if (status == FolderReadStatus::missing || error.domain == PlatformError::Domain::cancelled) {
        return;
    }
    const bool requiresPermission = status == FolderReadStatus::blocked;
    // Ten unreadable caches give one issue. A label can still have two: one for blocked access and
    // one for other read errors.
    const bool alreadyReported = std::any_of(issues.begin(), issues.end(), [&](const ScanIssue &issue) {
        return issue.location == label && issue.requiresPermission == requiresPermission;
    });
    if (alreadyReported) {
        return;
    }
    issues.append(ScanIssue{QUuid::createUuid(), label,
                            requiresPermission ? blockedMessage : unreadableMessage,
                            requiresPermission});
}

// Stands in when a listed item has neither metadata nor an error of its own.
PlatformError unknownReadError()
{
    return PlatformError::make(PlatformError::Domain::file, PlatformError::fileReadUnknown,
                               QStringLiteral("The item could not be read."));
}

// One scan's working state; lives for one call of scan().
class ScanRun final {
public:
    // Keeps a reference to the service, which must outlive this object.
    ScanRun(const ScanService &service, std::stop_token stop)
        : m_service(service), m_stop(std::move(stop)),
          m_roots{service.homeDirectory, service.downloadsDirectory}
    {
    }

    // Public because scan() adds to it as well. Issues noted before a stage fails stay, although
    // that stage's findings are dropped.
    QList<ScanIssue> issues;

    bool isCancelled() const { return m_stop.stop_requested(); }

    StageResult scanDeveloperCaches()
    {
        const DirectoryListing listing =
            m_service.listDirectory(m_roots.root(CleanupCategory::developerCaches));
        if (listing.failure) {
            return {{}, listing.failure};
        }
        // Asked once, before the loop, so the findings of one scan agree on their recommendation
        // and reason even if Xcode starts or quits meanwhile.
        const bool xcodeRuns = m_service.isApplicationRunning(xcodeBundleIdentifier);
        const auto recommendation =
            xcodeRuns ? FindingRecommendation::review : FindingRecommendation::recommended;
        const QString reason = xcodeRuns
            ? QStringLiteral("Xcode is open. Review this recreatable build cache before removing it.")
            : QStringLiteral("Xcode recreates DerivedData the next time the project builds.");

        StageResult result;
        for (const ListedItem &item : listing.items) {
            if (isCancelled()) {
                return {{}, PlatformError::cancelledError()};
            }
            const std::optional<FileStat> stat = readMetadata(item, developerCachesLabel);
            // An item without metadata has had its issue added by readMetadata, so it is just
            // passed over. Loose files and links are not caches to offer.
            if (!stat || !stat->isDirectory() || stat->isSymbolicLink()) {
                continue;
            }
            const std::optional<Measurement> measurement = directoryMeasurement(item.path, *stat);
            // Nothing comes back only on cancellation; a folder read in part still returns what
            // could be counted.
            if (!measurement) {
                return {{}, PlatformError::cancelledError()};
            }
            if (measurement->bytes <= 0) {
                continue;
            }
            // One finding stands for the whole folder. Its date is that of the folder itself, not
            // of the newest file inside.
            result.findings.append(CleanupFinding{
                QUuid::createUuid(), CleanupCategory::developerCaches,
                developerCacheName(PathUtils::lastComponent(item.path)), item.path,
                measurement->bytes, modificationDate(*stat), reason, recommendation,
                measurement->files});
        }
        return result;
    }

    StageResult scanDiagnosticReports() { return oldFiles(diagnosticReportsRule); }
    StageResult scanApplicationLogs() { return oldFiles(applicationLogsRule); }

    StageResult scanDownloadedInstallers()
    {
        const Date cutOff = cutOffDate(90);
        // Sub-folders are not looked into: only what the user left on top.
        const DirectoryListing listing =
            m_service.listDirectory(m_roots.root(CleanupCategory::downloadedInstallers));
        if (listing.failure) {
            return {{}, listing.failure};
        }
        StageResult result;
        for (const ListedItem &item : listing.items) {
            if (isCancelled()) {
                return {{}, PlatformError::cancelledError()};
            }
            // Checked before the metadata, so an unreadable file of another type raises no issue.
            if (!isInstallerExtension(PathUtils::pathExtension(item.path))) {
                continue;
            }
            const std::optional<FileStat> stat = readMetadata(item, downloadsLabel);
            // A file modified exactly at the cut-off is still too recent; it must be strictly
            // older.
            if (!stat || !stat->isRegularFile() || stat->isSymbolicLink()
                || !(modificationDate(*stat) < cutOff) || stat->size < minimumInstallerSize) {
                continue;
            }
            result.findings.append(CleanupFinding{
                QUuid::createUuid(), CleanupCategory::downloadedInstallers,
                PathUtils::lastComponent(item.path), item.path, stat->size, modificationDate(*stat),
                QStringLiteral("A large installer or archive in Downloads that has not changed in "
                               "at least 90 days."),
                FindingRecommendation::review, 1});
        }
        return result;
    }

private:
    struct WalkResult {
        bool cancelled = false;
        // The caller turns this into an issue; it does not make the stage fail.
        std::optional<PlatformError> keptError;
    };

    // The walk rule: packages are never entered, links never followed, and
    // of the folders that could not be read only the first error that is not
    // a missing item is kept. An item whose own values cannot be read goes to
    // `unreadable` instead, so it can add its own issue beside that error.
    WalkResult walkTree(const QString &root, bool skipHidden, const FileWalker::Visitor &visit,
                        const std::function<void(const WalkError &)> &unreadable,
                        std::optional<std::pair<quint64, quint64>> expectedRoot = std::nullopt) const
    {
        WalkResult result;
        WalkOptions options;
        // Device and inode of the folder the walk must start from; left unset, whatever is at the
        // path is walked.
        options.expectedRoot = expectedRoot;
        options.skipHidden = skipHidden;
        options.skipPackageDescendants = true;
        const WalkEnd end = m_service.walker.walk(
            root, options, visit,
            [&](const WalkError &error) {
                // Errors on single items are passed on one by one, letting the caller decide which
                // of them matter.
                if (error.step == WalkStep::readItem) {
                    unreadable(error);
                } else if (!result.keptError
                           && FolderReadStatus::classify(error.error) != FolderReadStatus::missing) {
                    result.keptError = error.error;
                }
            },
            m_stop);
        // A walk the visitor stopped at its cap is not a cancellation, and its findings are kept.
        result.cancelled = end == WalkEnd::cancelled;
        return result;
    }

    // Measures the folder that was listed: one swapped in at its path since
    // counts as gone rather than being walked in its place. Nothing when
    // cancelled.
    std::optional<Measurement> directoryMeasurement(const QString &folder, const FileStat &listed)
    {
        Measurement measurement;
        // Hidden files are walked here, unlike in the old-file stages, since they take up space in
        // the cache as well.
        const WalkResult walk = walkTree(folder, false, [&](const WalkItem &item) {
            if (item.stat.isSymbolicLink()) {
                return WalkAction::skipDescendants;
            }
            if (item.stat.isRegularFile()) {
                measurement.bytes += item.stat.size;
                measurement.files += 1;
            }
            return WalkAction::proceed;
        }, [&](const WalkError &error) { appendIssue(developerCachesLabel, error.error, issues); },
        std::pair{listed.device, listed.inode});
        if (walk.cancelled) {
            return std::nullopt;
        }
        // The sizes gathered so far are still returned, so a partly unreadable cache is listed
        // with the bytes that could be counted.
        if (walk.keptError) {
            appendIssue(developerCachesLabel, *walk.keptError, issues);
        }
        return measurement;
    }

    StageResult oldFiles(const OldFileRule &rule)
    {
        // Tells just two categories apart: a rule for a third would be labelled as application
        // logs until it has a branch here.
        const QString label = rule.category == CleanupCategory::diagnosticReports
            ? diagnosticReportsLabel
            : applicationLogsLabel;
        const Date cutOff = cutOffDate(rule.olderThanDays);
        const QString reason = QString::fromUtf8(rule.reason);

        StageResult result;
        const WalkResult walk = walkTree(m_roots.root(rule.category), true, [&](const WalkItem &item) {
            // The cap keeps the first files met, not the oldest or largest.
            if (result.findings.size() >= rule.limit) {
                return WalkAction::stop;
            }
            // Folders usually leave here, and must proceed rather than be skipped so that the walk
            // goes down into them.
            if (!hasExtension(item.path, rule.allowedExtensions)) {
                return WalkAction::proceed;
            }
            if (item.stat.isSymbolicLink()) {
                return WalkAction::skipDescendants;
            }
            const Date modified = modificationDate(item.stat);
            // A folder named "old.log" gets this far; it is no finding, but its contents are still
            // walked.
            if (!item.stat.isRegularFile() || !(modified < cutOff) || item.stat.size < rule.minimumSize) {
                return WalkAction::proceed;
            }
            result.findings.append(CleanupFinding{
                QUuid::createUuid(), rule.category, item.displayName(), item.path, item.stat.size,
                modified, reason, rule.recommendation, 1});
            return WalkAction::proceed;
        }, [&](const WalkError &error) {
            // Files of other types are never read, so they cannot fail; nor
            // can anything past the cap, where the walk stops.
            if (result.findings.size() < rule.limit && hasExtension(error.path, rule.allowedExtensions)) {
                appendIssue(label, error.error, issues);
            }
        });
        if (walk.cancelled) {
            return {{}, PlatformError::cancelledError()};
        }
        // Even an unreadable root ends up here as an issue, so cancellation is the one failure
        // this method returns.
        if (walk.keptError) {
            appendIssue(label, *walk.keptError, issues);
        }
        return result;
    }

    std::optional<FileStat> readMetadata(const ListedItem &item, const QString &label)
    {
        // Adds the issue itself; callers only have to skip an item that comes back without
        // metadata.
        if (!item.stat) {
            appendIssue(label, item.error.value_or(unknownReadError()), issues);
        }
        return item.stat;
    }

    // N calendar days back in the user's time zone, the time of day kept.
    Date cutOffDate(int days) const
    {
        const Date now = m_service.now();
        const QDateTime local = now.toDateTime().toLocalTime();
        const QDateTime cutOff = local.addDays(-days);
        // With so early a cut-off no ordinary file counts as old, so a date that cannot be
        // computed leads to no findings rather than wrong ones.
        if (!local.isValid() || !cutOff.isValid()) {
            return Date::distantPast();
        }
        // Shift by the calendar's difference so the clock's sub-millisecond
        // fraction survives the round trip through QDateTime.
        return now.addingSeconds(double(local.msecsTo(cutOff)) / 1000.0);
    }

    const ScanService &m_service;
    std::stop_token m_stop;
    CleanupRoots m_roots;
};

struct Stage {
    // Reported as the stage begins, so it tells the share of the work already behind it.
    double fraction;
    const char *message;
    // A reference, so it must name a string that outlives the table, as the labels at the top do.
    const QString &label;
    StageResult (ScanRun::*run)();
};

// Downloads must stay last, because scan() recognises that stage by its position. Fractions rise
// in table order so that progress does not run backwards.
const std::array<Stage, 4> stages{
    Stage{0.05, "Checking developer build caches", developerCachesLabel,
          &ScanRun::scanDeveloperCaches},
    Stage{0.3, "Reviewing old diagnostic reports", diagnosticReportsLabel,
          &ScanRun::scanDiagnosticReports},
    Stage{0.55, "Reviewing old application logs", applicationLogsLabel,
          &ScanRun::scanApplicationLogs},
    Stage{0.8, "Checking downloaded installers", downloadsLabel,
          &ScanRun::scanDownloadedInstallers},
};

} // namespace

std::optional<ScanReport> ScanService::scan(const ProgressCallback &progress, std::stop_token stop) const
{
    const auto report = [&](double fraction, const QString &message) {
        // The callback may be empty; calling an empty std::function would throw.
        if (progress) {
            progress(ScanProgress{fraction, message});
        }
    };

    const Date startedAt = now();
    ScanRun run(*this, stop);
    QList<CleanupFinding> findings;
    for (const Stage &stage : stages) {
        if (run.isCancelled()) {
            return std::nullopt;
        }
        // Compares addresses, which works because the loop variable is a reference into the table
        // and not a copy.
        const bool isDownloads = &stage == &stages.back();
        if (isDownloads && !includesDownloads) {
            // Tells the user why there are no installers in the report. No permission is asked
            // for, since leaving Downloads out is a setting.
            run.issues.append(ScanIssue{QUuid::createUuid(), downloadsLabel, downloadsSkippedMessage, false});
            continue;
        }
        report(stage.fraction, QString::fromUtf8(stage.message));
        StageResult result = (run.*stage.run)();
        if (result.failure) {
            // A failed stage keeps nothing; a cancellation adds no issue.
            appendIssue(stage.label, *result.failure, run.issues);
        } else {
            findings.append(std::move(result.findings));
        }
    }
    // The check in the loop runs before each stage, so a stop during the last one is caught here.
    // Without it a report lacking that stage would pass as complete.
    if (run.isCancelled()) {
        return std::nullopt;
    }

    // Categories come in their fixed order, the largest finding first within each. Equal sizes
    // keep the order in which they were found.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const CleanupFinding &left, const CleanupFinding &right) {
                         const int leftOrder = categoryOrder(left.category);
                         const int rightOrder = categoryOrder(right.category);
                         if (leftOrder != rightOrder) {
                             return leftOrder < rightOrder;
                         }
                         return left.size > right.size;
                     });
    report(1.0, QStringLiteral("Scan complete"));
    return ScanReport{findings, run.issues, startedAt, now()};
}

StorageSnapshot ScanService::storageSnapshot() const
{
    const VolumeCapacity capacity = readVolume(QStringLiteral("/"));
    return StorageSnapshot{capacity.availableBytes, capacity.totalBytes, capacity.label};
}

ListDirectoryFunction ScanService::listing(FileWalker walker)
{
    // The walker moves into the returned function, which can then be kept and called after this
    // one has returned.
    return [walker = std::move(walker)](const QString &folder) {
        DirectoryListing listing;
        WalkOptions options;
        options.skipHidden = true;
        options.skipPackageDescendants = true;
        // Direct children only; deeper contents are left to the caller to walk.
        options.maxDepth = 1;
        walker.walk(
            folder, options,
            [&](const WalkItem &item) {
                listing.items.append(ListedItem{item.path, item.stat, std::nullopt});
                return WalkAction::proceed;
            },
            [&](const WalkError &error) {
                // Depth 0 is the listed folder itself, so its error fails the listing. An error
                // further down belongs to one child, which stays in the list with its error in
                // place of metadata.
                if (error.depth == 0) {
                    if (!listing.failure) {
                        listing.failure = error.error;
                    }
                } else {
                    listing.items.append(ListedItem{error.path, std::nullopt, error.error});
                }
            });
        // A caller gets a failure or items, not both: children met before the folder failed are
        // dropped.
        if (listing.failure) {
            listing.items.clear();
        }
        return listing;
    };
}

DirectoryListing ScanService::defaultListDirectory(const QString &folder)
{
    // Built on the first call and shared by later ones.
    static const ListDirectoryFunction lister = listing(FileWalker());
    return lister(folder);
}

QString ScanService::defaultHomeDirectory()
{
    return StandardLocations::homeDirectory();
}

QString ScanService::defaultDownloadsDirectory()
{
    return StandardLocations::downloadsFolder();
}

bool ScanService::defaultIsApplicationRunning(const QString &bundleIdentifier)
{
    return RunningApplications::isRunning(bundleIdentifier);
}

VolumeCapacity ScanService::defaultReadVolume(const QString &path)
{
    return VolumeInfo::capacity(path);
}
