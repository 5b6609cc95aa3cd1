// The screens of the dashboard, clean-up review, removal sheet, setup,
// settings, diagnostics and history.
#include "gallery/GalleryScreen.h"
#include "app/SettingsWindow.h"
#include "state/BackgroundTask.h"
#include "core/DiagnosticsLog.h"
#include "support/TestSupport.h"
#include "ui/support/ShellFixture.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SidebarView.h"
#include "ui/setup/ApplicationBundle.h"
#include "ui/setup/DiagnosticsView.h"
#include "ui/setup/OnboardingView.h"
#include "ui/setup/SettingsView.h"
#include "ui/setup/ThemeSwatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QListView>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <QThreadPool>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {


// Selects the destination first, so the returned sidebar already reflects it, and hands back the
// sidebar alone instead of the whole window. The main window is not shown here; a screen that
// needs keyboard focus has to call showMainWindow() itself.
QWidget *sidebarAt(Shell &shell, SidebarDestination destination)
{
    shell.viewModel().setDestination(destination);
    return shell.app->mainWindow().sidebar();
}

// The whole settings column at the Settings window's width, as one picture.
QWidget *settingsPage(Shell &shell, LegalConfiguration links)
{
    // The main window is the parent, so Qt deletes the view together with it and callers never own
    // the result.
    auto *view = new SettingsView(shell.viewModel(), std::move(links), applicationBundle(),
                                  &shell.app->mainWindow());
    // A widget with a parent would otherwise be drawn inside the main window. The flag turns it
    // into a window of its own while the parent keeps ownership. Changing window flags hides a
    // widget, so this has to come before show().
    view->setWindowFlag(Qt::Window);
    // Everything in one picture: no scroll bar, the height of the content once
    // fonts and wrapping have settled.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the width matters here: the content must be laid out at 560 before its height can be
    // measured. The 430 lasts until the second resize.
    view->resize(560, 430);
    view->show();
    // Lets the pending layout and style events run, since heightForWidth() below would otherwise
    // measure content that has not settled.
    QApplication::processEvents();
    view->resize(560, view->widget()->heightForWidth(560));
    return view;
}

// The counterpart of the default-constructed LegalConfiguration that "settings-links-absent" uses.
// The addresses sit under the reserved example domain, so they cannot lead to a real site.
LegalConfiguration configuredLinks()
{
    LegalConfiguration links;
    links.customEULAURL = QUrl(u"https://orvelo.example/eula"_s);
    links.privacyPolicyURL = QUrl(u"https://orvelo.example/privacy"_s);
    links.privacyChoicesURL = QUrl(u"https://orvelo.example/privacy/choices"_s);
    links.websiteTermsURL = QUrl(u"https://orvelo.example/terms"_s);
    links.supportURL = QUrl(u"https://orvelo.example/support"_s);
    links.websiteURL = QUrl(u"https://orvelo.example"_s);
    links.safetyURL = QUrl(u"https://orvelo.example/safety"_s);
    return links;
}

// Fills the log through the view model first, then opens the sheet from the settings window, so
// the sheet has entries to show. Returns null if the window's content is not a SettingsView;
// callers that go on to press a button in the sheet check for that.
QWidget *diagnosticsSheet(Shell &shell)
{
    DiagnosticsLog &log = shell.viewModel().diagnostics();
    log.record(DiagnosticAction::setup, DiagnosticOutcome::started);
    log.record(DiagnosticAction::downloadsAccess, DiagnosticOutcome::readable);
    // The two empty optionals hold the places where later calls pass numbers, such as 38 and 2 for
    // the clean-up scan, so that the error can follow them. EACCES is the system's "permission
    // denied".
    log.record(DiagnosticAction::documentsAccess, DiagnosticOutcome::blocked, std::nullopt,
               std::nullopt, PlatformError::fromErrno(EACCES));
    log.record(DiagnosticAction::setup, DiagnosticOutcome::completed, 4);
    log.record(DiagnosticAction::cleanupScan, DiagnosticOutcome::partial, 38, 2);
    log.recordRemoval(DiagnosticAction::cleanupRemoval, 5, 1);
    SettingsWindow &window = shell.app->settingsWindow();
    window.show();
    auto *settings = qobject_cast<SettingsView *>(window.content());
    if (settings == nullptr) {
        return nullptr;
    }
    // The sheet is switched on before it is asked for; diagnosticsSheet() on the next line only
    // fetches it.
    settings->setShowsDiagnostics(true);
    return settings->diagnosticsSheet();
}


