#pragma once

#include "ui/kit/KitColor.h"

#include <QString>

class QPushButton;

enum class ButtonStyle {
    prominent, // accent fill, white text
    bordered,  // Fusion's own button, with the prominent one's padding
    plain,     // flat, accent text (links)
};

// Destructive swaps the accent for red: a red fill for prominent, red text
// otherwise. Follows theme changes; calling it again restyles the button.
void styleButton(QPushButton *button, ButtonStyle style, bool destructive = false);

// The same with a system symbol in `tint` beside the text (or alone), both
// following theme changes.
void styleSymbolButton(QPushButton *button, ButtonStyle style, const QString &symbol, KitColor tint);
