/*
 * Ties each sidebar destination to its section and to the function that builds its screen. The
 * sidebar model walks the table from top to bottom to lay out its rows, while the main window
 * looks up one entry by destination and calls its builder. Both read the same constant data, so
 * list and screens can't drift apart.
 */
#include "ui/shell/DestinationScreens.h"

#include "core/RawValue.h"
#include "ui/cleanup/CleanupReviewView.h"
#include "ui/overview/DashboardView.h"
#include "ui/performance/PerformanceView.h"
#include "ui/setup/HistoryView.h"
#include "ui/setup/SettingsView.h"
#include "ui/storage/DuplicateFilesView.h"
#include "ui/storage/LargeFilesView.h"
#include "ui/uninstaller/UninstallerView.h"

#include <array>

namespace {

// Gives every screen class the one function type the table stores, since a constructor's address
// can't be taken.
template <typename Screen>
QWidget *make(AppViewModel &viewModel, QWidget *parent)
{
    return new Screen(viewModel, parent);
}

// Entries of one section must stay next to each other: the sidebar model opens a section whenever
// the value differs from the entry before, so a split section would get its heading twice.
constexpr std::array screens{
    DestinationScreen{SidebarDestination::overview, SidebarSection::top, &make<DashboardView>},
    DestinationScreen{SidebarDestination::scan, SidebarSection::cleanupAndStorage, &make<CleanupReviewView>},
    DestinationScreen{SidebarDestination::largeFiles, SidebarSection::cleanupAndStorage, &make<LargeFilesView>},
    DestinationScreen{SidebarDestination::duplicates, SidebarSection::cleanupAndStorage,
                      &make<DuplicateFilesView>},
    DestinationScreen{SidebarDestination::uninstall, SidebarSection::cleanupAndStorage, &make<UninstallerView>},
    DestinationScreen{SidebarDestination::performance, SidebarSection::velmor, &make<PerformanceView>},
    DestinationScreen{SidebarDestination::history, SidebarSection::general, &make<HistoryView>},
    DestinationScreen{SidebarDestination::settings, SidebarSection::general, &makeSettingsView},
};

constexpr std::array headings{
    std::pair{SidebarSection::top, ""},
    std::pair{SidebarSection::cleanupAndStorage, "Cleanup & Storage"},
    std::pair{SidebarSection::velmor, "Velmor"},
    std::pair{SidebarSection::general, ""},
};

} // namespace

QString heading(SidebarSection section)
{
    return QString::fromUtf8(tableRow(headings, section, &decltype(headings)::value_type::first).second);
}

std::span<const DestinationScreen> destinationScreens() { return screens; }

QWidget *makeDestinationScreen(SidebarDestination destination, AppViewModel &viewModel, QWidget *parent)
{
    return tableRow(screens, destination, &DestinationScreen::destination).make(viewModel, parent);
}

QWidget *makeSettingsView(AppViewModel &viewModel, QWidget *parent)
{
    return new SettingsView(viewModel, parent);
}
