#include "state/AppViewModel.h"

#include "core/DiagnosticsLog.h"
#include "core/SetupFolder.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedCall.h"
#include "platform/FileStat.h"
#include "platform/PathUtils.h"
#include "platform/Pasteboard.h"
#include "platform/StandardLocations.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

const QString approvedFoldersKey = QStringLiteral("orvelo.approvedScanFolders.v2");
const QString folderAccessSetupKey = QStringLiteral("orvelo.folderAccessSetup.v2");
const QString themeKey = QStringLiteral("appTheme");

} // namespace

AppEnvironment AppEnvironment::standard(UserDefaults *folderDefaults)
{
    static DesktopWorkspace workspace;
    static SystemPasteboard pasteboard;
    AppEnvironment environment;
    environment.folderDefaults = folderDefaults;
    environment.diagnostics = &DiagnosticsLog::shared();
    environment.workspace = &workspace;
    environment.pasteboard = &pasteboard;
    environment.homeDirectory = StandardLocations::homeDirectory();
    environment.downloadsFolder = StandardLocations::downloadsFolder();
    environment.autostartFolder = StandardLocations::autostartFolders().user;
    return environment;
}

AppViewModel::AppViewModel(AppEnvironment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)),
      m_journal(std::make_shared<RemovalJournal>(m_environment.removalJournal))
{
    // What a save ended by a kill before its rename left beside a store;
    // each store's lock keeps it from meeting a save of this run.
    background::startOnPool(background::Lane::quick,
                            [stores = std::pair(m_environment.receiptStore, m_environment.uninstallReceiptStore)] {
                                stores.first.removeStaleTemporaries();
                                stores.second.removeStaleTemporaries();
                            });
    m_receipts = m_environment.receiptStore.load();
    m_uninstallReceipts = m_environment.uninstallReceiptStore.load();
    // Most starts find no journal: nothing of an earlier process to fold.
    if (m_environment.removalJournal && readFileStat(*m_environment.removalJournal).stat) {
        foldRemovalJournal();
    }
    m_storage = m_environment.scanService.storageSnapshot();

    // Duplicates stay: a folder stored twice is simply approved twice.
    if (const auto stored = m_environment.folderDefaults->stringListValue(approvedFoldersKey)) {
        for (const QString &path : *stored) {
            m_approvedFolders.append(PathUtils::standardized(path));
        }
    }
    m_showsWelcome = !m_environment.folderDefaults->boolValue(folderAccessSetupKey);
    connect(m_environment.folderDefaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == themeKey) {
            Q_EMIT themeChanged();
        }
    });

    m_environment.workspace->findFolderOpener(this, [this](bool found) { setCanOpenFolders(found); });

    diagnostics().record(DiagnosticAction::launch, DiagnosticOutcome::started);
}

AppViewModel::~AppViewModel()
{
    // Work still running ends on its own; nothing of ours may wait for it.
    cancelRunningWork();
}

void AppViewModel::cancelRunningWork()
{
    for (const TaskHandlePtr &task :
         {m_scanTask, m_largeFileTool.task, m_duplicateTool.task, m_performanceTask, m_foldTask}) {
        if (task) {
            task->cancel();
        }
    }
}

void AppViewModel::settleBeforeQuit(int graceMsecs)
{
    cancelRunningWork();
    background::waitForDone(graceMsecs);
    // Even when a stuck job outlasts the grace, what did finish is kept.
    QCoreApplication::sendPostedEvents();
}

