// The application uninstaller of the state object: listing, leftover
// analysis, the choice of leftovers and the uninstall itself.
#include "state/AppViewModel.h"

#include "core/DiagnosticsLog.h"
#include "core/Formatting.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Each arg() call fills the lowest marker left, so the moved count must be passed first: 3 and 1
// give "Moved 3 item(s) to Trash; 1 could not be moved."
QString uninstallSummary(qsizetype moved, qsizetype failed)
{
    return u"Moved %1 item(s) to Trash; %2 could not be moved."_s.arg(moved).arg(failed);
}

} // namespace

// Runs the scan on a worker and hands the list to finishApplicationScan(). Both callbacks clear
// the busy flag, since a flag left set would block every later scan and inspection.
void AppViewModel::scanInstalledApplications()
{
    // A scan clears the selection that a running analysis is compared against at its end, so the
    // two exclude each other. A call made while either is busy is dropped, not queued.
    if (m_isScanningApplications || m_isAnalyzingApplication) {
        return;
    }
    diagnostics().record(DiagnosticAction::appScan, DiagnosticOutcome::started);
    setIsScanningApplications(true);
    // The chosen leftover ids may stay behind here. They have no effect, because chosenLeftovers()
    // is empty without an analysis and the next inspection clears them.
    setSelectedApplication(std::nullopt);
    setUninstallAnalysis(std::nullopt);

    // The job captures this copy, so the worker does not reach into the state object.
    const UninstallerService service = m_environment.uninstallService;
    background::run(
        this, background::Lane::scan, [service](std::stop_token) { return service.scanApplications(); },
        [this](QList<InstalledApplication> applications) { finishApplicationScan(applications); },
        [this](const PlatformError &error) {
            // The list keeps what the last scan found.
            diagnostics().record(DiagnosticAction::appScan, DiagnosticOutcome::failed, std::nullopt, std::nullopt,
                                 error);
            setIsScanningApplications(false);
        });
}

void AppViewModel::finishApplicationScan(const QList<InstalledApplication> &applications)
{
    setInstalledApplications(applications);
    diagnostics().record(DiagnosticAction::appScan, DiagnosticOutcome::completed, applications.size());
    // Set on success only: a failed scan leaves it as it was.
    setHasScannedApplications(true);
    setIsScanningApplications(false);
}

// Selects an application and starts its leftover analysis. The selection is set before the job
// starts because finishInspection() accepts the result only if it still matches.
void AppViewModel::inspectApplication(const InstalledApplication &application)
{
    if (m_isAnalyzingApplication || m_isScanningApplications) {
        return;
    }
    // Matched by URL alone. An entry that has left the list, such as one just uninstalled, is
    // ignored.
    const bool listed = std::any_of(m_installedApplications.cbegin(), m_installedApplications.cend(),
                                    [&](const InstalledApplication &listedApplication) {
                                        return listedApplication.url == application.url;
                                    });
    if (!listed) {
        return;
    }
    diagnostics().record(DiagnosticAction::appInspection, DiagnosticOutcome::started);
    setSelectedApplication(application);
    setUninstallAnalysis(std::nullopt);
    setSelectedLeftoverIDs({});
    setIsAnalyzingApplication(true);

    const UninstallerService service = m_environment.uninstallService;
    background::run(
        this, background::Lane::quick, [service, application](std::stop_token) { return service.analyze(application); },
        [this, application](UninstallAnalysis analysis) { finishInspection(application, analysis); },
        [this](const PlatformError &error) {
            // No analysis is shown, so nothing can be chosen to go with it.
            diagnostics().record(DiagnosticAction::appInspection, DiagnosticOutcome::failed, std::nullopt,
                                 std::nullopt, error);
            // The selection stays, so performUninstall() can still run for the bundle alone.
            setIsAnalyzingApplication(false);
        });
}

