/*
 * Maps a sidebar destination to a newly built screen. makeDestinationScreen() searches a constant
 * table of destination and builder pairs and calls the builder it finds, handing on the view model
 * and the parent. No screen is kept here, so asking twice for one destination builds two widgets.
 */
#include "ui/main/DestinationScreens.h"

#include "features/performance/views/PerformanceView.h"
#include "features/storage/views/DuplicateFilesView.h"
#include "features/storage/views/LargeFilesView.h"
#include "features/uninstaller/views/UninstallerView.h"
#include "ui/main/CleanupReviewView.h"
#include "ui/main/DashboardView.h"
#include "ui/setup/HistoryView.h"
#include "ui/setup/SettingsView.h"

#include <array>

namespace {

using ScreenBuilder = QWidget *(*)(AppViewModel &, QWidget *);

// Plain function pointers keep the entry a literal type, so the table can be constexpr.
struct ScreenEntry {
    SidebarDestination destination;
    ScreenBuilder build;
};

QWidget *dashboard(AppViewModel &viewModel, QWidget *parent)
{
    return new DashboardView(viewModel, parent);
}

// Each lambda captures nothing, which lets it convert to ScreenBuilder, and spells out QWidget *
// as its return type because a function pointer returning a derived class would not convert.
constexpr std::array screenTable{
    ScreenEntry{SidebarDestination::overview, &dashboard},
    ScreenEntry{SidebarDestination::scan,
                [](AppViewModel &viewModel, QWidget *parent) -> QWidget * {
                    return new CleanupReviewView(viewModel, parent);
                }},
    ScreenEntry{SidebarDestination::largeFiles,
                [](AppViewModel &viewModel, QWidget *parent) -> QWidget * {
                    return new LargeFilesView(viewModel, parent);
                }},
    ScreenEntry{SidebarDestination::duplicates,
                [](AppViewModel &viewModel, QWidget *parent) -> QWidget * {
                    return new DuplicateFilesView(viewModel, parent);
                }},
    ScreenEntry{SidebarDestination::uninstall,
                [](AppViewModel &viewModel, QWidget *parent) -> QWidget * {
                    return new UninstallerView(viewModel, parent);
                }},
    ScreenEntry{SidebarDestination::performance,
                [](AppViewModel &viewModel, QWidget *parent) -> QWidget * {
                    return new PerformanceView(viewModel, parent);
                }},
    ScreenEntry{SidebarDestination::history,
                [](AppViewModel &viewModel, QWidget *parent) -> QWidget * {
                    return new HistoryView(viewModel, parent);
                }},
    ScreenEntry{SidebarDestination::settings, &makeSettingsView},
};

} // namespace

QWidget *makeDestinationScreen(SidebarDestination destination, AppViewModel &viewModel,
                               QWidget *parent)
{
    // The first matching row wins, so a second row for the same destination would never be
    // reached.
    for (const ScreenEntry &entry : screenTable) {
        if (entry.destination == destination) {
            return entry.build(viewModel, parent);
        }
    }
    // Every destination has its row; the dashboard stands in for one added later.
    return dashboard(viewModel, parent);
}

// Has external linkage, unlike the dashboard's builder, so the settings screen can also be made
// without going through the table.
QWidget *makeSettingsView(AppViewModel &viewModel, QWidget *parent)
{
    return new SettingsView(viewModel, parent);
}
