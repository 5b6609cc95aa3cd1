#include "ui/support/ShellFixture.h"
#include "ui/kit/PaintedListAccessible.h"
#include "ui/kit/PaintedListView.h"
#include "ui/performance/PerformanceView.h"
#include "ui/shell/RootView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDialog>

#include <optional>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

// Something on every screen that opens or reveals a folder: a finding
// inspected, an application with a leftover, a large file, a process with
// its executable, an autostart entry.
void publishFolderOpeningState(Shell &shell)
{
    AppViewModel &state = shell.viewModel();
    const QString home = shell.fixture.homePath();
    shellfixture::publishScanResult(state, shellfixture::sampleFindings(home));
    state.setInspectedFindingID(state.findings().first().id);

    const InstalledApplication application{home + u"/Applications/Atlas.app"_s, u"com.example.atlas"_s, u"Atlas"_s,
                                           std::nullopt, true, true};
    const QString leftover = home + u"/Library/Caches/com.example.atlas"_s;
    state.setHasScannedApplications(true);
    state.setInstalledApplications({application});
    state.setSelectedApplication(application);
    state.setUninstallAnalysis(UninstallAnalysis{
        {ApplicationLeftover{leftover, u"com.example.atlas"_s, u"com.example.atlas"_s, u"Cache"_s, 4096,
                             std::nullopt}},
        {}});

    state.setLargeFiles({StorageFileItem{home + u"/Videos/holiday.mov"_s, 200'000'000, std::nullopt}});
    state.setLargeFileLastScanDate(shellfixture::sampleScanDate());
    state.setSelectedLargeFilePaths({state.largeFiles().first().url});

    PerformanceReport report;
    report.snapshot.capturedAt = shellfixture::sampleScanDate();
    ResourceProcess process;
    process.processID = 1204;
    process.name = u"render-worker"_s;
    process.executablePath = u"/opt/studio/bin/render-worker"_s;
    report.snapshot.topProcesses = {process};
    report.startupItems = {StartupItem{home + u"/.config/autostart/nextcloud.desktop"_s, u"nextcloud"_s,
                                       u"/usr/bin/nextcloud"_s, std::nullopt, StartupItemScope::user, true, false}};
    state.applyPerformanceReport(report);
}

// The screen of `destination`; the performance screen on its startup items
// when `startup`. Its refresh finds one running and leaves the readings.
QWidget *shownFolderScreen(Shell &shell, SidebarDestination destination, bool startup)
{
    shell.viewModel().setIsRefreshingPerformance(true);
    shell.viewModel().setDestination(destination);
    QCoreApplication::processEvents();
    QWidget *screen = shell.app->mainWindow().currentScreen();
    if (auto *performance = dynamic_cast<PerformanceView *>(screen)) {
        performance->setSection(startup ? PerformanceSection::startup : PerformanceSection::insights);
        QCoreApplication::processEvents();
    }
    return screen;
}

// Whether the row `row` of `list` offers a Reveal: to the keys and the
// mouse, and to a screen reader.
bool rowOffersReveal(PaintedListView *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    const bool offered = list->rowActions(index).contains(RowAction::reveal);
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface *item = rows != nullptr ? rows->child(row) : nullptr;
    const bool read = item != nullptr && item->actionInterface() != nullptr
                      && item->actionInterface()->actionNames().contains(PaintedListAccessible::revealAction());
    EXPECT_EQ(offered, read);
    EXPECT_EQ(offered, !list->revealPath(index).isEmpty());
    return offered && list->revealShown();
}

} // namespace

// With nothing that can open a folder, every control that would open or
// reveal one is hidden, the painted rows' Reveal among them; once the
// answer says something can, they all show.
TEST(FolderOpeningTest, WhatOpensAFolderShowsOnlyWhenSomethingCanOpenOne)
{
    // A button, or a painted list with the row that has a Reveal.
    struct Control {
        SidebarDestination destination;
        bool startup;
        const char *objectName;
        std::optional<int> row;
    };
    const Control controls[] = {
        {SidebarDestination::scan, false, "revealFindingButton", std::nullopt},
        {SidebarDestination::uninstall, false, "revealApplicationButton", std::nullopt},
        {SidebarDestination::uninstall, false, "revealLeftoverButton", std::nullopt},
        {SidebarDestination::history, false, "showTrashButton", std::nullopt},
        {SidebarDestination::performance, true, "loginItemsButton", std::nullopt},
        {SidebarDestination::largeFiles, false, "storageFileList", 0},
        {SidebarDestination::performance, false, "processList", 0},
        // Row 0 is the card's heading.
        {SidebarDestination::performance, true, "startupItems", 1},
    };
    Shell shell;
    publishFolderOpeningState(shell);
    shell.app->showMainWindow();
    for (const bool canOpen : {false, true}) {
        SCOPED_TRACE(canOpen ? "can open" : "cannot open");
        shell.viewModel().setCanOpenFolders(canOpen);
        for (const Control &control : controls) {
            SCOPED_TRACE(control.objectName);
            QWidget *screen = shownFolderScreen(shell, control.destination, control.startup);
            ASSERT_NE(screen, nullptr);
            auto *widget = screen->findChild<QWidget *>(QLatin1String(control.objectName));
            ASSERT_NE(widget, nullptr);
            if (!control.row) {
                EXPECT_EQ(widget->isVisible(), canOpen);
                continue;
            }
            auto *list = qobject_cast<PaintedListView *>(widget);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->isVisible());
            EXPECT_EQ(rowOffersReveal(list, *control.row), canOpen);
        }

        // The removal review over a screen.
        shownFolderScreen(shell, SidebarDestination::largeFiles, false);
        shell.viewModel().requestLargeFileRemoval();
        QCoreApplication::processEvents();
        QDialog *sheet = nullptr;
        for (QDialog *dialog : shell.app->mainWindow().findChildren<QDialog *>()) {
            if (dialog->isVisible()) {
                sheet = dialog;
            }
        }
        ASSERT_NE(sheet, nullptr);
        auto *review = sheet->findChild<PaintedListView *>(u"itemList"_s);
        ASSERT_NE(review, nullptr);
        EXPECT_EQ(rowOffersReveal(review, 0), canOpen);
        shell.viewModel().setShowsLargeFileConfirmation(false);
        QCoreApplication::processEvents();
    }
}