namespace {

// Adds the receipts of `left` the history lacks, and to a receipt it holds
// the outcomes that receipt lacks (at their places in `places`), as the
// store merges them, keeping it newest first as the store reads it.
template <typename Receipt>
void joinHistory(QList<Receipt> &history, const QList<Receipt> &left, const QHash<QUuid, qsizetype> &places)
{
    history = ReceiptFile::merged(std::move(history), ReceiptChange<Receipt>{left, {}, places});
    std::stable_sort(history.begin(), history.end(),
                     [](const Receipt &a, const Receipt &b) { return a.createdAt > b.createdAt; });
}

// Adds `receipts` to the store and returns the runs whose every outcome the
// store then holds: only their journal lines may go.
template <typename Store, typename Receipt>
QSet<QUuid> saveAndConfirm(Store &store, QList<Receipt> receipts, const QHash<QUuid, qsizetype> &places = {})
{
    if (receipts.isEmpty()) {
        return {};
    }
    // Newest first, as the history holds them: receipts of one moment then
    // read back from the store in the order the history shows.
    std::stable_sort(receipts.begin(), receipts.end(),
                     [](const Receipt &a, const Receipt &b) { return a.createdAt > b.createdAt; });
    // --- The stores' one save after a removal or a fold, and the one read
    // that confirms it. ---
    QSet<QUuid> runs;
    for (const Receipt &receipt : receipts) {
        runs.insert(receipt.id);
    }
    store.add(receipts, places);
    QHash<QUuid, Receipt> stored;
    for (const Receipt &receipt : store.load()) {
        if (runs.contains(receipt.id)) {
            stored.insert(receipt.id, receipt);
        }
    }
    // Held with every outcome saved: a receipt the store had already may
    // not have taken the ones added to it now.
    QSet<QUuid> held;
    for (const Receipt &receipt : receipts) {
        if (const auto found = stored.find(receipt.id); found != stored.end() && !joinOutcomes(*found, receipt)) {
            held.insert(receipt.id);
        }
    }
    return held;
}

// The Trash as the fold looks into it: a Trash that does not answer within
// the bound is out of sight, and so are its other items, at once.
class BoundedTrash final {
public:
    BoundedTrash(TrashLocation location, std::chrono::milliseconds bound, std::stop_token stop)
        : m_trash(std::move(location)), m_bound(bound), m_stop(std::move(stop))
    {
    }

    TrashPresence presence(const TrashReservation &reservation, const QString &originalPath)
    {
        return ask(reservation, [trash = m_trash, reservation, originalPath] {
                   return trash.presence(reservation, originalPath);
               }).value_or(TrashPresence::unseen);
    }

    bool removeUnusedInfo(const TrashReservation &reservation, const QString &originalPath)
    {
        return ask(reservation, [trash = m_trash, reservation, originalPath] {
                   return trash.removeUnusedInfo(reservation, originalPath);
               }).value_or(false);
    }

private:
    template <typename Call>
    auto ask(const TrashReservation &reservation, Call call) -> std::optional<decltype(call())>
    {
        // "<trash>/files/<name>": the Trash is two folders up.
        const QString trashFolder = QFileInfo(QFileInfo(reservation.trashedPath).path()).path();
        if (m_silent.contains(trashFolder)) {
            return std::nullopt;
        }
        auto answer = callWithin(m_bound, m_stop, std::move(call));
        if (!answer) {
            m_silent.insert(trashFolder);
        }
        return answer;
    }

    Trash m_trash;
    std::chrono::milliseconds m_bound;
    std::stop_token m_stop;
    QSet<QString> m_silent;
};

// What a fold found in the journal, for the histories on the main thread.
struct FoldedReceipts {
    QList<CleanupReceipt> cleanup;
    QList<UninstallReceipt> uninstall;
    QHash<QUuid, qsizetype> places;
};

// Off the main thread: the Trash and the journal may be slow, and the stores
// take their own locks. None when stopped part-way; what was saved by then
// is saved again by the next fold, which changes nothing.
struct FoldPlaces {
    ReceiptStore receiptStore;
    UninstallReceiptStore uninstallReceiptStore;
    TrashLocation trashLocation;
    std::chrono::milliseconds trashAnswerBound;
};

std::optional<FoldedReceipts> foldJournal(RemovalJournal &journal, FoldPlaces places,
                                          const std::optional<QUuid> &onlyRun, std::stop_token stop)
{
    ReceiptStore &receiptStore = places.receiptStore;
    UninstallReceiptStore &uninstallReceiptStore = places.uninstallReceiptStore;
    BoundedTrash trash(places.trashLocation, places.trashAnswerBound, stop);
    // A fold at start leaves the runs this process began meanwhile to
    // their own removals.
    const std::optional<RemovalJournalContents> left = journal.read(
        [&trash](const TrashReservation &reservation, const QString &originalPath) {
            return trash.presence(reservation, originalPath);
        },
        [&stop] { return stop.stop_requested(); },
        [&journal, &onlyRun](const QUuid &run) { return onlyRun ? run == *onlyRun : !journal.writes(run); });
    if (!left || stop.stop_requested()) {
        return std::nullopt;
    }
    // An item whose move ended before its rename may have left the info
    // file the move wrote.
    for (const UnmovedItem &item : left->unmoved) {
        (void)trash.removeUnusedInfo(item.reservation, item.originalPath);
    }
    // The other runs were saved before their lines went, or proved no move.
    // An item whose intent waits for a Trash out of sight keeps its lines
    // for a later start; the rest of its run is receipted now.
    QSet<QUuid> done = left->runs;
    for (const CleanupReceipt &receipt : left->cleanupReceipts) {
        done.remove(receipt.id);
    }
    for (const UninstallReceipt &receipt : left->uninstallReceipts) {
        done.remove(receipt.id);
    }
    done += saveAndConfirm(receiptStore, left->cleanupReceipts, left->places);
    done += saveAndConfirm(uninstallReceiptStore, left->uninstallReceipts, left->places);
    if (stop.stop_requested()) {
        return std::nullopt;
    }
    // At start nothing else writes those lines, so lines it cannot use (one
    // cut short by a kill) go as well.
    if (!done.isEmpty() || !onlyRun) {
        journal.forget(done, left->waiting);
    }
    return FoldedReceipts{left->cleanupReceipts, left->uninstallReceipts, left->places};
}

} // namespace

