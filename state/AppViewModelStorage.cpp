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

// What tells the two tools apart in the state object: where they show,
// what they log, the smallest file they look at and their texts.
struct StorageToolDescription final {
    // Opened by runStorageScan, once it knows there is a folder to scan.
    SidebarDestination destination;
    // Every ending of a scan is recorded under this action, as its start is; removals use the
    // separate one below.
    DiagnosticAction scanAction;
    DiagnosticAction removalAction;
    // Passed to the scan service as its size limit. Large files use 104'857'600, which is 100 ×
    // 1'048'576; duplicates use 1'048'576, so the duplicate scan takes in much smaller files.
    qint64 minimumSize;
    // Shown after a scan with results; nothingFound takes its place when the result list is empty,
    // even if the scan had issues.
    QString found;
    QString nothingFound;
    QString cancelled;
    // Ends in a colon and a space because scanEndingMessage appends the error's description
    // directly.
    QString failedPrefix;
    QString moving;
    // Begins the detail text of each review row, before the separator and the file size.
    QString reviewDetail;
};

// The values are matched to the fields by position. The two actions share a type, as do the six
// texts, so a swapped pair would still compile and show or log the wrong thing.
const StorageToolDescription largeFileTool{
    SidebarDestination::largeFiles,
    DiagnosticAction::largeFileScan,
    DiagnosticAction::largeFileRemoval,
    104'857'600,
    u"Review paths carefully before selecting files."_s,
    u"The scan completed without finding large files in this scope."_s,
    u"Large-file scan cancelled."_s,
    u"The large-file scan could not finish: "_s,
    u"Moving selected files to Trash\u2026"_s,
    u"Large file"_s,
};

// Same field order as above. The promise that one copy remains is kept by setDuplicateFile when a
// file is chosen and by keepsOneCopy before a removal.
const StorageToolDescription duplicateTool{
    SidebarDestination::duplicates,
    DiagnosticAction::duplicateScan,
    DiagnosticAction::duplicateRemoval,
    1'048'576,
    u"Select only the copies you recognize. Orvelo always requires one copy to remain."_s,
    u"The scan completed without finding exact duplicates in this scope."_s,
    u"Duplicate scan cancelled."_s,
    u"The duplicate scan could not finish: "_s,
    u"Moving selected copies to Trash\u2026"_s,
    u"Selected duplicate copy"_s,
};

// The overload is picked by the type of the state, so generic code inside withStorageTool needs no
// test of the tool ID. The state's contents are not read.
const StorageToolDescription &describe(const StorageToolState<StorageFileItem> &) { return largeFileTool; }
const StorageToolDescription &describe(const StorageToolState<DuplicateFileGroup> &) { return duplicateTool; }

// The way back from state type to ID, for finishStorageScan, which receives only the state.
StorageToolId toolOf(const StorageToolState<StorageFileItem> &) { return StorageToolId::largeFiles; }
StorageToolId toolOf(const StorageToolState<DuplicateFileGroup> &) { return StorageToolId::duplicates; }

// Runs on a worker: the tool is named by its result type alone.
std::optional<LargeFileScanReport> scanTool(std::type_identity<StorageFileItem>, const StorageToolsService &service,
                                            const QStringList &roots, std::stop_token stop)
{
    return service.scanLargeFiles(roots, largeFileTool.minimumSize, stop);
}

std::optional<DuplicateFileScanReport> scanTool(std::type_identity<DuplicateFileGroup>,
                                                const StorageToolsService &service, const QStringList &roots,
                                                std::stop_token stop)
{
    // The tag argument carries no data. It lets the worker choose the overload without touching
    // the state, which belongs to the object that started the scan.
    return service.scanDuplicates(roots, duplicateTool.minimumSize, stop);
}

