#pragma once

#include "core/AppTheme.h"
#include "ui/kit/KitColor.h"

#include <QPalette>

#include <functional>

class QApplication;
class QWidget;

// The Fusion palette of a theme: light values for `light` and `mild`, dark
// values for `dark`, whatever the desktop's own scheme is.
QPalette themePalette(AppTheme theme);

// Makes `theme` the whole application's: Fusion (as KitStyle), its palette, and a
// repaint of every widget (light and mild share a palette but not their roles).
void applyTheme(QApplication &app, AppTheme theme);

// Gives one widget tree its own theme (a gallery rendering several themes).
void applyTheme(QWidget *root, AppTheme theme);

// The theme a widget is shown in: the nearest one set on it or an ancestor,
// else the application's, else `light`.
AppTheme appTheme(const QWidget *widget);

// Runs `restyle` now, again whenever applyTheme() changes the theme of a tree
// holding the widget, and when the widget changes parent or palette. One per
// widget: a second call replaces the first.
void followTheme(QWidget *widget, std::function<void(QWidget *, AppTheme)> restyle);

// Draws the widget's text in `colour` in every theme (QLabel and buttons).
void setForeground(QWidget *widget, KitColor colour);
