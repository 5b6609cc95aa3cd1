// The clean-up workflow of the state object: scan, selection, removal.
#include "state/AppViewModel.h"

#include "core/DiagnosticsLog.h"
#include "core/Formatting.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QLocale>
#include <QPointer>

namespace {

// Shown when finishScan gets no report or finds its task cancelled. The next runScan clears it
// again.
const QString cancelledInterruption = QStringLiteral("Scan cancelled. Start a new scan when you’re ready.");
// Used by the error callback of runScan. This text stays general, while the error's own
// description goes to the status message.
const QString failedInterruption =
    QStringLiteral("Scan could not finish. Try again or contact support if it keeps happening.");

// The event an issue of the clean-up scan is recorded under.
std::optional<DiagnosticAction> issueAction(const QString &location)
{
    // Locations are compared whole and with case, so these texts must equal the ones the scan puts
    // in ScanIssue::location. A label that differs by one letter finds no action.
    static const std::pair<const char *, DiagnosticAction> table[] = {
        {"Downloads", DiagnosticAction::downloadsAccess},
        {"Developer build caches", DiagnosticAction::cleanupCaches},
        {"Diagnostic reports", DiagnosticAction::cleanupReports},
        {"Application logs", DiagnosticAction::cleanupLogs},
    };
    for (const auto &[text, action] : table) {
        if (location == QString::fromUtf8(text)) {
            return action;
        }
    }
    // A location outside the table is no error: finishScan records no separate event for it, but
    // it still counts in the scan's issue total.
    return std::nullopt;
}

QString removalSummary(qsizetype moved, qsizetype failed)
{
    // One moved and none failed gives "Moved 1 item to Trash."; three and none gives "Moved 3
    // items to Trash." Any failure switches to the second text, which names both counts.
    if (failed == 0) {
        return QStringLiteral("Moved %1 item%2 to Trash.").arg(moved).arg(moved == 1 ? QString() : QStringLiteral("s"));
    }
    return QStringLiteral("Moved %1 item(s) to Trash; %2 could not be moved.").arg(moved).arg(failed);
}

} // namespace

// Clears the last scan's state, then hands the walk to a worker. The scan ends in finishScan or in
// the error callback, and both set the activity back to idle; without that, neither a scan nor a
// clean-up could start again.
void AppViewModel::runScan()
{
    // One activity value covers scanning and cleaning, so a scan cannot clear the findings while
    // performCleanup is still moving some of them.
    if (m_activity != AppActivity::idle) {
        return;
    }
    diagnostics().record(DiagnosticAction::cleanupScan, DiagnosticOutcome::started);
    setDestination(SidebarDestination::scan);
    setActivity(AppActivity::scanning);
    setLastScanDate(std::nullopt);
    setCleanupScanInterruption(std::nullopt);
    // The selection and the inspected item refer to findings by ID, so they are emptied together
    // with the list.
    setFindings({});
    setIssues({});
    setSelectedFindingIDs({});
    setInspectedFindingID(std::nullopt);
    setStatusMessage(std::nullopt);
    setProgress(ScanProgress{0, QStringLiteral("Preparing scan")});

    // The Downloads flag is set on this local copy, which the worker then captures. Folder access
    // is therefore the one found at the start of the scan, and the service in m_environment keeps
    // its own setting.
    ScanService scanner = m_environment.scanService;
    scanner.includesDownloads = hasFolderAccess(downloadsLocation());

    // The completion callback needs the task's handle, but the handle exists only once
    // background::run has returned. This shared box is captured empty and filled in the last line.
    // m_scanTask cannot serve instead, because cancelScan resets it.
    auto task = std::make_shared<TaskHandlePtr>();
    // The worker reaches the state object only through this guard, made and
    // read on the main thread.
    const QPointer<QObject> guard(this);
    m_scanTask = background::run(
        this, background::Lane::scan,
        [guard, scanner](std::stop_token stop) {
            // Each step is on screen before the stage it announces begins;
            // the step runs only while the guard holds.
            auto publishStep = [guard, stop](const ScanProgress &step) {
                background::postAndWait(
                    guard, [guard, step] { static_cast<AppViewModel *>(guard.data())->setProgress(step); }, stop);
            };
            return scanner.scan(publishStep, stop);
        },
        [this, task](std::optional<ScanReport> report) { finishScan(*task, std::move(report)); },
        [this](const PlatformError &error) {
            // The results cleared at the start stay cleared.
            diagnostics().record(DiagnosticAction::cleanupScan, DiagnosticOutcome::failed, std::nullopt,
                                 std::nullopt, error);
            // Ends the run on the failure path; finishScan is not called here.
            setActivity(AppActivity::idle);
            setCleanupScanInterruption(failedInterruption);
            setStatusMessage(error.description);
            setProgress(ScanProgress{0, QStringLiteral("Scan could not finish")});
        });
    *task = m_scanTask;
}

