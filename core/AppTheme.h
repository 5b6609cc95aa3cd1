#pragma once

#include "core/RawValue.h"

#include <QColor>
#include <QString>
#include <QStringView>

// The three colour themes. Free of widgets: the state object stores the
// choice and the kit paints with it.
enum class AppTheme {
    light,
    mild,
    dark,
};

template <>
struct RawValueTable<AppTheme> {
    static constexpr std::array entries{
        std::pair{AppTheme::light, "light"},
        std::pair{AppTheme::mild, "mild"},
        std::pair{AppTheme::dark, "dark"},
    };
};

enum class AppColorScheme {
    light,
    dark,
};

// The theme stored under "appTheme": anything but an exact raw value is light.
AppTheme appThemeFromStoredText(QStringView text);

// "Light", "Mild", "Dark".
QString title(AppTheme theme);
AppColorScheme colorScheme(AppTheme theme);
bool isDark(AppTheme theme);

// Colour roles. Call them as ::canvas(theme) inside a class that has a member
// of the same name.
QColor canvas(AppTheme theme);
QColor sidebar(AppTheme theme);
QColor card(AppTheme theme);
QColor border(AppTheme theme);
