#include "core/AppTheme.h"
#include "gallery/UiAudit.h"
#include "ui/kit/KitColor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct StoredCase {
    QString text;
    AppTheme expected;
};

// `colour` drawn over the opaque `background`.
QRgb over(const QColor &colour, const QColor &background)
{
    const double a = colour.alphaF();
    const auto mix = [a](double top, double bottom) { return qRound((top * a + bottom * (1 - a)) * 255); };
    return qRgb(mix(colour.redF(), background.redF()), mix(colour.greenF(), background.greenF()),
                mix(colour.blueF(), background.blueF()));
}

// Relative luminance (WCAG 2.1) of an opaque colour.
double luminance(const QColor &colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

TEST(AppThemeTest, StoredTextMapsToThemeAndAnythingElseIsLight)
{
    const StoredCase cases[] = {
        {u"light"_s, AppTheme::light},  {u"mild"_s, AppTheme::mild},
        {u"dark"_s, AppTheme::dark},    {u"Dark"_s, AppTheme::light},
        {u"MILD"_s, AppTheme::light},   {u""_s, AppTheme::light},
        {QString(), AppTheme::light},   {u" dark"_s, AppTheme::light},
        {u"dark "_s, AppTheme::light},  {u"sepia"_s, AppTheme::light},
    };
    for (const StoredCase &c : cases) {
        EXPECT_EQ(appThemeFromStoredText(c.text), c.expected) << c.text.toStdString();
    }
}

// Raw values are in RawValueTest.
TEST(AppThemeTest, TitlesAndSchemes)
{
    EXPECT_EQ(title(AppTheme::light), u"Light"_s);
    EXPECT_EQ(title(AppTheme::mild), u"Mild"_s);
    EXPECT_EQ(title(AppTheme::dark), u"Dark"_s);

    EXPECT_EQ(colorScheme(AppTheme::light), AppColorScheme::light);
    EXPECT_EQ(colorScheme(AppTheme::mild), AppColorScheme::light);
    EXPECT_EQ(colorScheme(AppTheme::dark), AppColorScheme::dark);
    EXPECT_FALSE(isDark(AppTheme::mild));
    EXPECT_TRUE(isDark(AppTheme::dark));
}

// What the roles are for, in every theme: text reads at 4.5:1 on each
// surface, the sidebar is set off from the canvas, cards are never darker than
// the canvas they sit on, and a border shows on a card.
TEST(AppThemeTest, ColourRolesKeepTextReadableAndSurfacesApart)
{
    for (const AppTheme theme : allCases<AppTheme>()) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        const struct {
            const char *name;
            QColor colour;
        } surfaces[] = {{"canvas", canvas(theme)}, {"sidebar", sidebar(theme)}, {"card", card(theme)}};
        for (const auto &surface : surfaces) {
            ASSERT_EQ(surface.colour.alpha(), 255) << surface.name;
            for (const KitColor text : {KitColor::primaryText, KitColor::secondaryText}) {
                EXPECT_GE(contrastRatio(over(kitColor(text, theme), surface.colour), surface.colour.rgb()), 4.5)
                    << surface.name << " text " << int(text);
            }
        }
        EXPECT_LT(luminance(sidebar(theme)), luminance(canvas(theme)));
        EXPECT_GE(luminance(card(theme)), luminance(canvas(theme)));
        EXPECT_NE(over(border(theme), card(theme)), card(theme).rgb());
    }
    // Mild is light with a tinted canvas of its own.
    EXPECT_NE(canvas(AppTheme::mild), canvas(AppTheme::light));
}

TEST(AppThemeTest, DarkRolesAreThePlatformBackgrounds)
{
    const QColor window = kitColor(KitColor::windowBackground, AppTheme::dark);
    const QColor control = kitColor(KitColor::controlBackground, AppTheme::dark);
    EXPECT_EQ(canvas(AppTheme::dark), window);
    EXPECT_EQ(card(AppTheme::dark), window);
    EXPECT_EQ(sidebar(AppTheme::dark), control);
}
