// The storage tools of the state object: the large-file and duplicate scans
// of the approved folders, the choice of files, and their move to the Trash.
#include "state/AppViewModel.h"

#include "core/DiagnosticsLog.h"
#include "core/Formatting.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <optional>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 largeFileMinimumSize = 104'857'600;
constexpr qint64 duplicateMinimumSize = 1'048'576;

// What differs between the two tools' scan endings.
struct ScanTexts final {
    DiagnosticAction action;
    QString found;
    QString nothingFound;
    QString cancelled;
    QString failedPrefix;
};

const ScanTexts largeFileScanTexts{
    DiagnosticAction::largeFileScan,
    u"Review paths carefully before selecting files."_s,
    u"The scan completed without finding large files in this scope."_s,
    u"Large-file scan cancelled."_s,
    u"The large-file scan could not finish: "_s,
};

const ScanTexts duplicateScanTexts{
    DiagnosticAction::duplicateScan,
    u"Select only the copies you recognize. Orvelo always requires one copy to remain."_s,
    u"The scan completed without finding exact duplicates in this scope."_s,
    u"Duplicate scan cancelled."_s,
    u"The duplicate scan could not finish: "_s,
};

const auto separator = u" \u00B7 "_s;

// A scan's report, or the cancellation when it returned none.
template <typename Report>
std::variant<Report, PlatformError> reportOrCancellation(std::optional<Report> report)
{
    if (report) {
        return std::move(*report);
    }
    return PlatformError::cancelledError();
}

bool isCancellation(const PlatformError &error)
{
    return error.domain == PlatformError::Domain::cancelled;
}

// The failure's event and message; a cancellation has no error to record.
QString scanEndingMessage(DiagnosticsLog &log, const ScanTexts &texts, const PlatformError &error)
{
    if (isCancellation(error)) {
        log.record(texts.action, DiagnosticOutcome::cancelled);
        return texts.cancelled;
    }
    log.record(texts.action, DiagnosticOutcome::failed, std::nullopt, std::nullopt, error);
    return texts.failedPrefix + error.description;
}

QString storageRemovalSummary(qsizetype moved, qsizetype failed)
{
    if (failed == 0) {
        return u"Moved %1 item%2 to Trash."_s.arg(QString::number(moved),
                                                  moved == 1 ? QString() : u"s"_s);
    }
    return u"Moved %1 item(s) to Trash; %2 changed or could not be moved."_s.arg(QString::number(moved),
                                                                                  QString::number(failed));
}

QSet<QString> movedPaths(const CleanupReceipt &receipt)
{
    QSet<QString> moved;
    for (const CleanupOutcome &outcome : receipt.outcomes) {
        if (outcome.succeeded) {
            moved.insert(outcome.originalPath);
        }
    }
    return moved;
}

qsizetype selectedCopies(const DuplicateFileGroup &group, const QSet<QString> &selection)
{
    return std::count_if(group.files.cbegin(), group.files.cend(),
                         [&](const StorageFileItem &file) { return selection.contains(file.id()); });
}

} // namespace

QStringList AppViewModel::scanRoots(const std::optional<QString> &folder) const
{
    if (!folder) {
        return m_approvedFolders;
    }
    QStringList roots;
    for (const QString &approved : m_approvedFolders) {
        if (approved == *folder) {
            roots.append(approved);
        }
    }
    return roots;
}

QString AppViewModel::scopeDescription(const QStringList &roots)
{
    if (roots.isEmpty()) {
        return u"No folders checked in setup"_s;
    }
    if (roots.size() == 1) {
        return roots.constFirst();
    }
    return QString::number(roots.size()) + u" folders checked in setup"_s;
}

QStringList AppViewModel::largeFileRoots() const { return scanRoots(m_largeFileFolder); }
QStringList AppViewModel::duplicateRoots() const { return scanRoots(m_duplicateFolder); }
QString AppViewModel::largeFileScopeDescription() const { return scopeDescription(largeFileRoots()); }
QString AppViewModel::duplicateScopeDescription() const { return scopeDescription(duplicateRoots()); }

