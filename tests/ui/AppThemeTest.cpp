/*
 * Checks the theme type's stored text, order, titles, colour scheme and colour roles against fixed
 * expectations. The longer lists are tables of structs that a loop feeds to the function under
 * test, with the input in the failure message, so one run reports every bad row. Light and mild
 * colours, and the dark border, are compared within a tolerance through expectColour; the dark
 * backgrounds must equal the kit's colours exactly.
 */
#include "core/AppTheme.h"
#include "ui/kit/KitColor.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct StoredCase {
    QString text;
    AppTheme expected;
};

struct RoleCase {
    AppTheme theme;
    // A plain function pointer, so a role such as canvas goes into the table by name; it must take
    // the theme alone and return a QColor by value.
    QColor (*role)(AppTheme);
    const char *roleName;
    double r, g, b, a;
};

void expectColour(const QColor &actual, double r, double g, double b, double a,
                  const std::string &where)
{
    // QColor keeps 16 bits per channel; the roles are given to three decimals.
    constexpr double tolerance = 0.0005;
    EXPECT_NEAR(actual.redF(), r, tolerance) << where;
    EXPECT_NEAR(actual.greenF(), g, tolerance) << where;
    EXPECT_NEAR(actual.blueF(), b, tolerance) << where;
    // The wider margin also admits an alpha rounded to 8 bits: 0.12 stored as 31/255 is about
    // 0.1216, off by 0.0016.
    EXPECT_NEAR(actual.alphaF(), a, 0.002) << where;
}

} // namespace

TEST(AppThemeTest, StoredTextMapsToThemeAndAnythingElseIsLight)
{
    // Matching is exact: case and surrounding spaces count, and null and empty text both fall back
    // to light.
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

TEST(AppThemeTest, CasesRawValuesTitlesAndSchemes)
{
    const auto cases = allCases<AppTheme>();
    // Stops the test on a wrong count, since the indexing below would otherwise read past the end.
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(cases[0], AppTheme::light);
    EXPECT_EQ(cases[1], AppTheme::mild);
    EXPECT_EQ(cases[2], AppTheme::dark);

    EXPECT_EQ(rawValue(AppTheme::light), u"light"_s);
    EXPECT_EQ(rawValue(AppTheme::mild), u"mild"_s);
    EXPECT_EQ(rawValue(AppTheme::dark), u"dark"_s);
    EXPECT_EQ(title(AppTheme::light), u"Light"_s);
    EXPECT_EQ(title(AppTheme::mild), u"Mild"_s);
    EXPECT_EQ(title(AppTheme::dark), u"Dark"_s);

    EXPECT_EQ(colorScheme(AppTheme::light), AppColorScheme::light);
    EXPECT_EQ(colorScheme(AppTheme::mild), AppColorScheme::light);
    EXPECT_EQ(colorScheme(AppTheme::dark), AppColorScheme::dark);
    EXPECT_FALSE(isDark(AppTheme::mild));
    EXPECT_TRUE(isDark(AppTheme::dark));
}

TEST(AppThemeTest, ColourRolesPerTheme)
{
    const RoleCase cases[] = {
        {AppTheme::light, canvas, "canvas", 1, 1, 1, 1},
        {AppTheme::mild, canvas, "canvas", 0.925, 0.961, 0.992, 1},
        {AppTheme::light, sidebar, "sidebar", 0.965, 0.973, 0.985, 1},
        {AppTheme::mild, sidebar, "sidebar", 0.858, 0.927, 0.982, 1},
        {AppTheme::light, card, "card", 1, 1, 1, 1},
        {AppTheme::mild, card, "card", 0.985, 0.995, 1.0, 1},
        {AppTheme::light, border, "border", 0.3, 0.48, 0.64, 0.12},
        {AppTheme::mild, border, "border", 0.3, 0.48, 0.64, 0.2},
        {AppTheme::dark, border, "border", 1, 1, 1, 0.1},
    };
    for (const RoleCase &c : cases) {
        expectColour(c.role(c.theme), c.r, c.g, c.b, c.a,
                     rawValue(c.theme).toStdString() + " " + c.roleName);
    }
}

TEST(AppThemeTest, DarkRolesAreThePlatformBackgrounds)
{
    // Equality holds only if the roles pass these colours on unchanged; the hex checks below then
    // pin the values themselves.
    const QColor window = kitColor(KitColor::windowBackground, AppTheme::dark);
    const QColor control = kitColor(KitColor::controlBackground, AppTheme::dark);
    EXPECT_EQ(canvas(AppTheme::dark), window);
    EXPECT_EQ(card(AppTheme::dark), window);
    EXPECT_EQ(sidebar(AppTheme::dark), control);
    EXPECT_EQ(window, QColor(0x32, 0x32, 0x32));
    EXPECT_EQ(control, QColor(0x1E, 0x1E, 0x1E));
}
