#pragma once

#include "core/Models.h"

class AppViewModel;
class QWidget;

// A new screen for `destination`, following the shared state object. Every
// call builds a fresh one, so a screen's own view state starts over each time
// its destination is entered.
QWidget *makeDestinationScreen(SidebarDestination destination, AppViewModel &viewModel,
                               QWidget *parent = nullptr);

// The Settings window's content; the `settings` destination shows the same.
QWidget *makeSettingsView(AppViewModel &viewModel, QWidget *parent = nullptr);
