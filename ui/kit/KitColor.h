#pragma once

#include "app/AppTheme.h"

#include <QColor>

// The platform's named colours and foreground styles. Each has a light and a
// dark value; `light` and `mild` use the light ones.
enum class KitColor {
    accent,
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
};

QColor kitColor(KitColor colour, AppTheme theme);

// `colour` with its alpha multiplied by `opacity` ("X at opacity a").
QColor withOpacity(QColor colour, qreal opacity);

// The platform's translucent bar material over a screen's canvas (headers,
// bottom bars).
QColor barMaterial(AppTheme theme);
