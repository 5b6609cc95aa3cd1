#include "core/AppTheme.h"

#include <array>

namespace {

struct ThemeRoles {
    QColor canvas;
    QColor sidebar;
    QColor card;
    QColor border;
};

QColor srgb(float r, float g, float b, float opacity = 1.0f)
{
    return QColor::fromRgbF(r, g, b, opacity);
}

// In theme order. The dark theme uses the platform's window and control
// background colours of the dark appearance; the kit's colour table holds the
// same values for everything else on screen.
const ThemeRoles &rolesOf(AppTheme theme)
{
    static const std::array<ThemeRoles, 3> table{{
        {Qt::white, srgb(0.965f, 0.973f, 0.985f), Qt::white, srgb(0.3f, 0.48f, 0.64f, 0.12f)},
        {srgb(0.925f, 0.961f, 0.992f), srgb(0.858f, 0.927f, 0.982f), srgb(0.985f, 0.995f, 1.0f),
         srgb(0.3f, 0.48f, 0.64f, 0.2f)},
        {QColor(0x32, 0x32, 0x32), QColor(0x1E, 0x1E, 0x1E), QColor(0x32, 0x32, 0x32),
         srgb(1.0f, 1.0f, 1.0f, 0.1f)},
    }};
    return table[static_cast<std::size_t>(theme)];
}

} // namespace

AppTheme appThemeFromStoredText(QStringView text)
{
    return fromRawValue<AppTheme>(text).value_or(AppTheme::light);
}

QString title(AppTheme theme)
{
    const QString raw = rawValue(theme);
    return raw.left(1).toUpper() + raw.mid(1);
}

AppColorScheme colorScheme(AppTheme theme)
{
    return theme == AppTheme::dark ? AppColorScheme::dark : AppColorScheme::light;
}

bool isDark(AppTheme theme)
{
    return colorScheme(theme) == AppColorScheme::dark;
}

QColor canvas(AppTheme theme) { return rolesOf(theme).canvas; }
QColor sidebar(AppTheme theme) { return rolesOf(theme).sidebar; }
QColor card(AppTheme theme) { return rolesOf(theme).card; }
QColor border(AppTheme theme) { return rolesOf(theme).border; }