void AppViewModel::finishInspection(const InstalledApplication &application, const UninstallAnalysis &analysis)
{
    // Any issue makes the outcome partial: 5 leftovers and 2 issues are recorded as partial with 5
    // and 2, while no issues give completed.
    diagnostics().record(DiagnosticAction::appInspection,
                         analysis.issues.isEmpty() ? DiagnosticOutcome::completed : DiagnosticOutcome::partial,
                         analysis.leftovers.size(), analysis.issues.size());
    // The user may have moved on (or uninstalled it) while the analysis ran.
    if (m_selectedApplication && m_selectedApplication->url == application.url) {
        setUninstallAnalysis(analysis);
        // Nothing is chosen in advance; each leftover has to be picked through setLeftover().
        setSelectedLeftoverIDs({});
    }
    // Outside the condition on purpose: a discarded result must also end the busy state.
    setIsAnalyzingApplication(false);
}

// Changes a copy and stores it through the setter. Selecting an id twice or removing an absent one
// leaves the set as it is.
void AppViewModel::setLeftover(const ApplicationLeftover &leftover, bool selected)
{
    QSet<QString> ids = m_selectedLeftoverIDs;
    if (selected) {
        ids.insert(leftover.id());
    } else {
        ids.remove(leftover.id());
    }
    setSelectedLeftoverIDs(ids);
}

// Only raises the confirmation; performUninstall() does the moving.
void AppViewModel::requestUninstall()
{
    if (m_selectedApplication) {
        setShowsUninstallConfirmation(true);
    }
}

// The result follows the order of the analysis, not of the choosing: leftovers A, B, C with chosen
// ids C and A give A, C.
QList<ApplicationLeftover> AppViewModel::chosenLeftovers() const
{
    QList<ApplicationLeftover> chosen;
    if (!m_uninstallAnalysis) {
        return chosen;
    }
    // A chosen path that matches no current leftover is simply ignored.
    for (const ApplicationLeftover &leftover : m_uninstallAnalysis->leftovers) {
        if (m_selectedLeftoverIDs.contains(leftover.id())) {
            chosen.append(leftover);
        }
    }
    return chosen;
}

void AppViewModel::performUninstall()
{
    if (!m_selectedApplication) {
        return;
    }
    // Fixed here: later changes of the selection do not reach the run.
    const InstalledApplication application = *m_selectedApplication;
    const QList<ApplicationLeftover> leftovers = chosenLeftovers();
    // The extra one is the bundle itself, so three leftovers are recorded as four items.
    diagnostics().record(DiagnosticAction::uninstall, DiagnosticOutcome::started, leftovers.size() + 1);
    // The scanning flag also covers the uninstall, keeping scans and inspections from starting
    // while files move.
    setIsScanningApplications(true);

    const UninstallerService service = m_environment.uninstallService;
    // The journal's lines and the saved receipt name the same run.
    const QUuid run = QUuid::createUuid();
    background::run(
        this, background::Lane::quick,
        [service, application, leftovers, run, journal = m_journal](std::stop_token) {
            UninstallReceipt receipt = service.moveToTrash(
                application, leftovers, journal->watch(run, application.displayName, application.bundleIdentifier));
            // Done on the worker, before the receipt is handed to finishUninstall().
            journal->sync();
            // finishUninstall() looks up journal failures by this id, so it must be the one given
            // to watch().
            receipt.id = run;
            return receipt;
        },
        [this, application](UninstallReceipt receipt) { finishUninstall(application, receipt); },
        [this, run](const PlatformError &error) {
            // What moved before the failure has its receipt from the journal;
            // the bundle and each leftover are checked again before any
            // later move.
            foldRemovalJournal(run);
            recordJournalFailure(run, DiagnosticAction::uninstall);
            diagnostics().record(DiagnosticAction::uninstall, DiagnosticOutcome::failed, std::nullopt, std::nullopt,
                                 error);
            // List, selection and analysis are left untouched here, unlike after a finished run.
            setIsScanningApplications(false);
            setStatusMessage(error.description);
        });
}