// A scan's report, or the cancellation when it returned none.
template <typename Report>
std::variant<Report, PlatformError> reportOrCancellation(std::optional<Report> report)
{
    if (report) {
        return std::move(*report);
    }
    // Turns an empty report into an ordinary error value, so finishStorageScan deals with
    // cancellation and failure in one branch.
    return PlatformError::cancelledError();
}

// Decides by the error's domain and not its text, so it holds for an error reported by the worker
// as well as for one made by reportOrCancellation.
bool isCancellation(const PlatformError &error)
{
    return error.domain == PlatformError::Domain::cancelled;
}

// The failure's event and message; a cancellation has no error to record.
QString scanEndingMessage(DiagnosticsLog &log, const StorageToolDescription &tool, const PlatformError &error)
{
    // Must come before the failure path, or a cancelled scan would be logged as failed and shown
    // with the failure prefix.
    if (isCancellation(error)) {
        log.record(tool.scanAction, DiagnosticOutcome::cancelled);
        return tool.cancelled;
    }
    log.record(tool.scanAction, DiagnosticOutcome::failed, std::nullopt, std::nullopt, error);
    return tool.failedPrefix + error.description;
}

// One moved and none failed gives "Moved 1 item to Trash."; three and two gives "Moved 3 item(s)
// to Trash; 2 changed or could not be moved."
QString storageRemovalSummary(qsizetype moved, qsizetype failed)
{
    if (failed == 0) {
        return u"Moved %1 item%2 to Trash."_s.arg(QString::number(moved),
                                                  moved == 1 ? QString() : u"s"_s);
    }
    return u"Moved %1 item(s) to Trash; %2 changed or could not be moved."_s.arg(QString::number(moved),
                                                                                  QString::number(failed));
}

// Failed outcomes are left out, so their files stay in the results and in the selection.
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

// Counts within one group, although the selection covers all groups of the tool.
qsizetype selectedCopies(const DuplicateFileGroup &group, const QSet<QString> &selection)
{
    return std::count_if(group.files.cbegin(), group.files.cend(),
                         [&](const StorageFileItem &file) { return selection.contains(file.id()); });
}

// Calls `visit` with each file of a tool's results, in their order.
template <typename Visit>
void forEachFile(const StorageFileItem &file, Visit &&visit)
{
    // With the overload for groups below, this lets chosenFiles walk a flat list and a list of
    // groups with the same code.
    visit(file);
}

template <typename Visit>
void forEachFile(const DuplicateFileGroup &group, Visit &&visit)
{
    for (const StorageFileItem &copy : group.files) {
        visit(copy);
    }
}

// The two reports name their lists differently; these overloads give finishStorageScan one way to
// read both.
const QList<StorageFileItem> &resultsOf(const LargeFileScanReport &report) { return report.files; }
const QList<DuplicateFileGroup> &resultsOf(const DuplicateFileScanReport &report) { return report.groups; }

// What remains of a tool's results once `moved` left for the Trash.
QList<StorageFileItem> remainingAfter(const QList<StorageFileItem> &files, const QSet<QString> &moved)
{
    // Compares file.id() with the original paths in the receipt, so an ID must stay equal to the
    // path the trash service reports.
    QList<StorageFileItem> remaining;
    for (const StorageFileItem &file : files) {
        if (!moved.contains(file.id())) {
            remaining.append(file);
        }
    }
    return remaining;
}

QList<DuplicateFileGroup> remainingAfter(const QList<DuplicateFileGroup> &groups, const QSet<QString> &moved)
{
    QList<DuplicateFileGroup> remaining;
    for (const DuplicateFileGroup &group : groups) {
        // The inner call is the overload for files above. From a group of three, one moved file
        // leaves two and the group stays; two moved files leave one and the whole group goes.
        DuplicateFileGroup left{group.checksum, remainingAfter(group.files, moved)};
        // A lone copy is no longer a duplicate.
        if (left.files.size() >= 2) {
            remaining.append(left);
        }
    }
    return remaining;
}