void AppViewModel::runLargeFileScan()
{
    if (m_isScanningLargeFiles) {
        return;
    }
    const QStringList roots = largeFileRoots();
    if (roots.isEmpty()) {
        setShowsWelcome(true);
        return;
    }
    diagnostics().record(DiagnosticAction::largeFileScan, DiagnosticOutcome::started);
    setDestination(SidebarDestination::largeFiles);
    setIsScanningLargeFiles(true);
    setLargeFiles({});
    setLargeFileIssues({});
    setSelectedLargeFilePaths({});
    setLargeFileMessage(std::nullopt);

    const StorageToolsService service = m_environment.storageToolsService;
    m_largeFileScanTask = background::run(
        this, background::Lane::scan,
        [service, roots](std::stop_token stop) {
            return reportOrCancellation(service.scanLargeFiles(roots, largeFileMinimumSize, stop));
        },
        [this](StorageScanResult<LargeFileScanReport> result) { finishLargeFileScan(std::move(result)); },
        [this](PlatformError error) { finishLargeFileScan(std::move(error)); });
}

void AppViewModel::runDuplicateScan()
{
    if (m_isScanningDuplicates) {
        return;
    }
    const QStringList roots = duplicateRoots();
    if (roots.isEmpty()) {
        setShowsWelcome(true);
        return;
    }
    diagnostics().record(DiagnosticAction::duplicateScan, DiagnosticOutcome::started);
    setDestination(SidebarDestination::duplicates);
    setIsScanningDuplicates(true);
    setDuplicateGroups({});
    setDuplicateIssues({});
    setSelectedDuplicatePaths({});
    setDuplicateMessage(std::nullopt);

    const StorageToolsService service = m_environment.storageToolsService;
    m_duplicateScanTask = background::run(
        this, background::Lane::scan,
        [service, roots](std::stop_token stop) {
            return reportOrCancellation(service.scanDuplicates(roots, duplicateMinimumSize, stop));
        },
        [this](StorageScanResult<DuplicateFileScanReport> result) { finishDuplicateScan(std::move(result)); },
        [this](PlatformError error) { finishDuplicateScan(std::move(error)); });
}

void AppViewModel::finishLargeFileScan(StorageScanResult<LargeFileScanReport> result)
{
    // A withdrawal that came after the walk had ended still cancels: the
    // report may list files of a folder that is no longer approved.
    if (m_largeFileScanTask && m_largeFileScanTask->isCancelled()) {
        result = PlatformError::cancelledError();
    }
    if (auto *report = std::get_if<LargeFileScanReport>(&result)) {
        setLargeFiles(report->files);
        diagnostics().record(DiagnosticAction::largeFileScan,
                             report->issues.isEmpty() ? DiagnosticOutcome::completed : DiagnosticOutcome::partial,
                             report->files.size(), report->issues.size());
        setLargeFileIssues(report->issues);
        setLargeFileLastScanDate(report->completedAt);
        setLargeFileMessage(report->files.isEmpty() ? largeFileScanTexts.nothingFound : largeFileScanTexts.found);
    } else {
        setLargeFileMessage(scanEndingMessage(diagnostics(), largeFileScanTexts, std::get<PlatformError>(result)));
    }
    m_largeFileScanTask.reset();
    setIsScanningLargeFiles(false);
}

void AppViewModel::finishDuplicateScan(StorageScanResult<DuplicateFileScanReport> result)
{
    if (m_duplicateScanTask && m_duplicateScanTask->isCancelled()) {
        result = PlatformError::cancelledError();
    }
    if (auto *report = std::get_if<DuplicateFileScanReport>(&result)) {
        setDuplicateGroups(report->groups);
        diagnostics().record(DiagnosticAction::duplicateScan,
                             report->issues.isEmpty() ? DiagnosticOutcome::completed : DiagnosticOutcome::partial,
                             report->groups.size(), report->issues.size());
        setDuplicateIssues(report->issues);
        setDuplicateLastScanDate(report->completedAt);
        setDuplicateMessage(report->groups.isEmpty() ? duplicateScanTexts.nothingFound : duplicateScanTexts.found);
    } else {
        setDuplicateMessage(scanEndingMessage(diagnostics(), duplicateScanTexts, std::get<PlatformError>(result)));
    }
    m_duplicateScanTask.reset();
    setIsScanningDuplicates(false);
}

void AppViewModel::setLargeFile(const StorageFileItem &file, bool selected)
{
    QSet<QString> paths = m_selectedLargeFilePaths;
    if (selected) {
        paths.insert(file.id());
    } else {
        paths.remove(file.id());
    }
    setSelectedLargeFilePaths(paths);
}

