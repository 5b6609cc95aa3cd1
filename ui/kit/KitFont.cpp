/*
 * Makes fonts from a base family, a pixel size and a weight. Named styles go through the table to
 * systemFont(), and both it and monospacedFont() finish in sized(), which changes its own copy.
 * The base font is read at each call, so a font handed out earlier does not follow a later change
 * of the application font.
 */
#include "ui/kit/KitFont.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <array>

namespace {

struct StyleEntry {
    TextStyle style;
    qreal size;
    QFont::Weight weight;
};

constexpr std::array styles{
    StyleEntry{TextStyle::largeTitle, 26, QFont::Normal},
    StyleEntry{TextStyle::title, 22, QFont::Normal},
    StyleEntry{TextStyle::title2, 17, QFont::Normal},
    StyleEntry{TextStyle::title3, 15, QFont::Normal},
    StyleEntry{TextStyle::headline, 13, QFont::DemiBold},
    StyleEntry{TextStyle::body, 13, QFont::Normal},
    StyleEntry{TextStyle::callout, 12, QFont::Normal},
    StyleEntry{TextStyle::subheadline, 11, QFont::Normal},
    // Nothing smaller than 11: 10-pixel text is hard to read on Linux desktops.
    StyleEntry{TextStyle::footnote, 11, QFont::Normal},
    StyleEntry{TextStyle::caption, 11, QFont::Normal},
    StyleEntry{TextStyle::caption2, 11, QFont::Normal},
};

// A pixel size replaces the base font's point size. It is rounded and kept at 1 or more, since Qt
// rejects sizes of zero or below: 12.5 becomes 13, 0.3 becomes 1.
QFont sized(QFont font, qreal size, QFont::Weight weight)
{
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont systemFont(qreal size, QFont::Weight weight)
{
    return sized(QGuiApplication::font(), size, weight);
}

QFont monospacedFont(qreal size, QFont::Weight weight)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size, weight);
}

QFont textStyleFont(TextStyle style)
{
    for (const StyleEntry &entry : styles) {
        if (entry.style == style) {
            return systemFont(entry.size, entry.weight);
        }
    }
    // A style without a table row gets the body size in normal weight.
    return systemFont(13);
}

QFont pageTitleFont() { return systemFont(24, QFont::DemiBold); }
QFont sectionTitleFont() { return systemFont(17, QFont::DemiBold); }
QFont inspectorLabelFont() { return systemFont(12, QFont::DemiBold); }
