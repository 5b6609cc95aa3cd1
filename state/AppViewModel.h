#pragma once

#include "state/BackgroundTask.h"
#include "state/StorageToolState.h"
#include "core/AppTheme.h"
#include "core/CleanupService.h"
#include "core/FolderReadStatus.h"
#include "core/Models.h"
#include "core/ReceiptStore.h"
#include "core/RemovalJournal.h"
#include "core/UninstallReceiptStore.h"
#include "core/ScanService.h"
#include "features/performance/PerformanceModels.h"
#include "features/performance/PerformanceService.h"
#include "features/storage/StorageModels.h"
#include "features/storage/StorageToolsService.h"
#include "features/storage/StorageTrashService.h"
#include "features/uninstaller/UninstallerService.h"
#include "platform/ApplicationIcon.h"
#include "platform/Trash.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <concepts>
#include <memory>
#include <optional>

class DiagnosticsLog;
class Pasteboard;
class UserDefaults;
class Workspace;

// Everything the state object reaches outside itself. Tests replace any of
// these; the application uses `standard()`.
struct AppEnvironment final {
    UserDefaults *folderDefaults = nullptr;
    DiagnosticsLog *diagnostics = nullptr;
    Workspace *workspace = nullptr;
    Pasteboard *pasteboard = nullptr;
    QString homeDirectory;
    QString downloadsFolder;
    // The user's autostart folder, which stands in for the login-item settings.
    QString autostartFolder;
    // Where the Trash lives; "Show Trash" opens its files folder.
    TrashLocation trashLocation = TrashLocation::standard();
    ScanService scanService;
    CleanupService cleanupService;
    ReceiptStore receiptStore;
    UninstallReceiptStore uninstallReceiptStore;
    // The journal of running removals, beside the receipt stores; none: no journal.
    std::optional<QString> removalJournal = RemovalJournal::standardPath();
    // How long the fold of the journal waits for one Trash to answer: a
    // drive that does not is out of sight until the next start.
    std::chrono::milliseconds trashAnswerBound{3000};
    UninstallerService uninstallService;
    PerformanceService performanceService;
    StorageToolsService storageToolsService;
    StorageTrashService storageTrashService;
    // Wall clock, replaceable so history trimming and ages can be tested.
    std::function<Date()> now = [] { return Date::now(); };
    // The setup's read-access check of one folder; runs in the background.
    std::function<FolderReadStatus(const QString &)> folderCheck = [](const QString &folder) {
        return FolderReadStatus::check(folder);
    };
    // Reads an application bundle's icon at a pixel size; null without one.
    std::function<QImage(const QString &bundlePath, int pixelSize)> applicationIconReader =
        &ApplicationIcon::read;

    // The real services and platform, with the given settings store.
    static AppEnvironment standard(UserDefaults *folderDefaults);
};