void AppViewModel::setDuplicateFile(const StorageFileItem &file, bool selected)
{
    const auto group = std::find_if(m_duplicateGroups.cbegin(), m_duplicateGroups.cend(),
                                    [&](const DuplicateFileGroup &candidate) {
                                        return std::any_of(candidate.files.cbegin(), candidate.files.cend(),
                                                           [&](const StorageFileItem &copy) {
                                                               return copy.id() == file.id();
                                                           });
                                    });
    if (group == m_duplicateGroups.cend()) {
        return;
    }
    QSet<QString> paths = m_selectedDuplicatePaths;
    if (!selected) {
        paths.remove(file.id());
        setSelectedDuplicatePaths(paths);
        setDuplicateMessage(u"Select only copies you recognize. Check that a copy you keep still exists; "
                            u"scan again if anything changed."_s);
        return;
    }
    if (selectedCopies(*group, paths) < group->files.size() - 1) {
        paths.insert(file.id());
        setSelectedDuplicatePaths(paths);
        return;
    }
    setDuplicateMessage(u"Keep at least one copy in every duplicate set. Unselect another copy before choosing "
                        u"this one."_s);
}

void AppViewModel::requestLargeFileRemoval()
{
    if (!m_selectedLargeFilePaths.isEmpty()) {
        setShowsLargeFileConfirmation(true);
    }
}

void AppViewModel::requestDuplicateRemoval()
{
    if (!m_selectedDuplicatePaths.isEmpty()) {
        setShowsDuplicateConfirmation(true);
    }
}

QList<StorageFileItem> AppViewModel::chosenLargeFiles() const
{
    // A selected path that matches no current file is simply ignored.
    QList<StorageFileItem> chosen;
    for (const StorageFileItem &file : m_largeFiles) {
        if (m_selectedLargeFilePaths.contains(file.id())) {
            chosen.append(file);
        }
    }
    return chosen;
}

QList<StorageFileItem> AppViewModel::chosenDuplicateCopies() const
{
    QList<StorageFileItem> chosen;
    for (const DuplicateFileGroup &group : m_duplicateGroups) {
        for (const StorageFileItem &copy : group.files) {
            if (m_selectedDuplicatePaths.contains(copy.id())) {
                chosen.append(copy);
            }
        }
    }
    return chosen;
}

QList<RemovalReviewItem> AppViewModel::largeFileRemovalReviewItems() const
{
    QList<RemovalReviewItem> items;
    for (const StorageFileItem &file : chosenLargeFiles()) {
        items.append(RemovalReviewItem{file.url, u"Large file"_s + separator + fileSize(file.size)});
    }
    return items;
}

QList<RemovalReviewItem> AppViewModel::duplicateRemovalReviewItems() const
{
    QList<RemovalReviewItem> items;
    for (const StorageFileItem &copy : chosenDuplicateCopies()) {
        items.append(RemovalReviewItem{copy.url, u"Selected duplicate copy"_s + separator + fileSize(copy.size)});
    }
    return items;
}

QList<RemovalReviewItem> AppViewModel::duplicateKeptReviewItems() const
{
    QList<RemovalReviewItem> items;
    for (const DuplicateFileGroup &group : m_duplicateGroups) {
        if (selectedCopies(group, m_selectedDuplicatePaths) == 0) {
            continue;
        }
        for (const StorageFileItem &copy : group.files) {
            if (!m_selectedDuplicatePaths.contains(copy.id())) {
                items.append(RemovalReviewItem{
                    copy.url, u"Not selected for removal \u00B7 verify this copy still exists and is usable"_s});
            }
        }
    }
    return items;
}

qint64 AppViewModel::selectedLargeFileBytes() const
{
    qint64 total = 0;
    for (const StorageFileItem &file : chosenLargeFiles()) {
        total += file.size;
    }
    return total;
}

qint64 AppViewModel::duplicateReclaimableBytes() const
{
    qint64 total = 0;
    for (const DuplicateFileGroup &group : m_duplicateGroups) {
        total += group.reclaimableBytes();
    }
    return total;
}

qint64 AppViewModel::selectedDuplicateBytes() const
{
    qint64 total = 0;
    for (const StorageFileItem &copy : chosenDuplicateCopies()) {
        total += copy.size;
    }
    return total;
}

void AppViewModel::performLargeFileRemoval()
{
    const QList<StorageFileItem> chosen = chosenLargeFiles();
    if (chosen.isEmpty()) {
        return;
    }
    setLargeFileMessage(u"Moving selected files to Trash\u2026"_s);
    diagnostics().record(DiagnosticAction::largeFileRemoval, DiagnosticOutcome::started, chosen.size());
    startStorageRemoval(chosen, largeFileRoots(), false);
}