// Handles both a finished and a cancelled scan. A missing report means cancellation, and a null
// task is accepted and simply skips the second check.
void AppViewModel::finishScan(const TaskHandlePtr &task, std::optional<ScanReport> report)
{
    // A cancellation that came after the scanner returned still wins.
    if (!report || (task && task->isCancelled())) {
        // The findings, issues and scan date stay empty, as runScan left them; a report that did
        // arrive is dropped whole.
        diagnostics().record(DiagnosticAction::cleanupScan, DiagnosticOutcome::cancelled);
        setActivity(AppActivity::idle);
        setCleanupScanInterruption(cancelledInterruption);
        setProgress(ScanProgress{0, QStringLiteral("Scan cancelled")});
        return;
    }
    setFindings(report->findings);
    setIssues(report->issues);
    setLastScanDate(report->completedAt);
    QSet<QUuid> recommended;
    // Reads the list just stored, so the preselected IDs belong to current findings. Findings that
    // are not recommended start unselected and are removed only if the user picks them.
    for (const CleanupFinding &finding : std::as_const(m_findings)) {
        if (finding.recommendation == FindingRecommendation::recommended) {
            recommended.insert(finding.id);
        }
    }
    setSelectedFindingIDs(recommended);
    // The empty case is tested first because first() must not be called on an empty list.
    setInspectedFindingID(m_findings.isEmpty() ? std::nullopt : std::optional<QUuid>(m_findings.first().id));
    setStorage(m_environment.scanService.storageSnapshot());
    setActivity(AppActivity::idle);
    setProgress(ScanProgress{1, QStringLiteral("Scan complete")});
    for (const ScanIssue &issue : std::as_const(m_issues)) {
        if (const auto action = issueAction(issue.location)) {
            // A Downloads issue that needs permission is recorded as downloadsAccess blocked; the
            // same issue without that need is recorded as unavailable.
            diagnostics().record(*action, issue.requiresPermission ? DiagnosticOutcome::blocked
                                                                   : DiagnosticOutcome::unavailable);
        }
    }
    // Issues do not discard the findings. Twelve findings with two issues are all shown, and the
    // scan is recorded as partial with the counts 12 and 2.
    diagnostics().record(DiagnosticAction::cleanupScan,
                         m_issues.isEmpty() ? DiagnosticOutcome::completed : DiagnosticOutcome::partial,
                         m_findings.size(), m_issues.size());
}

// Only asks the worker to stop. The activity stays at scanning until finishScan or the error
// callback runs, so runScan refuses a new scan until the old one has ended.
void AppViewModel::cancelScan()
{
    if (m_scanTask) {
        m_scanTask->cancel();
    }
    // Dropping the handle makes a second call do nothing. finishScan still sees the cancellation
    // through its own copy of the handle.
    m_scanTask.reset();
}

// Works on a copy and passes the whole set to the setter. Selecting an ID twice, or removing one
// that is absent, leaves the set as it was.
void AppViewModel::setSelected(const CleanupFinding &finding, bool selected)
{
    QSet<QUuid> ids = m_selectedFindingIDs;
    if (selected) {
        ids.insert(finding.id);
    } else {
        ids.remove(finding.id);
    }
    setSelectedFindingIDs(ids);
}

// Goes through findings(category), which respects the search text. If a category has five findings
// and two match the search, only those two change and the other three keep their state.
void AppViewModel::setCategory(CleanupCategory category, bool selected)
{
    for (const CleanupFinding &finding : findings(category)) {
        setSelected(finding, selected);
    }
}

