#include "ui/shell/DestinationScreens.h"

#include "ui/performance/PerformanceView.h"
#include "ui/storage/DuplicateFilesView.h"
#include "ui/storage/LargeFilesView.h"
#include "ui/uninstaller/UninstallerView.h"
#include "ui/cleanup/CleanupReviewView.h"
#include "ui/overview/DashboardView.h"
#include "ui/setup/HistoryView.h"
#include "ui/setup/SettingsView.h"

#include <array>

namespace {

using ScreenBuilder = QWidget *(*)(AppViewModel &, QWidget *);

struct ScreenEntry {
    SidebarDestination destination;
    ScreenBuilder build;
};

QWidget *dashboard(AppViewModel &viewModel, QWidget *parent)
{
    return new DashboardView(viewModel, parent);
}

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
    for (const ScreenEntry &entry : screenTable) {
        if (entry.destination == destination) {
            return entry.build(viewModel, parent);
        }
    }
    // Every destination has its row; the dashboard stands in for one added later.
    return dashboard(viewModel, parent);
}

QWidget *makeSettingsView(AppViewModel &viewModel, QWidget *parent)
{
    return new SettingsView(viewModel, parent);
}