void AppViewModel::performDuplicateRemoval()
{
    const QList<StorageFileItem> chosen = chosenDuplicateCopies();
    if (chosen.isEmpty()) {
        return;
    }
    // The selection may have been set around the keep-one-copy rule.
    for (const DuplicateFileGroup &group : std::as_const(m_duplicateGroups)) {
        if (selectedCopies(group, m_selectedDuplicatePaths) >= group.files.size()) {
            setDuplicateMessage(u"At least one copy must remain in every duplicate set."_s);
            return;
        }
    }
    setDuplicateMessage(u"Moving selected copies to Trash\u2026"_s);
    diagnostics().record(DiagnosticAction::duplicateRemoval, DiagnosticOutcome::started, chosen.size());
    startStorageRemoval(chosen, duplicateRoots(), true);
}

void AppViewModel::startStorageRemoval(const QList<StorageFileItem> &files, const QStringList &roots,
                                       bool duplicateTool)
{
    // The roots are those of the scope now: a file outside a scope chosen
    // since the scan is refused by the trash service.
    const StorageTrashService service = m_environment.storageTrashService;
    background::run(
        this, background::Lane::quick,
        [service, files, roots](std::stop_token) { return service.moveToTrash(files, roots); },
        [this, duplicateTool](CleanupReceipt receipt) { completeStorageRemoval(receipt, duplicateTool); },
        [this, duplicateTool](const PlatformError &error) {
            // Without a receipt the lists stay as they are; every file is
            // checked again before any later move.
            diagnostics().record(duplicateTool ? DiagnosticAction::duplicateRemoval
                                               : DiagnosticAction::largeFileRemoval,
                                 DiagnosticOutcome::failed, std::nullopt, std::nullopt, error);
            if (duplicateTool) {
                setDuplicateMessage(error.description);
            } else {
                setLargeFileMessage(error.description);
            }
        });
}

void AppViewModel::completeStorageRemoval(const CleanupReceipt &receipt, bool duplicateTool)
{
    recordStorageCleanup(receipt);
    diagnostics().recordRemoval(duplicateTool ? DiagnosticAction::duplicateRemoval
                                              : DiagnosticAction::largeFileRemoval,
                                receipt.succeededCount(), receipt.failedCount());

    // Applied by path to whatever the lists hold now: they stayed editable
    // while the files moved.
    const QSet<QString> moved = movedPaths(receipt);
    if (duplicateTool) {
        QList<DuplicateFileGroup> groups;
        for (const DuplicateFileGroup &group : std::as_const(m_duplicateGroups)) {
            DuplicateFileGroup remaining{group.checksum, {}};
            for (const StorageFileItem &copy : group.files) {
                if (!moved.contains(copy.id())) {
                    remaining.files.append(copy);
                }
            }
            // A lone copy is no longer a duplicate.
            if (remaining.files.size() >= 2) {
                groups.append(remaining);
            }
        }
        setDuplicateGroups(groups);
        setSelectedDuplicatePaths(QSet<QString>(m_selectedDuplicatePaths).subtract(moved));
    } else {
        QList<StorageFileItem> files;
        for (const StorageFileItem &file : std::as_const(m_largeFiles)) {
            if (!moved.contains(file.id())) {
                files.append(file);
            }
        }
        setLargeFiles(files);
        setSelectedLargeFilePaths(QSet<QString>(m_selectedLargeFilePaths).subtract(moved));
    }
    finishStorageCleanup(receipt, duplicateTool);
}

void AppViewModel::recordStorageCleanup(const CleanupReceipt &receipt)
{
    QList<CleanupReceipt> history = m_receipts;
    history.prepend(receipt);
    setReceipts(history);
    m_environment.receiptStore.add(receipt);
}

void AppViewModel::finishStorageCleanup(const CleanupReceipt &receipt, bool duplicateTool)
{
    setStorage(m_environment.scanService.storageSnapshot());
    const QString summary = storageRemovalSummary(receipt.succeededCount(), receipt.failedCount());
    if (duplicateTool) {
        setDuplicateMessage(summary);
    } else {
        setLargeFileMessage(summary);
    }
}

void AppViewModel::revealStorageFile(const StorageFileItem &file)
{
    m_environment.workspace->revealItems({file.url});
}