// Replaces the selection instead of adding to it, so other choices made by hand are lost. The
// search text plays no part: hidden recommended findings are selected too.
void AppViewModel::selectRecommended()
{
    QSet<QUuid> ids;
    for (const CleanupFinding &finding : std::as_const(m_findings)) {
        if (finding.recommendation == FindingRecommendation::recommended) {
            ids.insert(finding.id);
        }
    }
    setSelectedFindingIDs(ids);
}

void AppViewModel::clearSelection() { setSelectedFindingIDs({}); }

// Moves the selected findings to the Trash on a worker and ends in finishCleanup or in the error
// callback. The worker uses only captured values, never a member of this object.
void AppViewModel::performCleanup()
{
    if (m_activity != AppActivity::idle) {
        return;
    }
    QList<CleanupFinding> chosen;
    // Built from the current list, in its order. An ID that matches no finding is ignored, while a
    // selected finding hidden by the search is still included.
    for (const CleanupFinding &finding : std::as_const(m_findings)) {
        if (m_selectedFindingIDs.contains(finding.id)) {
            chosen.append(finding);
        }
    }
    // Leaves before the activity changes or an event is recorded, since no callback would follow
    // to set it back to idle.
    if (chosen.isEmpty()) {
        return;
    }
    diagnostics().record(DiagnosticAction::cleanupRemoval, DiagnosticOutcome::started, chosen.size());
    setActivity(AppActivity::cleaning);
    setStatusMessage(std::nullopt);

    // Remembers what this run took. The selection may change while the worker runs, and
    // finishCleanup must unselect just these IDs.
    QList<QUuid> handed;
    for (const CleanupFinding &finding : std::as_const(chosen)) {
        handed.append(finding.id);
    }
    const CleanupService service = m_environment.cleanupService;
    // The journal's lines and the saved receipt name the same run.
    const QUuid run = QUuid::createUuid();
    // The returned handle is not kept and the worker ignores its stop token, so cancelScan has no
    // effect on a removal.
    background::run(
        this, background::Lane::quick,
        [service, chosen, run, journal = m_journal](std::stop_token) {
            CleanupReceipt receipt = service.moveToTrash(chosen, journal->watch(run));
            // Comes before the receipt is returned, so finishCleanup runs only after the journal's
            // sync call.
            journal->sync();
            // Replaces whatever ID the service gave the receipt with the one the journal was told
            // to watch.
            receipt.id = run;
            return receipt;
        },
        [this, handed](CleanupReceipt receipt) { finishCleanup(receipt, handed); },
        [this, run](const PlatformError &error) {
            // What moved before the failure has its receipt from the journal;
            // the list stays as it is, and each item is checked again at its
            // next move.
            foldRemovalJournal(run);
            recordJournalFailure(run, DiagnosticAction::cleanupRemoval);
            diagnostics().record(DiagnosticAction::cleanupRemoval, DiagnosticOutcome::failed, std::nullopt,
                                 std::nullopt, error);
            setActivity(AppActivity::idle);
            setStatusMessage(error.description);
        });
}

// Records the run, puts its receipt first in the history, then brings the list, selection and
// storage figures in line with what really moved.
void AppViewModel::finishCleanup(const CleanupReceipt &receipt, const QList<QUuid> &handedIDs)
{
    recordJournalFailure(receipt.id, DiagnosticAction::cleanupRemoval);
    diagnostics().recordRemoval(DiagnosticAction::cleanupRemoval, receipt.succeededCount(), receipt.failedCount());
    QList<CleanupReceipt> history = m_receipts;
    history.prepend(receipt);
    setReceipts(history);
    keepReceipts({receipt.id}, {});

    // Only successful outcomes count, matched by original path against finding.url. A finding that
    // could not be moved stays in the list.
    QSet<QString> moved;
    for (const CleanupOutcome &outcome : receipt.outcomes) {
        if (outcome.succeeded) {
            moved.insert(outcome.originalPath);
        }
    }
    QList<CleanupFinding> remaining;
    for (const CleanupFinding &finding : std::as_const(m_findings)) {
        if (!moved.contains(finding.url)) {
            remaining.append(finding);
        }
    }
    setFindings(remaining);
    QSet<QUuid> selection = m_selectedFindingIDs;
    // Unselects each finding handed over, failed ones included. With three handed and one failed,
    // the failed one stays listed but must be selected again before another try.
    for (const QUuid &id : handedIDs) {
        selection.remove(id);
    }
    setSelectedFindingIDs(selection);
    // Inspection returns to the first remaining finding, even if the one inspected before is still
    // listed.
    setInspectedFindingID(m_findings.isEmpty() ? std::nullopt : std::optional<QUuid>(m_findings.first().id));
    setStorage(m_environment.scanService.storageSnapshot());
    setActivity(AppActivity::idle);
    setStatusMessage(removalSummary(receipt.succeededCount(), receipt.failedCount()));
}

