#pragma once

#include "core/AppTheme.h"

#include <QColor>

// The platform's named colours and foreground styles. Each has a light and a
// dark value; `light` and `mild` use the light ones. The named colours are
// the platform's higher-contrast shades, and the secondary style a little
// more opaque than the platform's, so that text in them reads at 4.5:1 on
// every surface of the kit.
enum class KitColor {
    accent,
    // The accent and red under white text (filled buttons, highlights).
    accentFill,
    redFill,
    blue,
    green,
    orange,
    red,
    purple,
    indigo,
    yellow,
    grey,
    primaryText,
    secondaryText,
    tertiaryText,
    quaternaryText,
    windowBackground,
    controlBackground,
    separator,
    // The outline of a control the user must see to use (an unticked box, a
    // text field): 3:1 or more against every surface of the kit.
    controlEdge,
};

QColor kitColor(KitColor colour, AppTheme theme);

// `colour` with its alpha multiplied by `opacity` ("X at opacity a").
QColor withOpacity(QColor colour, qreal opacity);

// The platform's translucent bar material (headers and bottom bars) over a
// screen's canvas.
QColor barMaterial(AppTheme theme);