// Published members, in declaration order. X: type, name, setter, first
// value, held in a field of its own; T: type, name, setter, and the storage
// tool and field that hold it.
#define ORVELO_PUBLISHED_MEMBERS(X, T)                                                                      \
    X(SidebarDestination, destination, setDestination, SidebarDestination::overview)                        \
    X(AppActivity, activity, setActivity, AppActivity::idle)                                                \
    X(QList<CleanupFinding>, findings, setFindings, {})                                                     \
    X(QList<ScanIssue>, issues, setIssues, {})                                                              \
    X(QList<CleanupReceipt>, receipts, setReceipts, {})                                                     \
    X(StorageSnapshot, storage, setStorage, {})                                                             \
    X(ScanProgress, progress, setProgress, (ScanProgress{0, QStringLiteral("Ready")}))                      \
    X(QSet<QUuid>, selectedFindingIDs, setSelectedFindingIDs, {})                                           \
    X(std::optional<QUuid>, inspectedFindingID, setInspectedFindingID, std::nullopt)                        \
    X(QString, searchText, setSearchText, {})                                                               \
    X(bool, showsCleanupConfirmation, setShowsCleanupConfirmation, false)                                   \
    X(std::optional<QString>, statusMessage, setStatusMessage, std::nullopt)                                \
    X(std::optional<Date>, lastScanDate, setLastScanDate, std::nullopt)                                     \
    X(std::optional<QString>, cleanupScanInterruption, setCleanupScanInterruption, std::nullopt)            \
    X(PerformanceSnapshot, performanceSnapshot, setPerformanceSnapshot, PerformanceSnapshot::empty())       \
    X(QList<MemoryReading>, memoryHistory, setMemoryHistory, {})                                            \
    X(QList<StartupItem>, startupItems, setStartupItems, {})                                                \
    X(QStringList, performanceIssues, setPerformanceIssues, {})                                             \
    X(bool, isRefreshingPerformance, setIsRefreshingPerformance, false)                                     \
    X(QList<InstalledApplication>, installedApplications, setInstalledApplications, {})                     \
    X(std::optional<InstalledApplication>, selectedApplication, setSelectedApplication, std::nullopt)       \
    X(std::optional<UninstallAnalysis>, uninstallAnalysis, setUninstallAnalysis, std::nullopt)              \
    X(QSet<QString>, selectedLeftoverIDs, setSelectedLeftoverIDs, {})                                       \
    X(QList<UninstallReceipt>, uninstallReceipts, setUninstallReceipts, {})                                 \
    X(bool, isScanningApplications, setIsScanningApplications, false)                                       \
    X(bool, isAnalyzingApplication, setIsAnalyzingApplication, false)                                       \
    X(bool, showsUninstallConfirmation, setShowsUninstallConfirmation, false)                               \
    X(bool, showsWelcome, setShowsWelcome, false)                                                           \
    X(QString, applicationSearch, setApplicationSearch, {})                                                 \
    X(QStringList, approvedFolders, setApprovedFolders, {})                                                 \
    T(std::optional<QString>, largeFileFolder, setLargeFileFolder, m_largeFileTool, folder)                 \
    T(QList<StorageFileItem>, largeFiles, setLargeFiles, m_largeFileTool, results)                          \
    T(QList<StorageScanIssue>, largeFileIssues, setLargeFileIssues, m_largeFileTool, issues)                \
    T(std::optional<Date>, largeFileLastScanDate, setLargeFileLastScanDate, m_largeFileTool, lastScanDate)  \
    T(bool, isScanningLargeFiles, setIsScanningLargeFiles, m_largeFileTool, isScanning)                     \
    T(QSet<QString>, selectedLargeFilePaths, setSelectedLargeFilePaths, m_largeFileTool, selectedPaths)     \
    T(bool, showsLargeFileConfirmation, setShowsLargeFileConfirmation, m_largeFileTool, showsConfirmation)  \
    T(std::optional<QString>, duplicateFolder, setDuplicateFolder, m_duplicateTool, folder)                 \
    T(QList<DuplicateFileGroup>, duplicateGroups, setDuplicateGroups, m_duplicateTool, results)             \
    T(QList<StorageScanIssue>, duplicateIssues, setDuplicateIssues, m_duplicateTool, issues)                \
    T(std::optional<Date>, duplicateLastScanDate, setDuplicateLastScanDate, m_duplicateTool, lastScanDate)  \
    T(bool, isScanningDuplicates, setIsScanningDuplicates, m_duplicateTool, isScanning)                     \
    T(QSet<QString>, selectedDuplicatePaths, setSelectedDuplicatePaths, m_duplicateTool, selectedPaths)     \
    T(bool, showsDuplicateConfirmation, setShowsDuplicateConfirmation, m_duplicateTool, showsConfirmation)  \
    T(std::optional<QString>, largeFileMessage, setLargeFileMessage, m_largeFileTool, message)              \
    T(std::optional<QString>, duplicateMessage, setDuplicateMessage, m_duplicateTool, message)              \
    X(bool, hasScannedApplications, setHasScannedApplications, false)                                       \
    X(bool, canOpenFolders, setCanOpenFolders, false)

// The one application-state object. It lives on the main thread, holds every
// published value, and alone calls the services. Each published member has a
// getter, a setter that notifies only on a real change, and reports through
// the one `changed(member)` signal. Each feature's operations have a file of
// their own (AppViewModelCleanup.cpp, AppViewModelStorage.cpp, ...).
class AppViewModel final : public QObject {
    Q_OBJECT

public:
#define ORVELO_MEMBER_ID(Type, name, ...) name,
    enum class Member { ORVELO_PUBLISHED_MEMBERS(ORVELO_MEMBER_ID, ORVELO_MEMBER_ID) };
#undef ORVELO_MEMBER_ID

    // Which members hold each part of a storage tool's state.
    struct StorageToolMembers final {
        Member folder;
        Member results;
        Member issues;
        Member lastScanDate;
        Member isScanning;
        Member selectedPaths;
        Member showsConfirmation;
        Member message;
    };
    static const StorageToolMembers &storageToolMembers(StorageToolId tool);

    explicit AppViewModel(AppEnvironment environment, QObject *parent = nullptr);
    ~AppViewModel() override;

