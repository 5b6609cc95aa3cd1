// Renders every screen with fixture state in each theme to PNG files in the
// folder given as the only argument. A screen that cannot be rendered makes
// the run fail. A new screen is one more row of `screens`.
#include "app/SettingsWindow.h"
#include "core/DiagnosticsLog.h"
#include "support/TestSupport.h"
#include "ui/ShellFixture.h"
#include "ui/main/RootView.h"
#include "ui/main/SidebarView.h"
#include "ui/setup/ApplicationBundle.h"
#include "ui/setup/DiagnosticsView.h"
#include "ui/setup/SettingsView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QPushButton>

#include <cerrno>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

struct GalleryScreen {
    const char *name;
    // Whether the first-run setup is done before the app starts.
    bool setupDone;
    // Puts the fixture state in place and returns the widget to render.
    std::function<QWidget *(Shell &)> setup;
};

QWidget *mainWindow(Shell &shell)
{
    return &shell.app->mainWindow();
}

QWidget *sidebarAt(Shell &shell, SidebarDestination destination)
{
    shell.viewModel().setDestination(destination);
    return shell.app->mainWindow().sidebar();
}

// The whole settings column at the Settings window's width, as one picture.
QWidget *settingsPage(Shell &shell, LegalConfiguration links)
{
    auto *view = new SettingsView(shell.viewModel(), std::move(links), applicationBundle(),
                                  &shell.app->mainWindow());
    view->setWindowFlag(Qt::Window);
    // Everything in one picture: no scroll bar, the height of the content once
    // fonts and wrapping have settled.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(560, 430);
    view->show();
    QApplication::processEvents();
    view->resize(560, view->widget()->heightForWidth(560));
    return view;
}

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

QWidget *diagnosticsSheet(Shell &shell)
{
    DiagnosticsLog &log = shell.viewModel().diagnostics();
    log.record(DiagnosticAction::setup, DiagnosticOutcome::started);
    log.record(DiagnosticAction::downloadsAccess, DiagnosticOutcome::readable);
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
    settings->setShowsDiagnostics(true);
    return settings->diagnosticsSheet();
}

// The main window on the clean-up review or the history after `setup` has
// put its state in place.
QWidget *destinationWith(Shell &shell, SidebarDestination destination,
                         const std::function<void(AppViewModel &)> &setup)
{
    shell.viewModel().setDestination(destination);
    setup(shell.viewModel());
    return mainWindow(shell);
}

QList<ScanIssue> sampleIssues()
{
    return {ScanIssue{QUuid::createUuid(), u"Downloads"_s,
                      u"Approve Downloads in the setup to include installers."_s, true},
            ScanIssue{QUuid::createUuid(), u"Application logs"_s,
                      u"Some log folders could not be read."_s, false}};
}

CleanupReceipt sampleReceipt(const QString &home, bool allFailed)
{
    CleanupReceipt receipt{QUuid::createUuid(), shellfixture::sampleScanDate(), {}};
    for (const CleanupFinding &finding : shellfixture::sampleFindings(home).mid(2)) {
        const bool moved = !allFailed && finding.size < 1'000'000'000;
        receipt.outcomes.append(CleanupOutcome{
            QUuid::createUuid(), finding.displayName, finding.url,
            moved ? std::optional<QString>(finding.url) : std::nullopt, finding.size, moved,
            moved ? u"Moved to Trash."_s : u"The item changed after scanning and was left in place."_s});
    }
    return receipt;
}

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

const GalleryScreen screens[] = {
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
         shell.viewModel().setProgress(ScanProgress{0.3, u"Checking diagnostic reports"_s});
         return mainWindow(shell);
     }},
    {"dashboard-minimum-size", true,
     [](Shell &shell) {
         shellfixture::publishScanResult(shell.viewModel(),
                                         shellfixture::sampleFindings(shell.fixture.homePath()));
         shell.app->mainWindow().resize(OrveloVelmorApp::mainWindowMinimumSize);
         return mainWindow(shell);
     }},
    {"sidebar-cleanup-review", true,
     [](Shell &shell) { return sidebarAt(shell, SidebarDestination::scan); }},
    {"sidebar-history", true,
     [](Shell &shell) { return sidebarAt(shell, SidebarDestination::history); }},
    {"main-window-empty-destination", true,
     [](Shell &shell) {
         shell.viewModel().setDestination(SidebarDestination::largeFiles);
         return mainWindow(shell);
     }},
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
         if (auto *copy = sheet ? sheet->findChild<QPushButton *>(u"copyReport"_s) : nullptr) {
             copy->click();
         }
         return sheet;
     }},
    {"first-run-sheet", false,
     [](Shell &shell) -> QWidget * {
         shell.app->showMainWindow();
         QApplication::processEvents();
         return shell.app->mainWindow().welcomeSheet();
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
             state.setInspectedFindingID(state.findings().first().id);
             state.setIssues(sampleIssues().mid(0, 1));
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
             state.setSearchText(u"no such file"_s);
         });
     }},
    {"cleanup-review-completed-empty", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::scan, [](AppViewModel &state) {
             state.setLastScanDate(shellfixture::sampleScanDate());
         });
     }},
    {"cleanup-review-completed-partial", true,
     [](Shell &shell) {
         return destinationWith(shell, SidebarDestination::scan, [](AppViewModel &state) {
             state.setLastScanDate(shellfixture::sampleScanDate());
             state.setIssues(sampleIssues());
             state.setStatusMessage(u"Moved 4 items to Trash."_s);
         });
     }},
    {"cleanup-review-sheet", true,
     [](Shell &shell) -> QWidget * {
         destinationWith(shell, SidebarDestination::scan, [&shell](AppViewModel &state) {
             shellfixture::publishScanResult(state, shellfixture::sampleFindings(shell.fixture.homePath()));
             state.setShowsCleanupConfirmation(true);
         });
         QApplication::processEvents();
         return shell.app->mainWindow().findChild<QDialog *>();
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
             state.setReceipts({sampleReceipt(shell.fixture.homePath(), true),
                                sampleReceipt(shell.fixture.homePath(), false)});
             state.setUninstallReceipts({sampleUninstallReceipt()});
         });
     }},
};

bool render(const GalleryScreen &screen, AppTheme theme, const QDir &output)
{
    Shell shell(rawValue(theme), screen.setupDone);
    shell.app->showMainWindow();
    QWidget *target = screen.setup(shell);
    if (target == nullptr) {
        return false;
    }
    target->window()->show();
    // Twice: layouts settle, then deferred deletions and repaints run.
    QApplication::processEvents();
    QApplication::processEvents();
    const QPixmap picture = target->grab();
    const QString file = output.filePath(u"%1-%2.png"_s.arg(QLatin1String(screen.name), rawValue(theme)));
    return !picture.isNull() && picture.save(file);
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::prepareProcessEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OrveloVelmorApp::installMessageHandler();
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"gallery"_s;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 2;
    }
    const QDir output(folder);
    int failures = 0;
    for (const GalleryScreen &screen : screens) {
        for (const AppTheme theme : allCases<AppTheme>()) {
            if (!render(screen, theme, output)) {
                std::fprintf(stderr, "could not render %s in %s\n", screen.name,
                             qPrintable(rawValue(theme)));
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