// Also handles runs in which some items failed. If the bundle stays but three leftovers move, the
// application remains listed and the message reports 3 moved and 1 failed.
void AppViewModel::finishUninstall(const InstalledApplication &application, const UninstallReceipt &receipt)
{
    recordJournalFailure(receipt.id, DiagnosticAction::uninstall);
    diagnostics().recordRemoval(DiagnosticAction::uninstall, receipt.succeededCount(), receipt.failedCount());
    QList<UninstallReceipt> history = m_uninstallReceipts;
    // Newest receipt first.
    history.prepend(receipt);
    setUninstallReceipts(history);
    keepReceipts({}, {receipt.id});

    // An application whose bundle did not move is still installed, so it
    // stays listed; the bundle's outcome always comes first.
    const bool bundleMoved = !receipt.outcomes.isEmpty() && receipt.outcomes.constFirst().succeeded;
    // A receipt without outcomes counts as not moved; the emptiness test has to precede
    // constFirst(), which needs a non-empty list.
    if (bundleMoved) {
        QList<InstalledApplication> remaining;
        for (const InstalledApplication &listed : std::as_const(m_installedApplications)) {
            if (listed.url != application.url) {
                remaining.append(listed);
            }
        }
        setInstalledApplications(remaining);
    }
    // Cleared even if the bundle stayed, because the analysis may list leftovers that are gone.
    // Another try starts with a new inspection.
    setSelectedApplication(std::nullopt);
    setUninstallAnalysis(std::nullopt);
    setSelectedLeftoverIDs({});
    setIsScanningApplications(false);
    setStatusMessage(uninstallSummary(receipt.succeededCount(), receipt.failedCount()));
}

// Lists the bundle first, then the leftovers from chosenLeftovers(), the same source
// performUninstall() uses, so review and run agree while the selection is unchanged.
QList<RemovalReviewItem> AppViewModel::uninstallRemovalReviewItems() const
{
    QList<RemovalReviewItem> items;
    if (!m_selectedApplication) {
        return items;
    }
    const QString &separator = RemovalReviewItem::detailSeparator;
    items.append(RemovalReviewItem{m_selectedApplication->url,
                                   u"Application bundle"_s + separator + m_selectedApplication->bundleIdentifier});
    for (const ApplicationLeftover &leftover : chosenLeftovers()) {
        items.append(RemovalReviewItem{leftover.url, leftover.kind + separator + fileSize(leftover.size) + separator
                                                         + u"may contain saved data or settings"_s});
    }
    return items;
}

QList<InstalledApplication> AppViewModel::filteredApplications() const
{
    // A search of spaces alone counts as empty and returns the full list; spaces inside the text
    // still have to match.
    const QString text = m_applicationSearch.trimmed();
    if (text.isEmpty()) {
        return m_installedApplications;
    }
    QList<InstalledApplication> matches;
    for (const InstalledApplication &application : m_installedApplications) {
        if (application.displayName.contains(text, Qt::CaseInsensitive)
            || application.bundleIdentifier.contains(text, Qt::CaseInsensitive)) {
            matches.append(application);
        }
    }
    return matches;
}

// Calls back with the icon, or with a null image if reading fails. Nothing is called once the
// receiver is destroyed, or if it was null from the start.
void AppViewModel::readApplicationIcon(const QString &bundlePath, int pixelSize, QObject *receiver,
                                       std::function<void(QImage)> then)
{
    const QPointer<QObject> guard(receiver);
    // Shared by the success and failure callbacks, so both pass the same receiver check.
    const auto deliver = [guard, then = std::move(then)](const QImage &image) {
        if (guard) {
            then(image);
        }
    };
    // An icon that cannot be read is no failure to report: the generic one stands in.
    background::run(
        this, background::Lane::images,
        [reader = m_environment.applicationIconReader, bundlePath, pixelSize](std::stop_token) {
            return reader(bundlePath, pixelSize);
        },
        deliver, [deliver](const PlatformError &) { deliver(QImage()); });
}