void AppViewModel::copyPath(const CleanupFinding &finding)
{
    m_environment.pasteboard->setText(finding.url);
    setStatusMessage(QStringLiteral("Path copied."));
}

void AppViewModel::reveal(const CleanupFinding &finding)
{
    m_environment.workspace->revealItems({finding.url});
}

// Adds up the whole list, whatever the search text hides.
qint64 AppViewModel::totalFoundBytes() const
{
    qint64 total = 0;
    for (const CleanupFinding &finding : m_findings) {
        total += finding.size;
    }
    return total;
}

qint64 AppViewModel::recommendedBytes() const
{
    qint64 total = 0;
    for (const CleanupFinding &finding : m_findings) {
        if (finding.recommendation == FindingRecommendation::recommended) {
            total += finding.size;
        }
    }
    return total;
}

// Sums over the findings and not over the IDs, so a selected ID without a finding adds nothing.
qint64 AppViewModel::selectedBytes() const
{
    qint64 total = 0;
    for (const CleanupFinding &finding : m_findings) {
        if (m_selectedFindingIDs.contains(finding.id)) {
            total += finding.size;
        }
    }
    return total;
}

// Returns a copy, or nothing when no ID is set or the ID is no longer in the list.
std::optional<CleanupFinding> AppViewModel::inspectedFinding() const
{
    if (!m_inspectedFindingID) {
        return std::nullopt;
    }
    for (const CleanupFinding &finding : m_findings) {
        if (finding.id == *m_inspectedFindingID) {
            return finding;
        }
    }
    return std::nullopt;
}

QList<CleanupFinding> AppViewModel::filteredFindings() const
{
    // Trimming serves only this test: a search of blanks alone shows the full list.
    if (m_searchText.trimmed().isEmpty()) {
        return m_findings;
    }
    // The text as typed: spaces at its ends must match too.
    QList<CleanupFinding> matches;
    for (const CleanupFinding &finding : m_findings) {
        // One matching field is enough: the name, the path or the title of the category. Searching
        // for a category's title therefore lists all its findings.
        if (finding.displayName.contains(m_searchText, Qt::CaseInsensitive)
            || finding.url.contains(m_searchText, Qt::CaseInsensitive)
            || title(finding.category).contains(m_searchText, Qt::CaseInsensitive)) {
            matches.append(finding);
        }
    }
    return matches;
}

// Filters by search text first and by category second; setCategory relies on this to change only
// what the search leaves.
QList<CleanupFinding> AppViewModel::findings(CleanupCategory category) const
{
    QList<CleanupFinding> inCategory;
    for (const CleanupFinding &finding : filteredFindings()) {
        if (finding.category == category) {
            inCategory.append(finding);
        }
    }
    return inCategory;
}

// Uses the same list, order and selection test as performCleanup, so the review names what a
// removal started with that selection would take.
QList<RemovalReviewItem> AppViewModel::cleanupRemovalReviewItems() const
{
    QList<RemovalReviewItem> items;
    for (const CleanupFinding &finding : m_findings) {
        if (m_selectedFindingIDs.contains(finding.id)) {
            items.append(RemovalReviewItem{finding.url, title(finding.category) + QStringLiteral(" · ")
                                                            + fileSize(finding.size) + QStringLiteral(" · ")
                                                            + finding.reason});
        }
    }
    return items;
}