// The order matters to callers: "cleanup-review-findings" keeps just the first issue with mid(0,
// 1), while "cleanup-review-completed-partial" shows both. The two differ in their last flag, so
// both values are covered. Each call creates new identifiers.
QList<ScanIssue> sampleCleanupIssues()
{
    return {ScanIssue{QUuid::createUuid(), u"Downloads"_s,
                      u"Approve Downloads in the setup to include installers."_s, true},
            ScanIssue{QUuid::createUuid(), u"Application logs"_s,
                      u"Some log folders could not be read."_s, false}};
}

// Turns the sample findings into a finished clean-up. With `allFailed` every outcome is a failure;
// without it the size of each finding decides, which gives one receipt both kinds of outcome if
// the findings lie on both sides of the limit.
CleanupReceipt sampleReceipt(const QString &home, bool allFailed)
{
    CleanupReceipt receipt{QUuid::createUuid(), shellfixture::sampleScanDate(), {}};
    // Leaves out the first two findings. mid() returns an empty list when there is nothing past
    // that position, and the receipt would then have no outcomes.
    for (const CleanupFinding &finding : shellfixture::sampleFindings(home).mid(2)) {
        // The limit is exclusive: a finding of 999,999,999 bytes counts as moved, one of exactly
        // 1,000,000,000 bytes as left in place.
        const bool moved = !allFailed && finding.size < 1'000'000'000;
        // `moved` drives the optional path, the flag and the message together, so an outcome can't
        // claim success with a failure text. A moved item repeats its original path in the
        // optional field; a failed one leaves it empty.
        receipt.outcomes.append(CleanupOutcome{
            QUuid::createUuid(), finding.displayName, finding.url,
            moved ? std::optional<QString>(finding.url) : std::nullopt, finding.size, moved,
            moved ? u"Moved to Trash."_s : u"The item changed after scanning and was left in place."_s});
    }
    return receipt;
}

// One outcome succeeds and one fails, so a single receipt shows both in the history. Unlike
// sampleReceipt(), the optional field stays empty even for the item that was moved.
UninstallReceipt sampleUninstallReceipt()
{
    return UninstallReceipt{
        QUuid::createUuid(), u"Sketchpad"_s, u"com.example.sketchpad"_s, shellfixture::sampleScanDate(),
        {UninstallOutcome{QUuid::createUuid(), u"Sketchpad.app"_s, u"/Applications/Sketchpad.app"_s,
                          std::nullopt, true, u"Moved to Trash."_s},
         UninstallOutcome{QUuid::createUuid(), u"com.example.sketchpad"_s,
                          u"/Library/Caches/com.example.sketchpad"_s, std::nullopt, false,
                          u"Permission denied."_s}}};
}

// The first-run sheet the app opens over the main window, moved on to `step`
// (0 welcome, 1 folder access, 2 ready) with its own primary button.
OnboardingView *setupSheet(Shell &shell, int step)
{
    // The sheet belongs to the main window, so the window is shown and its events are handled
    // before welcomeSheet() is asked for it.
    shell.app->showMainWindow();
    QApplication::processEvents();
    // Gives null when there is no sheet or it is of another class. The loop then does nothing and
    // the caller receives the null.
    auto *sheet = qobject_cast<OnboardingView *>(shell.app->mainWindow().welcomeSheet());
    // One click for each step: `step` 0 leaves the sheet as it opened, 2 clicks twice. The button
    // is looked up anew every time, so no pointer is carried over from one step to the next.
    for (int index = 0; sheet != nullptr && index < step; ++index) {
        sheet->findChild<QPushButton *>(u"primaryButton"_s)->click();
    }
    return sheet;
}


