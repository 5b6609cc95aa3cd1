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

constexpr QRgb alpha(QRgb rgb, double opacity)
{
    return (rgb & 0x00FFFFFFu) | (QRgb(opacity * 255.0 + 0.5) << 24);
}

constexpr std::array table{
    ColourPair{KitColor::accent, 0xFF007AFF, 0xFF0A84FF},
    ColourPair{KitColor::blue, 0xFF007AFF, 0xFF0A84FF},
    ColourPair{KitColor::green, 0xFF28CD41, 0xFF32D74B},
    ColourPair{KitColor::orange, 0xFFFF9500, 0xFFFF9F0A},
    ColourPair{KitColor::red, 0xFFFF3B30, 0xFFFF453A},
    ColourPair{KitColor::purple, 0xFFAF52DE, 0xFFBF5AF2},
    ColourPair{KitColor::indigo, 0xFF5856D6, 0xFF5E5CE6},
    ColourPair{KitColor::yellow, 0xFFFFCC00, 0xFFFFD60A},
    ColourPair{KitColor::grey, 0xFF8E8E93, 0xFF98989D},
    ColourPair{KitColor::primaryText, primaryLight, primaryDark},
    ColourPair{KitColor::secondaryText, alpha(primaryLight, 0.50), alpha(primaryDark, 0.50)},
    ColourPair{KitColor::tertiaryText, alpha(primaryLight, 0.26), alpha(primaryDark, 0.26)},
    ColourPair{KitColor::quaternaryText, alpha(primaryLight, 0.10), alpha(primaryDark, 0.10)},
    ColourPair{KitColor::windowBackground, 0xFFECECEC, 0xFF323232},
    ColourPair{KitColor::controlBackground, 0xFFFFFFFF, 0xFF1E1E1E},
    ColourPair{KitColor::separator, alpha(0xFF000000, 0.10), alpha(0xFFFFFFFF, 0.10)},
};

} // namespace

QColor kitColor(KitColor colour, AppTheme theme)
{
    for (const ColourPair &entry : table) {
        if (entry.colour == colour) {
            return QColor::fromRgba(isDark(theme) ? entry.dark : entry.light);
        }
    }
    return {};
}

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
