#include "ui/main/DestinationScreens.h"

#include "features/performance/views/PerformanceView.h"
#include "ui/main/CleanupReviewView.h"
#include "ui/main/DashboardView.h"
#include "ui/main/EmptyPage.h"
#include "ui/setup/HistoryView.h"
#include "ui/setup/SettingsView.h"

#include <array>

namespace {

using ScreenBuilder = QWidget *(*)(AppViewModel &, QWidget *);

struct ScreenEntry {
    SidebarDestination destination;
    // Null until the destination has a screen of its own.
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
    ScreenEntry{SidebarDestination::largeFiles, nullptr},
    ScreenEntry{SidebarDestination::duplicates, nullptr},
    ScreenEntry{SidebarDestination::uninstall, nullptr},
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
        if (entry.destination == destination && entry.build != nullptr) {
            return entry.build(viewModel, parent);
        }
    }
    return new EmptyPage(title(destination), parent);
}

QWidget *makeSettingsView(AppViewModel &viewModel, QWidget *parent)
{
    return new SettingsView(viewModel, parent);
}