// The chosen files of a tool's results, in their order; a selected path
// that matches no current file is simply ignored.
template <typename Result>
QList<StorageFileItem> chosenFiles(const StorageToolState<Result> &state)
{
    // Starting from the results and not from the selected paths is what drops stale paths. The
    // removal, the review rows and the byte total all use this function, so they agree on what is
    // chosen.
    QList<StorageFileItem> chosen;
    for (const Result &result : state.results) {
        forEachFile(result, [&](const StorageFileItem &file) {
            if (state.selectedPaths.contains(file.id())) {
                chosen.append(file);
            }
        });
    }
    return chosen;
}

// The keep-one-copy rule, checked again before anything moves: the
// selection may have been set around it.
bool keepsOneCopy(const StorageToolState<StorageFileItem> &) { return true; }
// Strictly fewer copies than the group holds may be selected: two of three pass, three of three
// fail. One failing group is enough to refuse the whole removal, and groups without a selected
// copy pass.
bool keepsOneCopy(const StorageToolState<DuplicateFileGroup> &state)
{
    return std::all_of(state.results.cbegin(), state.results.cend(), [&](const DuplicateFileGroup &group) {
        return selectedCopies(group, state.selectedPaths) < group.files.size();
    });
}

} // namespace

// Gives the Member names to publish for each field of a tool's state. The entries are matched by
// position, so a new one must go into both tables at the same place as in StorageToolMembers.
const AppViewModel::StorageToolMembers &AppViewModel::storageToolMembers(StorageToolId tool)
{
    static const StorageToolMembers largeFiles{
        Member::largeFileFolder,       Member::largeFiles,           Member::largeFileIssues,
        Member::largeFileLastScanDate, Member::isScanningLargeFiles, Member::selectedLargeFilePaths,
        Member::showsLargeFileConfirmation, Member::largeFileMessage,
    };
    static const StorageToolMembers duplicates{
        Member::duplicateFolder,       Member::duplicateGroups,      Member::duplicateIssues,
        Member::duplicateLastScanDate, Member::isScanningDuplicates, Member::selectedDuplicatePaths,
        Member::showsDuplicateConfirmation, Member::duplicateMessage,
    };
    // The tables are static locals, so the returned reference stays valid after the call.
    return tool == StorageToolId::largeFiles ? largeFiles : duplicates;
}

// Runs the work on the state that belongs to the ID. The two states have different types, so the
// callable must accept both and must return the same type for both, or this function does not
// compile.
template <typename Work>
decltype(auto) AppViewModel::withStorageTool(StorageToolId tool, Work &&work)
{
    if (tool == StorageToolId::largeFiles) {
        return work(m_largeFileTool);
    }
    return work(m_duplicateTool);
}

// The const twin hands out a const state, so readers such as storageStatus cannot change it.
template <typename Work>
decltype(auto) AppViewModel::withStorageTool(StorageToolId tool, Work &&work) const
{
    if (tool == StorageToolId::largeFiles) {
        return work(m_largeFileTool);
    }
    return work(m_duplicateTool);
}

const StorageToolStatus &AppViewModel::storageStatus(StorageToolId tool) const
{
    // The reference return type is written out because a plain lambda would return each state by
    // value, giving two different types and a copy.
    return withStorageTool(tool, [](const auto &state) -> const StorageToolStatus & { return state; });
}

// Counts entries of the result list: for duplicates that is groups, so two groups of three copies
// count as 2.
qsizetype AppViewModel::storageResultCount(StorageToolId tool) const
{
    return withStorageTool(tool, [](const auto &state) { return state.results.size(); });
}

// No folder means all approved folders, as scanRoots reads it. Changing the scope leaves the
// results and the selection alone, but a later removal uses the new scope.
void AppViewModel::setStorageFolder(StorageToolId tool, std::optional<QString> folder)
{
    withStorageTool(tool, [&](auto &state) {
        publish(state.folder, std::move(folder), storageToolMembers(tool).folder);
    });
}