void AppViewModel::foldRemovalJournal(const std::optional<QUuid> &onlyRun)
{
    const TaskHandlePtr task = background::run(
        this, background::Lane::quick,
        [journal = m_journal,
         places = FoldPlaces{m_environment.receiptStore, m_environment.uninstallReceiptStore,
                             m_environment.trashLocation, m_environment.trashAnswerBound},
         onlyRun](std::stop_token stop) { return foldJournal(*journal, places, onlyRun, stop); },
        [this, onlyRun](const std::optional<FoldedReceipts> &folded) {
            if (!onlyRun) {
                m_foldTask.reset();
            }
            if (!folded) {
                return;
            }
            QList<CleanupReceipt> receipts = m_receipts;
            QList<UninstallReceipt> uninstallReceipts = m_uninstallReceipts;
            joinHistory(receipts, folded->cleanup, folded->places);
            joinHistory(uninstallReceipts, folded->uninstall, folded->places);
            setReceipts(receipts);
            setUninstallReceipts(uninstallReceipts);
        },
        [this, onlyRun](const PlatformError &) {
            if (!onlyRun) {
                m_foldTask.reset();
            }
        });
    if (!onlyRun) {
        m_foldTask = task;
    }
}

void AppViewModel::keepReceipts(const QSet<QUuid> &cleanupRuns, const QSet<QUuid> &uninstallRuns)
{
    const auto inRuns = [](const auto &history, const QSet<QUuid> &runs) {
        std::remove_cvref_t<decltype(history)> chosen;
        for (const auto &receipt : history) {
            if (runs.contains(receipt.id)) {
                chosen.append(receipt);
            }
        }
        return chosen;
    };
    const QSet<QUuid> saved = saveAndConfirm(m_environment.receiptStore, inRuns(m_receipts, cleanupRuns))
        + saveAndConfirm(m_environment.uninstallReceiptStore, inRuns(m_uninstallReceipts, uninstallRuns));
    if (!saved.isEmpty()) {
        // A journal grown long by a large run is read in the background.
        background::startOnPool(background::Lane::quick, [journal = m_journal, saved] { journal->forget(saved); });
    }
}

void AppViewModel::recordJournalFailure(const QUuid &run, DiagnosticAction action)
{
    // The system's own error tells why; the removal went on without the line.
    if (const std::optional<PlatformError> error = m_journal->takeFailure(run)) {
        const PlatformError &cause = error->underlyingError() ? *error->underlyingError() : *error;
        diagnostics().record(action, DiagnosticOutcome::failed, std::nullopt, std::nullopt, cause);
    }
}

void AppViewModel::clearHistory()
{
    // Only what this history showed is taken out of the files.
    QList<QUuid> cleared;
    for (const CleanupReceipt &receipt : std::as_const(m_receipts)) {
        cleared.append(receipt.id);
    }
    QList<QUuid> clearedUninstalls;
    for (const UninstallReceipt &receipt : std::as_const(m_uninstallReceipts)) {
        clearedUninstalls.append(receipt.id);
    }
    setReceipts({});
    setUninstallReceipts({});
    m_environment.receiptStore.remove(cleared);
    m_environment.uninstallReceiptStore.remove(clearedUninstalls);
    setStatusMessage(QStringLiteral("Cleanup history cleared. Files in Trash were not changed."));
}

