#pragma once

#include "app/OrveloVelmorApp.h"
#include "state/AppViewModel.h"
#include "support/AppFixture.h"
#include "ui/kit/KitTheme.h"
#include "ui/shell/RootView.h"

#include <QApplication>

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <memory>

// The application on a temporary home: settings in memory, a fixed startup
// disk, and the real services pointed into the temporary folder. Shared by the
// shell tests and the screen gallery.
namespace shellfixture {

inline constexpr qint64 diskTotal = 494'384'795'648;
inline constexpr qint64 diskAvailable = 182'733'135'872;

struct Shell final {
    // `setupDone` false shows the first-run sheet over the main window;
    // `adjust` changes the services before the application starts.
    explicit Shell(const QString &theme = QStringLiteral("light"), bool setupDone = true,
                   const std::function<void(AppEnvironment &)> &adjust = {})
    {
        fixture.defaults.setString(OrveloVelmorApp::themeKey, theme);
        if (setupDone) {
            fixture.defaults.setBool(QStringLiteral("orvelo.folderAccessSetup.v2"), true);
        }
        AppEnvironment environment = fixture.environment();
        environment.scanService.readVolume = [](const QString &) {
            return VolumeCapacity{diskAvailable, diskTotal};
        };
        if (adjust) {
            adjust(environment);
        }
        app = std::make_unique<OrveloVelmorApp>(fixture.defaults, std::move(environment));
    }

    Shell(const Shell &) = delete;
    Shell &operator=(const Shell &) = delete;
    // The theme is the whole application's; the next user starts from light.
    ~Shell()
    {
        app.reset();
        applyTheme(*qApp, AppTheme::light);
    }

    AppViewModel &viewModel() const { return app->viewModel(); }

    testsupport::AppFixture fixture;
    std::unique_ptr<OrveloVelmorApp> app;
};

// The screen the main window shows for `destination`, once it is made.
inline QWidget *shownScreen(Shell &shell, SidebarDestination destination)
{
    shell.viewModel().setDestination(destination);
    QCoreApplication::processEvents();
    return shell.app->mainWindow().currentScreen();
}

inline Date sampleScanDate()
{
    return Date::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(14, 25), QTimeZone::utc()));
}

// Findings of all four categories, as a completed scan would publish them.
inline QList<CleanupFinding> sampleFindings(const QString &home)
{
    struct Sample {
        CleanupCategory category;
        const char *name;
        const char *path;
        qint64 size;
        FindingRecommendation recommendation;
    };
    const Sample samples[] = {
        {CleanupCategory::developerCaches, "Atlas", "Library/Developer/Xcode/DerivedData/Atlas-abc",
         6'418'000'000, FindingRecommendation::recommended},
        {CleanupCategory::developerCaches, "Harbor", "Library/Developer/Xcode/DerivedData/Harbor-def",
         2'204'000'000, FindingRecommendation::review},
        {CleanupCategory::diagnosticReports, "Finder-2026-10-02.ips",
         "Library/Logs/DiagnosticReports/Finder-2026-10-02.ips", 48'200,
         FindingRecommendation::recommended},
        {CleanupCategory::applicationLogs, "sync.log", "Library/Logs/Sync/sync.log", 912'000'000,
         FindingRecommendation::recommended},
        {CleanupCategory::downloadedInstallers, "Toolkit-4.2.dmg", "Downloads/Toolkit-4.2.dmg",
         1'372'000'000, FindingRecommendation::review},
    };
    QList<CleanupFinding> findings;
    for (const Sample &sample : samples) {
        CleanupFinding finding;
        finding.id = QUuid::createUuid();
        finding.category = sample.category;
        finding.displayName = QString::fromUtf8(sample.name);
        finding.url = QString(home + QLatin1Char('/') + QString::fromUtf8(sample.path));
        finding.size = sample.size;
        finding.modifiedAt = sampleScanDate().addingSeconds(-60.0 * 86'400);
        finding.reason = QStringLiteral("Older than the category's age limit.");
        finding.recommendation = sample.recommendation;
        finding.fileCount = 1;
        findings.append(finding);
    }
    return findings;
}

// What a completed scan leaves in the state object.
inline void publishScanResult(AppViewModel &viewModel, const QList<CleanupFinding> &findings)
{
    viewModel.setFindings(findings);
    viewModel.setLastScanDate(sampleScanDate());
    QSet<QUuid> recommended;
    for (const CleanupFinding &finding : findings) {
        if (finding.recommendation == FindingRecommendation::recommended) {
            recommended.insert(finding.id);
        }
    }
    viewModel.setSelectedFindingIDs(recommended);
    viewModel.setProgress(ScanProgress{1, QStringLiteral("Scan complete")});
}

} // namespace shellfixture
