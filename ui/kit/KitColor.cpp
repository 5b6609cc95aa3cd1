/*
 * Looks a colour up by name in a compile-time table and takes its light or dark value as isDark()
 * decides. withOpacity() and barMaterial() derive more translucent colours from the result.
 * Entries with an alpha blend with whatever they are painted over.
 */
#include "ui/kit/KitColor.h"

#include <array>

namespace {

struct ColourPair {
    KitColor colour;
    QRgb light;
    QRgb dark;
};

// Hierarchical text styles are the primary text colour at these alphas.
constexpr QRgb primaryLight = 0xFF1D1D1F;
constexpr QRgb primaryDark = 0xFFF5F5F7;

// Replaces the top byte, so an alpha already in `rgb` is dropped. Adding 0.5 rounds to nearest:
// 0.68 gives 173.4, stored as 173 (0xAD). `opacity` must lie between 0 and 1.
constexpr QRgb alpha(QRgb rgb, double opacity)
{
    return (rgb & 0x00FFFFFFu) | (QRgb(opacity * 255.0 + 0.5) << 24);
}

// Each KitColor needs a row here. Nothing fails to compile when one is missing; kitColor() then
// returns an invalid colour.
constexpr std::array table{
    ColourPair{KitColor::accent, 0xFF0058D0, 0xFF6CB4FF},
    ColourPair{KitColor::accentFill, 0xFF0058D0, 0xFF0060D8},
    ColourPair{KitColor::redFill, 0xFFC01018, 0xFFC8141C},
    ColourPair{KitColor::blue, 0xFF0058D0, 0xFF6CB4FF},
    ColourPair{KitColor::green, 0xFF18722E, 0xFF30DB5B},
    ColourPair{KitColor::orange, 0xFFA04600, 0xFFFFB340},
    ColourPair{KitColor::red, 0xFFC01018, 0xFFFFB0AB},
    ColourPair{KitColor::purple, 0xFF8439BD, 0xFFDA8FFF},
    ColourPair{KitColor::indigo, 0xFF4A48C8, 0xFF9E9CFF},
    ColourPair{KitColor::yellow, 0xFF7F5C00, 0xFFFFD426},
    ColourPair{KitColor::grey, 0xFF636368, 0xFFAEAEB2},
    ColourPair{KitColor::primaryText, primaryLight, primaryDark},
    ColourPair{KitColor::secondaryText, alpha(primaryLight, 0.68), alpha(primaryDark, 0.64)},
    ColourPair{KitColor::tertiaryText, alpha(primaryLight, 0.26), alpha(primaryDark, 0.26)},
    ColourPair{KitColor::quaternaryText, alpha(primaryLight, 0.10), alpha(primaryDark, 0.10)},
    ColourPair{KitColor::windowBackground, 0xFFECECEC, 0xFF323232},
    ColourPair{KitColor::controlBackground, 0xFFFFFFFF, 0xFF1E1E1E},
    ColourPair{KitColor::separator, alpha(0xFF000000, 0.10), alpha(0xFFFFFFFF, 0.10)},
    ColourPair{KitColor::controlEdge, alpha(primaryLight, 0.58), alpha(primaryDark, 0.62)},
};

} // namespace

QColor kitColor(KitColor colour, AppTheme theme)
{
    for (const ColourPair &entry : table) {
        if (entry.colour == colour) {
            // fromRgba() keeps the entry's alpha; the QColor constructor taking a QRgb would
            // ignore it and make the translucent styles opaque.
            return QColor::fromRgba(isDark(theme) ? entry.dark : entry.light);
        }
    }
    return {};
}

// Scales the alpha the colour already has, so calls compound: 0.5 on a colour at 0.62 gives 0.31.
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

QColor barMaterial(AppTheme theme)
{
    return isDark(theme) ? withOpacity(kitColor(KitColor::controlBackground, theme), 0.5)
                         : withOpacity(kitColor(KitColor::windowBackground, theme), 0.6);
}