void AppViewModel::setShowsStorageConfirmation(StorageToolId tool, bool shows)
{
    withStorageTool(tool, [&](auto &state) {
        publish(state.showsConfirmation, shows, storageToolMembers(tool).showsConfirmation);
    });
}

// A chosen folder counts only while it is approved. With A and B approved, no choice gives both, B
// gives just B, and C gives an empty list.
QStringList AppViewModel::scanRoots(const std::optional<QString> &folder) const
{
    if (!folder) {
        return m_approvedFolders;
    }
    QStringList roots;
    for (const QString &approved : m_approvedFolders) {
        // The whole path must be equal, so a subfolder of an approved folder does not match.
        if (approved == *folder) {
            roots.append(approved);
        }
    }
    return roots;
}

// No root and a single root have their own texts; three roots give "3 folders checked in setup".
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

// Worked out anew on each call, so a change to the approved folders or the chosen folder shows at
// once.
QStringList AppViewModel::storageRoots(StorageToolId tool) const { return scanRoots(storageStatus(tool).folder); }

QString AppViewModel::storageScopeDescription(StorageToolId tool) const
{
    return scopeDescription(storageRoots(tool));
}

// Resets the tool's state and starts its walk on a worker. A report, a cancellation and an error
// all end in finishStorageScan.
void AppViewModel::runStorageScan(StorageToolId tool)
{
    withStorageTool(tool, [&](auto &state) {
        // The flag belongs to one tool, so a running large-file scan does not keep the duplicate
        // scan from being requested.
        if (state.isScanning) {
            return;
        }
        const QStringList roots = storageRoots(tool);
        // Without an approved folder in scope the welcome screen is requested instead. This
        // happens before anything is recorded or cleared, so earlier results stay.
        if (roots.isEmpty()) {
            setShowsWelcome(true);
            return;
        }
        const StorageToolDescription &description = describe(state);
        const StorageToolMembers &members = storageToolMembers(tool);
        diagnostics().record(description.scanAction, DiagnosticOutcome::started);
        setDestination(description.destination);
        // Set before the worker starts, so a second request is turned away by the test above until
        // finishStorageScan lowers the flag.
        publish(state.isScanning, true, members.isScanning);
        // Old results, issues and selected paths go together, so no path from the last scan stays
        // chosen. The last scan date is kept until a new report replaces it.
        publish(state.results, {}, members.results);
        publish(state.issues, {}, members.issues);
        publish(state.selectedPaths, {}, members.selectedPaths);
        publish(state.message, {}, members.message);

        using Result = typename std::decay_t<decltype(state)>::Result;
        using Report = typename decltype(scanTool(std::type_identity<Result>(), std::declval<StorageToolsService>(),
                                                  QStringList(), std::stop_token()))::value_type;
        const StorageToolsService service = m_environment.storageToolsService;
        // The handle is stored in the state so that withdrawFromStorageTools can cancel the scan.
        // The callbacks hold a reference to the state, which is a member of this object and lives
        // as long as it does.
        state.task = background::run(
            this, background::Lane::scan,
            [service, roots](std::stop_token stop) {
                // The worker uses its own copies of the service and the roots; folders approved
                // after this point are not part of the scan.
                return reportOrCancellation(scanTool(std::type_identity<Result>(), service, roots, stop));
            },
            [this, &state](StorageScanResult<Report> result) { finishStorageScan(state, std::move(result)); },
            [this, &state](PlatformError error) { finishStorageScan<Result, Report>(state, std::move(error)); });
    });
}

