#pragma once

#include "core/Models.h"

#include <QString>

#include <span>

class AppViewModel;
class QWidget;

// The sidebar's sections, in order. A section without a heading is set off
// from the one above by a gap; the first needs neither.
enum class SidebarSection {
    top,
    cleanupAndStorage,
    velmor,
    general,
};

// "Cleanup & Storage", "Velmor"; empty for a section without a heading.
QString heading(SidebarSection section);

// One destination of the main window: the sidebar section it sits in and
// how its screen is built.
struct DestinationScreen final {
    SidebarDestination destination;
    SidebarSection section;
    QWidget *(*make)(AppViewModel &viewModel, QWidget *parent);
};

// Every destination, in sidebar order: the one table a new destination
// joins. The sidebar and the screen switch both read it.
std::span<const DestinationScreen> destinationScreens();

// A new screen for `destination`, following the shared state object. Every
// call builds a fresh one, so a screen's own view state starts over each time
// its destination is entered.
QWidget *makeDestinationScreen(SidebarDestination destination, AppViewModel &viewModel,
                               QWidget *parent = nullptr);

// The Settings window's content; the `settings` destination shows the same.
QWidget *makeSettingsView(AppViewModel &viewModel, QWidget *parent = nullptr);