// A folder probe held on its worker thread until released.
class HeldProbe final {
public:
    // Blocks the calling thread until release(). The predicate is checked before sleeping and
    // after each wake-up, so a release that came first returns at once and a spurious wake-up goes
    // back to sleep.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [this] { return m_open; });
    }

    // Opens the probe for good: nothing sets `m_open` back to false, so later calls to wait()
    // return immediately.
    void release()
    {
        {
            // The flag changes under the mutex so that a waiter can't test it, find it false and
            // miss the notification before it falls asleep. The inner scope ends the lock before
            // notify_all(), so a woken thread need not wait for it.
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    // Guarded by `m_mutex`; both wait() and release() touch it only while holding the lock.
    bool m_open = false;
};

// The folder step after "Check all five folders": each folder answers with a
// fixed status, and Pictures, checked last, stays "Checking…".
QWidget *setupFolderStatuses(Shell &shell)
{
    // Step 1 is the folder step, where the check button and the folder rows are.
    OnboardingView *sheet = setupSheet(shell, 1);
    if (sheet == nullptr) {
        return nullptr;
    }
    // Pictures is left out on purpose: a folder that is missing from this map is the one that gets
    // held.
    const std::map<QString, FolderReadStatus> statuses{
        {location(SetupFolder::downloads), FolderReadStatus::readable},
        {location(SetupFolder::documents), FolderReadStatus::blocked},
        {location(SetupFolder::desktop), FolderReadStatus::missing},
        {location(SetupFolder::movies), FolderReadStatus::unavailable},
    };
    // Shared by the folder check and the destroyed handler below, so the mutex and condition
    // variable live as long as either of them can still use the probe.
    auto held = std::make_shared<HeldProbe>();
    // Has to be in place before the button is clicked, because the click starts the checks. Both
    // captures are copies, since the check still runs after this function has returned.
    shell.fixture.folderCheck = [statuses, held](const QString &folder) {
        const auto found = statuses.find(folder);
        if (found == statuses.end()) {
            // Blocks the worker until the sheet is destroyed. The status below is returned only
            // after that, so it does not appear in the picture.
            held->wait();
            return FolderReadStatus(FolderReadStatus::unavailable);
        }
        return found->second;
    };
    // The held probe must end, and its worker with it, before the state
    // object it reports to goes away with the app.
    QObject::connect(sheet, &QObject::destroyed, [held] {
        // Release comes before the wait. The other way round, waitForDone() would sit out its
        // whole timeout on a worker that is itself waiting for the release.
        held->release();
        background::waitForDone(5000);
    });
    sheet->findChild<QPushButton *>(u"checkAllButton"_s)->click();
    // qWaitFor() keeps handling events while it polls, so results from the worker can reach the
    // sheet. If Pictures is not reached within 5000 milliseconds, the screen yields null instead
    // of a half-finished picture.
    const bool reachedLast = QTest::qWaitFor(
        [sheet] { return sheet->checking() == SetupFolder::pictures; }, 5000);
    return reachedLast ? scrolledTo(sheet, u"folderRow.Downloads"_s) : nullptr;
}

// One photo in three places, the first one kept: what a duplicate scan and
// the user's choice leave in the state object.
void publishDuplicateSelection(AppViewModel &state, const QString &home)
{
    // Thirty days of 86,400 seconds, so 2,592,000 seconds before the sample scan.
    const Date modified = shellfixture::sampleScanDate().addingSeconds(-30.0 * 86'400);
    DuplicateFileGroup group{u"4f1c9e0a7b"_s, {}};
    // The order decides which copy is kept: the selection below goes by index, and the first path
    // is the one it leaves out.
    for (const char16_t *path : {u"Pictures/Holiday 2026/IMG_2044.jpg", u"Downloads/IMG_2044 (1).jpg",
                                 u"Desktop/Sorting/From phone/Holiday 2026/IMG_2044.jpg"}) {
        const QString url = home + u'/' + QString::fromUtf16(path);
        // All three files share one size and one date, so only their paths tell them apart.
        group.files.append(StorageFileItem{url, 4'215'000, modified});
    }
    state.setDuplicateGroups({group});
    // Selects the second and third copy. The one at index 0 stays unselected and becomes the kept
    // copy in the review.
    state.setSelectedDuplicatePaths({group.files[1].url, group.files[2].url});
}

// An application chosen for removal with two of its three leftovers.
void publishUninstall(AppViewModel &state, const QString &home)
{
    const QString identifier = u"com.example.sketchpad"_s;
    const QString bundle = home + u"/Applications/Sketchpad.app"_s;
    // The application and its leftovers carry the same identifier, which ties the analysis below
    // to the chosen application.
    state.setSelectedApplication(
        InstalledApplication{bundle, identifier, u"Sketchpad"_s, u"3.2"_s, true, true});
    UninstallAnalysis analysis;
    const struct {
        const char16_t *folder;
        const char16_t *kind;
        qint64 size;
    } leftovers[] = {
        {u"Application Support/com.example.sketchpad", u"Application Support", 1'104'000'000},
        {u"Caches/com.example.sketchpad", u"Cache", 88'300'000},
        {u"Preferences/com.example.sketchpad.plist", u"Preference file", 4'100},
    };
    for (const auto &leftover : leftovers) {
        const QString path = home + u"/Library/"_s + QString::fromUtf16(leftover.folder);
        // The display name is the last part of the path: "Caches/com.example.sketchpad" gives
        // "com.example.sketchpad", and the preference file keeps its ".plist" ending.
        analysis.leftovers.append(ApplicationLeftover{path, path.section(u'/', -1), identifier,
                                                      QString::fromUtf16(leftover.kind),
                                                      leftover.size, std::nullopt});
    }
    state.setUninstallAnalysis(analysis);
    // The identifiers are read from the analysis just published, so they match its entries. The
    // selected leftovers add up to 1,104,000,000 + 88,300,000 = 1,192,300,000 bytes; the
    // 4,100-byte preference file stays unselected.
    state.setSelectedLeftoverIDs({analysis.leftovers[0].id(), analysis.leftovers[1].id()});
}


// The selection is published first because both lists, the copies to remove and the copies to
// keep, are then read back from the state. The uninstall review passes no kept list.
RemovalReviewSheet *duplicatesReview(Shell &shell)
{
    AppViewModel &state = shell.viewModel();
    publishDuplicateSelection(state, shell.fixture.homePath());
    return removalReview(shell, RemovalReviewKind::duplicates, state.duplicateRemovalReviewItems(),
                         state.duplicateKeptReviewItems());
}

// Each entry holds a screen's name, a flag and a function that prepares a Shell and returns the
// widget to show, or null if the screen could not be reached. The functions need a Shell, so none
// of their work happens while this list is built. The flag is false for exactly the entries that
// go through setupSheet() and need its first-run sheet; a new setup screen must follow that.
const GalleryRegistration coreScreens{
    {"dashboard-never-scanned", true, &mainWindow},
    {"dashboard-findings", true,
     [](Shell &shell) {
         shellfixture::publishScanResult(shell.viewModel(),
                                         shellfixture::sampleFindings(shell.fixture.homePath()));
         return mainWindow(shell);
     }},
    {"dashboard-scanning", true,
     [](Shell &shell) {
         // What runScan() publishes while the scan is under way, without
         // leaving the dashboard.
         shell.viewModel().setActivity(AppActivity::scanning);
         // A fraction, not a percentage: 0.3 stands for 30 percent of the scan.
         shell.viewModel().setProgress(ScanProgress{0.3, u"Checking diagnostic reports"_s});
         return mainWindow(shell);
     }},
    {"dashboard-minimum-size", true,
     [](Shell &shell) {
         shellfixture::publishScanResult(shell.viewModel(),
                                         shellfixture::sampleFindings(shell.fixture.homePath()));
         // Uses the application's own constant, so the screen follows if the minimum size changes.
         shell.app->mainWindow().resize(OrveloVelmorApp::mainWindowMinimumSize);
         return mainWindow(shell);
     }},
    {"sidebar-cleanup-review", true,
     [](Shell &shell) { return sidebarAt(shell, SidebarDestination::scan); }},
    {"sidebar-history", true,
     [](Shell &shell) { return sidebarAt(shell, SidebarDestination::history); }},
    {"settings-window", true,
     [](Shell &shell) -> QWidget * { return &shell.app->settingsWindow(); }},
    {"settings-destination", true,
     [](Shell &shell) {
         shell.viewModel().setDestination(SidebarDestination::settings);
         return mainWindow(shell);
     }},
    {"settings-links-absent", true,
     [](Shell &shell) { return settingsPage(shell, LegalConfiguration()); }},
    {"settings-links-present", true,
     [](Shell &shell) { return settingsPage(shell, configuredLinks()); }},
    {"diagnostics-sheet", true, &diagnosticsSheet},
    {"diagnostics-sheet-copied", true,
     [](Shell &shell) -> QWidget * {
         QWidget *sheet = diagnosticsSheet(shell);
         // With no sheet or no button `copy` is null and the click is skipped; the sheet is then
         // returned as it is.
         if (auto *copy = sheet ? sheet->findChild<QPushButton *>(u"copyReport"_s) : nullptr) {
             copy->click();
         }
         return sheet;
     }},
    {"first-run-sheet", false, [](Shell &shell) -> QWidget * { return setupSheet(shell, 0); }},
    {"setup-folder-access", false, [](Shell &shell) -> QWidget * { return setupSheet(shell, 1); }},
    {"setup-folder-statuses", false, &setupFolderStatuses},
    {"setup-custom-folder", false,
     [](Shell &shell) {
         // The folder is approved before setupSheet() opens the sheet, so the custom folder is
         // already in the state when the folder step appears.
         shell.viewModel().setFolderAccess(shell.fixture.homePath() + u"/Projects/Client Work"_s, true);
         return scrolledTo(setupSheet(shell, 1), u"customFolders"_s);
     }},
    {"setup-ready", false, [](Shell &shell) -> QWidget * { return setupSheet(shell, 2); }},
    {"setup-keyboard-focus", false,
     [](Shell &shell) -> QWidget * {
         OnboardingView *sheet = setupSheet(shell, 1);
         return withFocusOn(sheet, sheet ? sheet->findChild<QPushButton *>(u"checkAllButton"_s) : nullptr);
     }},
    // Return on the primary button: the next step's heading takes the focus.
    {"setup-step-keyboard-focus", false,
     [](Shell &shell) -> QWidget * {
         OnboardingView *sheet = setupSheet(shell, 0);
         auto *primary = sheet != nullptr ? sheet->findChild<QPushButton *>(u"primaryButton"_s) : nullptr;
         // A null result means the focus could not be set. Stopping here also keeps the key press
         // below from going to a null button.
         if (withFocusOn(sheet, primary) == nullptr) {
             return nullptr;
         }
         QTest::keyClick(primary, Qt::Key_Return);
         // Confirms that the key really moved the sheet on. If it did not, null is returned
         // instead of a picture of the wrong step.
         return sheet->step() == 1 ? sheet : nullptr;
     }},
    {"sidebar-keyboard-focus", true,
     [](Shell &shell) {
         QWidget *sidebar = sidebarAt(shell, SidebarDestination::largeFiles);
         // The sidebar alone does not put the window on screen, and a widget can't hold the active
         // focus in a hidden window.
         shell.app->showMainWindow();
         return withFocusOn(sidebar, shell.app->mainWindow().sidebar()->list());
     }},
    {"settings-keyboard-focus", true,
     [](Shell &shell) {
         // The cast holds because settingsPage() always returns the SettingsView it has just
         // created.
         auto *view = static_cast<SettingsView *>(settingsPage(shell, LegalConfiguration()));
         // Tab reaches the appearance choice on the theme in force.
         const QList<ThemeSwatch *> swatches = view->swatches();
         const auto chosen = std::find_if(swatches.cbegin(), swatches.cend(),
                                          [](const ThemeSwatch *swatch) { return swatch->isChecked(); });
         // If no swatch is checked the search ends at cend(), which must not be dereferenced, so
         // null is passed as the target.
         return withFocusOn(view, chosen != swatches.cend() ? *chosen : nullptr);
     }},
    {"cleanup-review-never-scanned", true,
     [](Shell &shell) { return destinationWith(shell, SidebarDestination::scan, [](AppViewModel &) {}); }},
    {"cleanup-review-interrupted", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::scan, [](AppViewModel &state) {
             state.setCleanupScanInterruption(u"Scan cancelled. Start a new scan when you\u2019re ready."_s);
         });
     }},
    {"cleanup-review-scanning", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::scan, [](AppViewModel &state) {
             state.setActivity(AppActivity::scanning);
             state.setProgress(ScanProgress{0.45, u"Reviewing old application logs"_s});
         });
     }},
    {"cleanup-review-findings", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::scan, [&shell](AppViewModel &state) {
             shellfixture::publishScanResult(state, shellfixture::sampleFindings(shell.fixture.homePath()));
             // first() needs a list that is not empty, so the findings have to be published before
             // this line.
             state.setInspectedFindingID(state.findings().first().id);
             state.setIssues(sampleCleanupIssues().mid(0, 1));
             state.setStatusMessage(u"Path copied."_s);
         });
     }},
    {"cleanup-review-cleaning", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::scan, [&shell](AppViewModel &state) {
             shellfixture::publishScanResult(state, shellfixture::sampleFindings(shell.fixture.homePath()));
             state.setInspectedFindingID(state.findings().last().id);
             state.setActivity(AppActivity::cleaning);
         });
     }},
    {"cleanup-review-no-results", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::scan, [&shell](AppViewModel &state) {
             shellfixture::publishScanResult(state, shellfixture::sampleFindings(shell.fixture.homePath()));
             // The findings are there but the search matches none of them. That differs from
             // "cleanup-review-completed-empty", where the scan itself left nothing.
             state.setSearchText(u"no such file"_s);
         });
     }},
    {"cleanup-review-completed-empty", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::scan, [](AppViewModel &state) {
             // A scan date without findings is what separates a completed, empty scan from the
             // never-scanned screen, which sets nothing.
             state.setLastScanDate(shellfixture::sampleScanDate());
         });
     }},
    {"cleanup-review-completed-partial", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::scan, [](AppViewModel &state) {
             state.setLastScanDate(shellfixture::sampleScanDate());
             state.setIssues(sampleCleanupIssues());
             state.setStatusMessage(u"Moved 4 items to Trash."_s);
         });
     }},
    {"cleanup-review-sheet", true,
     [](Shell &shell) -> QWidget * {
         // The page that destinationWith() returns is ignored, because the wanted widget is the
         // dialog that opens over the main window.
         destinationWith(shell, SidebarDestination::scan, [&shell](AppViewModel &state) {
             shellfixture::publishScanResult(state, shellfixture::sampleFindings(shell.fixture.homePath()));
             state.setShowsCleanupConfirmation(true);
         });
         // Gives the dialog the chance to open before it is searched for; without one, findChild()
         // returns null.
         QApplication::processEvents();
         return shell.app->mainWindow().findChild<QDialog *>();
     }},
    {"removal-review-duplicates", true,
     [](Shell &shell) { return scrolledToKeptCopies(duplicatesReview(shell)); }},
    {"removal-review-uninstall", true,
     [](Shell &shell) -> QWidget * {
         // Must run before uninstallRemovalReviewItems(), which reads the application and
         // leftovers published here.
         publishUninstall(shell.viewModel(), shell.fixture.homePath());
         return removalReview(shell, RemovalReviewKind::uninstall,
                              shell.viewModel().uninstallRemovalReviewItems());
     }},
    {"removal-review-row-keyboard-focus", true,
     [](Shell &shell) -> QWidget * {
         RemovalReviewSheet *sheet = duplicatesReview(shell);
         return withFocusOn(sheet, sheet->list());
     }},
    {"removal-review-final-alert", true,
     [](Shell &shell) -> QWidget * {
         RemovalReviewSheet *sheet = duplicatesReview(shell);
         // The alert is looked up right after the click, so the button's handler has to open it
         // without blocking until it is answered.
         sheet->findChild<QPushButton *>(u"continueButton"_s)->click();
         return sheet->findChild<QMessageBox *>(u"finalConfirmation"_s);
     }},
    {"removal-review-keyboard-focus", true,
     [](Shell &shell) -> QWidget * {
         RemovalReviewSheet *sheet = duplicatesReview(shell);
         return withFocusOn(sheet, sheet->findChild<QPushButton *>(u"continueButton"_s));
     }},
    {"final-alert-keyboard-focus", true,
     [](Shell &shell) -> QWidget * {
         RemovalReviewSheet *sheet = duplicatesReview(shell);
         sheet->findChild<QPushButton *>(u"continueButton"_s)->click();
         auto *alert = sheet->findChild<QMessageBox *>(u"finalConfirmation"_s);
         // value(0) returns null for an empty list, where an index would be out of range.
         return withFocusOn(alert, alert ? alert->findChildren<QPushButton *>().value(0) : nullptr);
     }},
    {"diagnostics-clear-alert", true,
     [](Shell &shell) -> QWidget * {
         QWidget *sheet = diagnosticsSheet(shell);
         auto *clear = sheet != nullptr ? sheet->findChild<QPushButton *>(u"clearLog"_s) : nullptr;
         if (clear == nullptr) {
             return nullptr;
         }
         clear->click();
         return sheet->findChild<QMessageBox *>(u"clearLogConfirmation"_s);
     }},
    {"history-clear-alert", true,
     [](Shell &shell) -> QWidget * {
         QWidget *main = destinationWith(shell, SidebarDestination::history, [&shell](AppViewModel &state) {
             // Puts one receipt in the history first, so there is something to clear when the
             // button is pressed.
             state.setReceipts({sampleReceipt(shell.fixture.homePath(), false)});
         });
         auto *clear = main->findChild<QPushButton *>(u"clearHistoryButton"_s);
         if (clear == nullptr) {
             return nullptr;
         }
         clear->click();
         return main->findChild<QMessageBox *>(u"clearHistoryConfirmation"_s);
     }},
    {"history-empty", true,
     [](Shell &shell) { return destinationWith(shell, SidebarDestination::history, [](AppViewModel &) {}); }},
    {"history-app-removals", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::history, [](AppViewModel &state) {
             state.setUninstallReceipts({sampleUninstallReceipt()});
         });
     }},
    {"history-cleanup", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::history, [&shell](AppViewModel &state) {
             state.setReceipts({sampleReceipt(shell.fixture.homePath(), false)});
         });
     }},
    {"history-both-all-failed", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::history, [&shell](AppViewModel &state) {
             // The first receipt has only failures and the second goes by size, so the two can be
             // compared in one list. Both carry the same sample date.
             state.setReceipts({sampleReceipt(shell.fixture.homePath(), true),
                                sampleReceipt(shell.fixture.homePath(), false)});
             state.setUninstallReceipts({sampleUninstallReceipt()});
         });
     }},
};

} // namespace