// The error callback names both template arguments because Report cannot be deduced from a
// PlatformError alone.
template <typename Result, typename Report>
void AppViewModel::finishStorageScan(StorageToolState<Result> &state, StorageScanResult<Report> result)
{
    const StorageToolDescription &description = describe(state);
    const StorageToolMembers &members = storageToolMembers(toolOf(state));
    // A withdrawal that came after the walk had ended still cancels: the
    // report may list files of a folder that is no longer approved.
    if (state.task && state.task->isCancelled()) {
        result = PlatformError::cancelledError();
    }
    if (const auto *report = std::get_if<Report>(&result)) {
        // Refers into the result parameter, which lives until the function returns, so the list is
        // not copied here.
        const QList<Result> &found = resultsOf(*report);
        publish(state.results, found, members.results);
        // Issues do not discard the results: five entries with one issue are published and
        // recorded as partial with the counts 5 and 1.
        diagnostics().record(description.scanAction,
                             report->issues.isEmpty() ? DiagnosticOutcome::completed : DiagnosticOutcome::partial,
                             found.size(), report->issues.size());
        publish(state.issues, report->issues, members.issues);
        publish(state.lastScanDate, std::optional<Date>(report->completedAt), members.lastScanDate);
        publish(state.message, std::optional<QString>(found.isEmpty() ? description.nothingFound : description.found),
                members.message);
    } else {
        // The results stay empty as runStorageScan left them; only the message tells how the scan
        // ended.
        publish(state.message,
                std::optional<QString>(scanEndingMessage(diagnostics(), description, std::get<PlatformError>(result))),
                members.message);
    }
    // The handle is dropped only now because the cancellation test above needs it. The scanning
    // flag falls last, after the results and the message are in place.
    state.task.reset();
    publish(state.isScanning, false, members.isScanning);
}

// Called with a folder that is no longer to be used. It works in three passes over both tools:
// stop the scans, clear the selections, then reset a scope that named the folder.
void AppViewModel::withdrawFromStorageTools(const QString &folder)
{
    for (const StorageToolId tool : {StorageToolId::largeFiles, StorageToolId::duplicates}) {
        withStorageTool(tool, [&](auto &state) {
            // Cancels whatever the scan's scope is. This only asks the worker to stop;
            // finishStorageScan then discards the report and lowers the scanning flag.
            if (state.task) {
                state.task->cancel();
            }
        });
    }
    for (const StorageToolId tool : {StorageToolId::largeFiles, StorageToolId::duplicates}) {
        const StorageToolMembers &members = storageToolMembers(tool);
        withStorageTool(tool, [&](auto &state) {
            // Clears the whole selection, files from other folders included, so nothing chosen
            // before the withdrawal can be removed without being chosen again. The results stay
            // listed.
            publish(state.selectedPaths, {}, members.selectedPaths);
        });
    }
    for (const StorageToolId tool : {StorageToolId::largeFiles, StorageToolId::duplicates}) {
        // Only a tool narrowed to this very folder goes back to all approved folders; another
        // choice is kept.
        if (storageStatus(tool).folder == folder) {
            setStorageFolder(tool, std::nullopt);
        }
    }
}

// Does not check that the file is in the results; a path without a match is dropped later by
// chosenFiles.
void AppViewModel::setLargeFile(const StorageFileItem &file, bool selected)
{
    QSet<QString> paths = m_largeFileTool.selectedPaths;
    if (selected) {
        paths.insert(file.id());
    } else {
        paths.remove(file.id());
    }
    setSelectedLargeFilePaths(paths);
}