    // At quit, before the state object goes: cancels the scans and waits up
    // to `graceMsecs` for running work, then takes in the results that came
    // back, so a removal that ends meanwhile still saves its receipt.
    void settleBeforeQuit(int graceMsecs);

#define ORVELO_MEMBER_ACCESS(Type, name, setter, initial)                                             \
    const Type &name() const { return m_##name; }                                                     \
    void setter(Type value) { publish(m_##name, std::move(value), Member::name); }
#define ORVELO_TOOL_MEMBER_ACCESS(Type, name, setter, tool, field)                                    \
    const Type &name() const { return tool.field; }                                                  \
    void setter(Type value) { publish(tool.field, std::move(value), Member::name); }
    ORVELO_PUBLISHED_MEMBERS(ORVELO_MEMBER_ACCESS, ORVELO_TOOL_MEMBER_ACCESS)
#undef ORVELO_MEMBER_ACCESS
#undef ORVELO_TOOL_MEMBER_ACCESS

    // Core and folder access.
    void clearHistory();
    void showTrash();
    bool hasFolderAccess(const QString &folder) const;
    bool canAddScanFolder(const QString &folder) const;
    void completeWelcome();
    void setFolderAccess(const QString &folder, bool readable);
    QString homeDirectory() const { return m_environment.homeDirectory; }
    DiagnosticsLog &diagnostics() const { return *m_environment.diagnostics; }

    // What screens ask of the desktop; they never reach the platform
    // themselves. What opens or reveals a folder shows only while
    // `canOpenFolders` is true: asked once at start, it may turn true a
    // moment later.
    bool openUrl(const QUrl &url);
    // Shows the item selected in the file manager.
    void revealItem(const QString &path);
    // Whether the pasteboard took the text.
    bool copyText(const QString &text);
    // Writes a text file the user chose, whole and atomically.
    std::optional<PlatformError> saveText(const QString &path, const QString &text);
    // The stored theme text ("appTheme"); anything unknown reads as light.
    QString storedThemeName() const;
    void setTheme(AppTheme theme);

    // Checks read access to `folder` in the background, approves or
    // withdraws it and records `action`'s events; then calls `then` on the
    // main thread while `receiver` lives. The folder's approval follows the
    // check even when the receiver is gone.
    void checkFolderAccess(const QString &folder, DiagnosticAction action, QObject *receiver,
                           std::function<void(FolderReadStatus)> then);

    // Clean-up.
    void runScan();
    void cancelScan();
    void setSelected(const CleanupFinding &finding, bool selected);
    void setCategory(CleanupCategory category, bool selected);
    void selectRecommended();
    void clearSelection();
    void performCleanup();
    void copyPath(const CleanupFinding &finding);
    void reveal(const CleanupFinding &finding);

    bool isScanning() const { return m_activity == AppActivity::scanning; }
    // Whether the receipts an earlier process left in the removal journal
    // are still being read into the histories.
    bool isFoldingJournal() const { return m_foldTask != nullptr; }
    bool isCleaning() const { return m_activity == AppActivity::cleaning; }
    qsizetype selectedCount() const { return m_selectedFindingIDs.size(); }
    qint64 totalFoundBytes() const;
    qint64 recommendedBytes() const;
    qint64 selectedBytes() const;
    std::optional<CleanupFinding> inspectedFinding() const;
    QList<CleanupFinding> filteredFindings() const;
    QList<CleanupFinding> findings(CleanupCategory category) const;
    QList<RemovalReviewItem> cleanupRemovalReviewItems() const;

    // Whether a scan task is held (tests and the withdrawal rule look at it).
    bool hasScanTask() const { return m_scanTask != nullptr; }

    // Storage tools (AppViewModelStorage.cpp). Both tools work alike; the
    // operations take the tool, and the named ones are the same for one tool.
    //
    // Scans the tool's scope in the background; refused while that tool
    // scans, and opens the folder-access setup on an empty scope.
    void runStorageScan(StorageToolId tool);
    void runLargeFileScan() { runStorageScan(StorageToolId::largeFiles); }
    void runDuplicateScan() { runStorageScan(StorageToolId::duplicates); }
    // What a tool holds besides its results.
    const StorageToolStatus &storageStatus(StorageToolId tool) const;
    qsizetype storageResultCount(StorageToolId tool) const;
    void setStorageFolder(StorageToolId tool, std::optional<QString> folder);
    void setShowsStorageConfirmation(StorageToolId tool, bool shows);
    // The approved folders a scan or a removal of the tool is confined to.
    QStringList storageRoots(StorageToolId tool) const;
    QStringList largeFileRoots() const { return storageRoots(StorageToolId::largeFiles); }
    QStringList duplicateRoots() const { return storageRoots(StorageToolId::duplicates); }
    QString storageScopeDescription(StorageToolId tool) const;
    QString largeFileScopeDescription() const { return storageScopeDescription(StorageToolId::largeFiles); }
    QString duplicateScopeDescription() const { return storageScopeDescription(StorageToolId::duplicates); }
    // Whether a scan task is held: from the start until its report is published.
    bool hasLargeFileScanTask() const { return m_largeFileTool.task != nullptr; }
    bool hasDuplicateScanTask() const { return m_duplicateTool.task != nullptr; }
    void setLargeFile(const StorageFileItem &file, bool selected);
    // Refuses the last unselected copy of a set: one copy always stays.
    void setDuplicateFile(const StorageFileItem &file, bool selected);
    void requestStorageRemoval(StorageToolId tool);
    void requestLargeFileRemoval() { requestStorageRemoval(StorageToolId::largeFiles); }
    void requestDuplicateRemoval() { requestStorageRemoval(StorageToolId::duplicates); }
    // Moves the chosen files to the Trash in the background; no busy flag.
    void performStorageRemoval(StorageToolId tool);
    void performLargeFileRemoval() { performStorageRemoval(StorageToolId::largeFiles); }
    void performDuplicateRemoval() { performStorageRemoval(StorageToolId::duplicates); }
    // The review's rows: what moves, and for duplicates the copies that stay.
    QList<RemovalReviewItem> storageRemovalReviewItems(StorageToolId tool) const;
    QList<RemovalReviewItem> storageKeptReviewItems(StorageToolId tool) const;
    QList<RemovalReviewItem> largeFileRemovalReviewItems() const
    {
        return storageRemovalReviewItems(StorageToolId::largeFiles);
    }
    QList<RemovalReviewItem> duplicateRemovalReviewItems() const
    {
        return storageRemovalReviewItems(StorageToolId::duplicates);
    }
    QList<RemovalReviewItem> duplicateKeptReviewItems() const
    {
        return storageKeptReviewItems(StorageToolId::duplicates);
    }
    qint64 selectedStorageBytes(StorageToolId tool) const;
    qint64 selectedLargeFileBytes() const { return selectedStorageBytes(StorageToolId::largeFiles); }
    qint64 selectedDuplicateBytes() const { return selectedStorageBytes(StorageToolId::duplicates); }
    qint64 duplicateReclaimableBytes() const;
    // Shows exactly that file selected in the file manager; no message, no
    // state change, also when the file has gone since the scan.
    void revealStorageFile(const StorageFileItem &file);

    // Application uninstaller (AppViewModelUninstall.cpp).
    // Lists the installed applications in the background; refused while a
    // scan, an inspection or an uninstall runs.
    void scanInstalledApplications();
    // Selects a listed application and looks for its leftovers; refused
    // while busy or when the application is not listed.
    void inspectApplication(const InstalledApplication &application);
    void setLeftover(const ApplicationLeftover &leftover, bool selected);
    void requestUninstall();
    // Moves the selected application with its chosen leftovers to the Trash.
    // The screen guards it: it checks no busy flag itself.
    void performUninstall();
    // The bundle first, then the chosen leftovers of the current analysis.
    QList<RemovalReviewItem> uninstallRemovalReviewItems() const;
    QList<InstalledApplication> filteredApplications() const;
    // Reads a bundle's icon in the background and hands it to `then` on the
    // main thread while `receiver` lives; a null image when there is none.
    void readApplicationIcon(const QString &bundlePath, int pixelSize, QObject *receiver,
                             std::function<void(QImage)> then);

    // Performance overview (AppViewModelPerformance.cpp).
    // Takes one capture in the background; does nothing while one runs.
    void refreshPerformance();
    void applyPerformanceReport(const PerformanceReport &report);
    // Processes at 80 % CPU or more in each of the last three captures.
    QSet<qint32> persistentlyBusyProcessIDs() const;
    // At most five entries: memory, startup, uptime, storage, CPU.
    QList<PerformanceRecommendation> performanceRecommendations() const;
    // Opens the user's autostart folder in the file manager, making it
    // (private) when missing; nothing when something else stands there.
    void openLoginItemsSettings();
    bool canQuitProcessNormally(const ResourceProcess &process) const;
    // The system monitor this desktop has, if any; its button shows only
    // when there is one.
    bool hasSystemMonitor() const;
    void openActivityMonitor();
    // Shows the executable in the file manager; nothing without a path.
    void revealProcess(const ResourceProcess &process);
    void openProcessApp(const ResourceProcess &process);
    // Whether a normal quit request was accepted; never sends a signal.
    bool quitProcessNormally(const ResourceProcess &process);
    // Shows the definition file in the file manager.
    void revealStartupItem(const StartupItem &item);

Q_SIGNALS:
    void changed(AppViewModel::Member member);
    // The stored theme changed, from any window.
    void themeChanged();

private:
    // The scans, and the performance capture's wait between its process
    // readings: the only moments a capture is stopped are quit and teardown.
    void cancelRunningWork();

    template <typename T>
    void publish(T &field, T value, Member member)
    {
        background::requireMainThread("the state object was changed off the main thread");
        if constexpr (std::equality_comparable<T>) {
            if (field == value) {
                return;
            }
        }
        field = std::move(value);
        Q_EMIT changed(member);
    }

    // The receipt stores and the removal journal meet here alone
    // (AppViewModel.cpp). Receipts of runs the journal holds that the
    // history lacks join it: at start every run left by an earlier process,
    // and `onlyRun` alone after a removal whose work failed. The journal is
    // read, the stores saved and the journal's lines dropped in the
    // background: a Trash on a drive that does not answer waits, and so
    // does a run with an item in a Trash out of sight, for a later start;
    // an info file left by a move that ended before its rename goes. One
    // write per store and one of the journal, whatever the number of runs;
    // a quit asked for meanwhile leaves everything for the next start.
    void foldRemovalJournal(const std::optional<QUuid> &onlyRun = std::nullopt);
    // Saves both histories where they hold the given runs, one write each,
    // and the journal then drops the lines of the runs saved.
    void keepReceipts(const QSet<QUuid> &cleanupRuns, const QSet<QUuid> &uninstallRuns);
    // Records in the diagnostics log, as a failure of the removal `action`,
    // the first line of `run` the journal could not write or flush.
    void recordJournalFailure(const QUuid &run, DiagnosticAction action);

    void finishScan(const TaskHandlePtr &task, std::optional<ScanReport> report);
    void finishCleanup(const CleanupReceipt &receipt, const QList<QUuid> &handedIDs);
    void saveApprovedFolders();
    QString downloadsLocation() const;

    // Storage tools, private.
    // A scan's report, or the error that ended it (the cancelled domain
    // for a cancellation).
    template <typename Report>
    using StorageScanResult = std::variant<Report, PlatformError>;
    // Calls `work` with the tool's state and its fixed description.
    template <typename Work>
    decltype(auto) withStorageTool(StorageToolId tool, Work &&work);
    template <typename Work>
    decltype(auto) withStorageTool(StorageToolId tool, Work &&work) const;
    QStringList scanRoots(const std::optional<QString> &folder) const;
    static QString scopeDescription(const QStringList &roots);
    template <typename Result, typename Report>
    void finishStorageScan(StorageToolState<Result> &state, StorageScanResult<Report> result);
    void completeStorageRemoval(StorageToolId tool, const CleanupReceipt &receipt);
    // A withdrawn folder: both tools' scans stop, their choices clear, and a
    // tool narrowed to that folder widens again.
    void withdrawFromStorageTools(const QString &folder);

    // Application uninstaller, private.
    void finishApplicationScan(const QList<InstalledApplication> &applications);
    void finishInspection(const InstalledApplication &application, const UninstallAnalysis &analysis);
    void finishUninstall(const InstalledApplication &application, const UninstallReceipt &receipt);
    // Leftovers of the current analysis whose paths are chosen, in its order.
    QList<ApplicationLeftover> chosenLeftovers() const;

    // Performance overview, private.
    void finishPerformanceRefresh(const PerformanceReport &report);

#define ORVELO_MEMBER_FIELD(Type, name, setter, initial) Type m_##name = initial;
#define ORVELO_TOOL_MEMBER_FIELD(...)
    ORVELO_PUBLISHED_MEMBERS(ORVELO_MEMBER_FIELD, ORVELO_TOOL_MEMBER_FIELD)
#undef ORVELO_MEMBER_FIELD
#undef ORVELO_TOOL_MEMBER_FIELD
    StorageToolState<StorageFileItem> m_largeFileTool;
    StorageToolState<DuplicateFileGroup> m_duplicateTool;

    AppEnvironment m_environment;
    // Shared with the removals' workers, which may outlive the state object.
    std::shared_ptr<RemovalJournal> m_journal;
    QList<QList<ResourceProcess>> m_recentProcessSamples;
    TaskHandlePtr m_scanTask;
    TaskHandlePtr m_performanceTask;
    // The fold of the journal while it runs.
    TaskHandlePtr m_foldTask;
};