void AppViewModel::showTrash()
{
    m_environment.workspace->openFolder(Trash(m_environment.trashLocation).homeTrashFilesPath());
}

bool AppViewModel::openUrl(const QUrl &url) { return m_environment.workspace->openUrl(url); }

void AppViewModel::revealItem(const QString &path) { m_environment.workspace->revealItems({path}); }

bool AppViewModel::copyText(const QString &text) { return m_environment.pasteboard->setText(text); }

std::optional<PlatformError> AppViewModel::saveText(const QString &path, const QString &text)
{
    return AtomicFile::write(path, text.toUtf8(), 0644, 0755);
}

QString AppViewModel::storedThemeName() const
{
    return m_environment.folderDefaults->stringValue(themeKey).value_or(QStringLiteral("light"));
}

void AppViewModel::setTheme(AppTheme theme) { m_environment.folderDefaults->setString(themeKey, rawValue(theme)); }

void AppViewModel::checkFolderAccess(const QString &folder, DiagnosticAction action, QObject *receiver,
                                     std::function<void(FolderReadStatus)> then)
{
    diagnostics().record(action, DiagnosticOutcome::started);
    const QPointer<QObject> guard(receiver);
    const auto finish = [this, guard, folder, action, then = std::move(then)](FolderReadStatus status) {
        setFolderAccess(folder, status == FolderReadStatus::readable);
        diagnostics().record(action, status.diagnosticOutcome());
        if (guard) {
            then(status);
        }
    };
    // A check that fails is classified like any failed read.
    background::run(
        this, background::Lane::quick,
        [check = m_environment.folderCheck, folder](std::stop_token) { return check(folder); }, finish,
        [finish](const PlatformError &error) { finish(FolderReadStatus::classify(error)); });
}

bool AppViewModel::hasFolderAccess(const QString &folder) const
{
    const QString path = PathUtils::standardized(folder);
    return std::any_of(m_approvedFolders.cbegin(), m_approvedFolders.cend(),
                       [&](const QString &approved) { return approved == path; });
}

bool AppViewModel::canAddScanFolder(const QString &folder) const
{
    // The setup stores chosen folders with links resolved, so a home folder
    // that itself lies behind a link (/home -> /var/home) is matched in both
    // spellings; otherwise every folder chosen there would be refused.
    const QString standardHome = PathUtils::standardized(m_environment.homeDirectory);
    for (const QString &home : {standardHome, PathUtils::canonical(standardHome)}) {
        const QString homePrefix = home + QLatin1Char('/');
        if (folder.startsWith(homePrefix)) {
            const QString library = homePrefix + QStringLiteral("Library");
            return folder != library && !folder.startsWith(library + QLatin1Char('/'));
        }
    }
    // Outside home only a folder inside a mounted volume, never its root.
    return PathUtils::isOnExternalVolume(folder);
}

void AppViewModel::completeWelcome()
{
    m_environment.folderDefaults->setBool(folderAccessSetupKey, true);
    setShowsWelcome(false);
}

void AppViewModel::setFolderAccess(const QString &folder, bool readable)
{
    const QString path = PathUtils::standardized(folder);
    if (readable) {
        if (hasFolderAccess(path)) {
            return;
        }
        QStringList folders = m_approvedFolders;
        folders.append(path);
        setApprovedFolders(folders);
        saveApprovedFolders();
        return;
    }
    if (!hasFolderAccess(path)) {
        return;
    }
    QStringList folders = m_approvedFolders;
    folders.removeAll(path);
    setApprovedFolders(folders);
    if (path == downloadsLocation() && m_scanTask) {
        m_scanTask->cancel();
    }
    withdrawFromStorageTools(path);
    saveApprovedFolders();
}

void AppViewModel::saveApprovedFolders()
{
    m_environment.folderDefaults->setStringList(approvedFoldersKey, m_approvedFolders);
}

QString AppViewModel::downloadsLocation() const
{
    return PathUtils::standardized(m_environment.downloadsFolder);
}