// Selects or unselects one copy, but never lets a selection made here cover a whole group.
void AppViewModel::setDuplicateFile(const StorageFileItem &file, bool selected)
{
    const QList<DuplicateFileGroup> &groups = m_duplicateTool.results;
    // The group is looked up by the file's ID in the current results. A file from an older list
    // belongs to no group, and the call then changes nothing.
    const auto group = std::find_if(groups.cbegin(), groups.cend(), [&](const DuplicateFileGroup &candidate) {
        return std::any_of(candidate.files.cbegin(), candidate.files.cend(),
                           [&](const StorageFileItem &copy) { return copy.id() == file.id(); });
    });
    if (group == groups.cend()) {
        return;
    }
    QSet<QString> paths = m_duplicateTool.selectedPaths;
    // Unselecting can only raise the number of copies kept, so it needs no count.
    if (!selected) {
        paths.remove(file.id());
        setSelectedDuplicatePaths(paths);
        setDuplicateMessage(u"Select only copies you recognize. Check that a copy you keep still exists; "
                            u"scan again if anything changed."_s);
        return;
    }
    // The count is taken before the new file is added, hence the minus one. In a group of three, a
    // second copy is accepted (1 < 2) and a third is refused (2 < 2).
    if (selectedCopies(*group, paths) < group->files.size() - 1) {
        paths.insert(file.id());
        setSelectedDuplicatePaths(paths);
        return;
    }
    // The selection is left as it was; only the message changes.
    setDuplicateMessage(u"Keep at least one copy in every duplicate set. Unselect another copy before choosing "
                        u"this one."_s);
}

// Only raises the confirmation, and only when some path is selected. The removal itself is
// performStorageRemoval, which checks the paths against the results.
void AppViewModel::requestStorageRemoval(StorageToolId tool)
{
    if (!storageStatus(tool).selectedPaths.isEmpty()) {
        setShowsStorageConfirmation(tool, true);
    }
}

QList<RemovalReviewItem> AppViewModel::storageRemovalReviewItems(StorageToolId tool) const
{
    return withStorageTool(tool, [](const auto &state) {
        const StorageToolDescription &description = describe(state);
        const QString &separator = RemovalReviewItem::detailSeparator;
        QList<RemovalReviewItem> items;
        // The same chosen files, in the same order, that performStorageRemoval would take from
        // this state.
        for (const StorageFileItem &file : chosenFiles(state)) {
            items.append(RemovalReviewItem{file.url, description.reviewDetail + separator + fileSize(file.size)});
        }
        return items;
    });
}

// Lists the copies that would remain, for duplicates only; large files have no counterpart to
// show.
QList<RemovalReviewItem> AppViewModel::storageKeptReviewItems(StorageToolId tool) const
{
    QList<RemovalReviewItem> items;
    if (tool != StorageToolId::duplicates) {
        return items;
    }
    for (const DuplicateFileGroup &group : m_duplicateTool.results) {
        // A group without a selected copy is not affected by the removal, so it is left out. A
        // group of three with one selected copy adds two rows.
        if (selectedCopies(group, m_duplicateTool.selectedPaths) == 0) {
            continue;
        }
        for (const StorageFileItem &copy : group.files) {
            if (!m_duplicateTool.selectedPaths.contains(copy.id())) {
                items.append(RemovalReviewItem{
                    copy.url, u"Not selected for removal \u00B7 verify this copy still exists and is usable"_s});
            }
        }
    }
    return items;
}

qint64 AppViewModel::selectedStorageBytes(StorageToolId tool) const
{
    return withStorageTool(tool, [](const auto &state) {
        qint64 total = 0;
        // Summing the chosen files and not the selected paths means that a path no longer listed
        // adds nothing.
        for (const StorageFileItem &file : chosenFiles(state)) {
            total += file.size;
        }
        return total;
    });
}

// Covers all groups whatever is selected, unlike selectedStorageBytes.
qint64 AppViewModel::duplicateReclaimableBytes() const
{
    qint64 total = 0;
    for (const DuplicateFileGroup &group : m_duplicateTool.results) {
        total += group.reclaimableBytes();
    }
    return total;
}

// Checks the choice, then moves the files on a worker; completeStorageRemoval or the error
// callback brings the outcome back.
void AppViewModel::performStorageRemoval(StorageToolId tool)
{
    withStorageTool(tool, [&](auto &state) {
        const StorageToolDescription &description = describe(state);
        const QList<StorageFileItem> chosen = chosenFiles(state);
        // Nothing chosen, or only paths that are no longer listed: the message stays as it is and
        // no event is recorded.
        if (chosen.isEmpty()) {
            return;
        }
        const StorageToolMembers &members = storageToolMembers(tool);
        // Refuses the whole removal before the start is recorded, so the log holds no removal that
        // began without an ending.
        if (!keepsOneCopy(state)) {
            publish(state.message, std::optional<QString>(u"At least one copy must remain in every duplicate set."_s),
                    members.message);
            return;
        }
        publish(state.message, std::optional<QString>(description.moving), members.message);
        diagnostics().record(description.removalAction, DiagnosticOutcome::started, chosen.size());

        // The roots are those of the scope now: a file outside a scope
        // chosen since the scan is refused by the trash service.
        const StorageTrashService service = m_environment.storageTrashService;
        const QStringList roots = storageRoots(tool);
        // The journal's lines and the saved receipt name the same run.
        const QUuid run = QUuid::createUuid();
        background::run(
            this, background::Lane::quick,
            [service, chosen, roots, run, journal = m_journal](std::stop_token) {
                // The roots go along with the files, and the journal watches this run, so that the
                // error callback can build a receipt if the service fails midway.
                CleanupReceipt receipt = service.moveToTrash(chosen, roots, journal->watch(run));
                // Runs before the receipt is returned, so completeStorageRemoval starts only after
                // the journal's sync call.
                journal->sync();
                receipt.id = run;
                return receipt;
            },
            [this, tool](const CleanupReceipt &receipt) { completeStorageRemoval(tool, receipt); },
            [this, tool, run, action = description.removalAction](const PlatformError &error) {
                // What moved before the failure has its receipt from the
                // journal; the lists stay as they are, and every file is
                // checked again before any later move.
                foldRemovalJournal(run);
                recordJournalFailure(run, action);
                diagnostics().record(action, DiagnosticOutcome::failed, std::nullopt, std::nullopt, error);
                // Looks the state up again by tool ID, and so writes to the tool the removal was
                // started for.
                withStorageTool(tool, [&](auto &current) {
                    publish(current.message, std::optional<QString>(error.description),
                            storageToolMembers(tool).message);
                });
            });
    });
}

// Stores the receipt first, then takes the moved files out of the tool's lists.
void AppViewModel::completeStorageRemoval(StorageToolId tool, const CleanupReceipt &receipt)
{
    QList<CleanupReceipt> history = m_receipts;
    // The history runs from newest to oldest, as in finishCleanup.
    history.prepend(receipt);
    setReceipts(history);
    keepReceipts({receipt.id}, {});

    withStorageTool(tool, [&](auto &state) {
        const StorageToolDescription &description = describe(state);
        const StorageToolMembers &members = storageToolMembers(tool);
        recordJournalFailure(receipt.id, description.removalAction);
        diagnostics().recordRemoval(description.removalAction, receipt.succeededCount(), receipt.failedCount());
        // Applied by path to whatever the lists hold now: they stayed
        // editable while the files moved.
        const QSet<QString> moved = movedPaths(receipt);
        // For duplicates this also drops groups left with a single copy, so the result count can
        // fall by whole groups.
        publish(state.results, remainingAfter(state.results, moved), members.results);
        // Takes away only the paths that moved. With five selected and two failed, those two stay
        // selected and can be tried again. The copy is needed because subtract changes the set it
        // is called on.
        publish(state.selectedPaths, QSet<QString>(state.selectedPaths).subtract(moved), members.selectedPaths);
        // Read after the move, so that the figures shown are not those from before the removal.
        setStorage(m_environment.scanService.storageSnapshot());
        // Replaces the "Moving selected files" or "Moving selected copies" text set at the start.
        publish(state.message,
                std::optional<QString>(storageRemovalSummary(receipt.succeededCount(), receipt.failedCount())),
                members.message);
    });
}

void AppViewModel::revealStorageFile(const StorageFileItem &file)
{
    m_environment.workspace->revealItems({file.url});
}
