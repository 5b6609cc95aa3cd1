/*
 * Pins down the kit's colours, fonts, scroll bars and button styles, and the way a theme reaches a
 * widget. Colours are read from palettes, or from grabbed pixels where the question is what gets
 * drawn. The tests share one application object and its theme, and some expect light without
 * setting it, so those that change it hold an ApplicationThemeGuard. A theme can also be put on a
 * single widget; it then holds for the widgets below it, and the application's theme answers where
 * no ancestor has one.
 */
#include "gallery/UiAudit.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

using namespace Qt::StringLiterals;

namespace {

// Names the Active group, so the answer does not depend on whether the widget's window is active.
QColor text(const QWidget *widget)
{
    return widget->palette().color(QPalette::Active, QPalette::WindowText);
}

// Leaves the application in the light theme whatever the test did.
struct ApplicationThemeGuard {
    // A destructor runs on a failed ASSERT too, which returns from the test early.
    ~ApplicationThemeGuard() { applyTheme(*qApp, AppTheme::light); }
};

} // namespace

TEST(KitThemeTest, ApplicationThemeSetsFusionPaletteAndLookup)
{
    // Declared before the widgets and so destroyed after them: the theme goes back to light when
    // they are gone.
    ApplicationThemeGuard guard;
    QWidget orphan;
    for (const AppTheme theme : allCases<AppTheme>()) {
        applyTheme(*qApp, theme);
        // The application's style is a proxy around Fusion, so the wrapper is recognised by its
        // type and the style inside it by name.
        const auto *style = qobject_cast<const QProxyStyle *>(qApp->style());
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->baseStyle()->name().toLower(), u"fusion"_s);
        // orphan has neither a parent nor a theme of its own, so the lookup has to fall back to
        // the application's.
        EXPECT_EQ(appTheme(&orphan), theme);
        const QPalette palette = QApplication::palette();
        EXPECT_EQ(palette.color(QPalette::Window), kitColor(KitColor::windowBackground, theme));
        EXPECT_EQ(palette.color(QPalette::WindowText), kitColor(KitColor::primaryText, theme));
        EXPECT_EQ(palette.color(QPalette::Base), kitColor(KitColor::controlBackground, theme));
        EXPECT_EQ(palette.color(QPalette::Highlight), kitColor(KitColor::accentFill, theme));
        EXPECT_EQ(orphan.palette().color(QPalette::Window), palette.color(QPalette::Window));
    }
    // Mild is a light appearance: the same palette as light.
    EXPECT_EQ(themePalette(AppTheme::mild), themePalette(AppTheme::light));
    EXPECT_NE(themePalette(AppTheme::dark).color(QPalette::Window),
              themePalette(AppTheme::light).color(QPalette::Window));
}

// Fusion's scroll bars carry arrow buttons and a pale handle on a pale groove.
// The kit's are slim, without arrows, and the handle stands out at 3:1 from
// the bare track in every theme.
TEST(KitThemeTest, ScrollBarsAreSlimWithAHandleThatStandsOut)
{
    ApplicationThemeGuard guard;
    for (const AppTheme theme : allCases<AppTheme>()) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        applyTheme(*qApp, theme);
        QWidget page;
        page.setAutoFillBackground(true);
        page.resize(40, 300);
        auto *bar = new QScrollBar(Qt::Vertical, &page);
        // The range and the page step make the handle half the track: 100 / (100 + 100) of 300
        // pixels is about 150. At value 0 it lies at the top, so y = 75 falls on the handle and y
        // = 280 on the bare track.
        bar->setRange(0, 100);
        bar->setPageStep(100);
        bar->setGeometry(0, 0, bar->sizeHint().width(), 300);
        EXPECT_LE(bar->width(), 12);
        // The bar's own way of filling this option is protected, so it is described by hand and
        // must repeat the bar's range and page step.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.maximum = 100;
        option.pageStep = 100;
        for (const auto arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
            // An empty rectangle leaves the arrow nothing to be drawn in or clicked on.
            EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
        }
        // The handle fills the upper half; the lower half is bare track.
        const QImage image = page.grab().toImage();
        const QRgb handle = image.pixel(bar->width() / 2, 75);
        const QRgb track = image.pixel(bar->width() / 2, 280);
        EXPECT_GE(contrastRatio(handle, track), 3.0)
            << QColor(handle).name().toStdString() << " on " << QColor(track).name().toStdString();
    }
}

TEST(KitThemeTest, NamedColoursFollowTheAppearance)
{
    for (const KitColor colour : {KitColor::accent, KitColor::red, KitColor::primaryText,
                                  KitColor::secondaryText, KitColor::separator}) {
        EXPECT_EQ(kitColor(colour, AppTheme::mild), kitColor(colour, AppTheme::light));
        EXPECT_NE(kitColor(colour, AppTheme::dark), kitColor(colour, AppTheme::light));
    }
    EXPECT_EQ(kitColor(KitColor::blue, AppTheme::light), kitColor(KitColor::accent, AppTheme::light));
    // Hierarchical styles are the primary text colour, each level fainter than
    // the one above; the secondary level and red warnings still read at 4.5:1.
    const KitColor levels[] = {KitColor::primaryText, KitColor::secondaryText, KitColor::tertiaryText,
                               KitColor::quaternaryText};
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        const QColor primary = kitColor(KitColor::primaryText, theme);
        EXPECT_EQ(primary.alpha(), 255);
        // Starts at 1, as a level is compared with the one before it.
        for (std::size_t level = 1; level < std::size(levels); ++level) {
            const QColor c = kitColor(levels[level], theme);
            // rgb() leaves alpha out, so this and the next check together say that the levels
            // differ in opacity alone.
            EXPECT_EQ(c.rgb(), primary.rgb()) << "level " << level;
            EXPECT_LT(c.alpha(), kitColor(levels[level - 1], theme).alpha()) << "level " << level;
            EXPECT_GT(c.alpha(), 0) << "level " << level;
        }
        const QColor window = kitColor(KitColor::windowBackground, theme);
        for (const KitColor colour : {KitColor::secondaryText, KitColor::red}) {
            const QColor c = kitColor(colour, theme);
            // Blends the colour over the window as painting would: colour times alpha plus window
            // times (1 - alpha). Black at alpha 0.6 on white gives 0.4 in each channel. The
            // contrast must be taken from this blend, because rgb() on the translucent colour
            // would treat it as opaque.
            const QColor drawn = QColor::fromRgbF(c.redF() * c.alphaF() + window.redF() * (1 - c.alphaF()),
                                                  c.greenF() * c.alphaF() + window.greenF() * (1 - c.alphaF()),
                                                  c.blueF() * c.alphaF() + window.blueF() * (1 - c.alphaF()));
            EXPECT_GE(contrastRatio(drawn.rgb(), window.rgb()), 4.5) << int(colour);
        }
    }
    // The opacity multiplies the alpha already there: 128 / 255 is about 0.502, and half of that
    // 0.251. The tolerance takes up the difference from 0.25.
    EXPECT_NEAR(withOpacity(QColor(255, 0, 0, 128), 0.5).alphaF(), 0.25, 0.003);
}

TEST(KitThemeTest, WidgetsSeeTheNearestThemeAndRestyleWhenItChanges)
{
    ApplicationThemeGuard guard;
    QWidget root;
    QWidget middle(&root);
    QLabel *warning = makeLabel(u"Careful"_s, systemFont(13), KitColor::red, &middle);
    QLabel *caption = inspectorLabel(u"Exact path"_s, &middle);

    EXPECT_EQ(appTheme(warning), AppTheme::light);
    EXPECT_EQ(text(warning), kitColor(KitColor::red, AppTheme::light));

    // The theme is set two levels above labels that already exist, so they have to recolour in
    // place.
    applyTheme(&root, AppTheme::dark);
    EXPECT_EQ(appTheme(warning), AppTheme::dark);
    EXPECT_EQ(text(warning), kitColor(KitColor::red, AppTheme::dark));
    EXPECT_EQ(text(caption), kitColor(KitColor::secondaryText, AppTheme::dark));

    // A nearer theme wins over the root's.
    applyTheme(&middle, AppTheme::mild);
    EXPECT_EQ(appTheme(warning), AppTheme::mild);
    // Mild shares the light colours, so the light red is expected although the label's theme is
    // mild.
    EXPECT_EQ(text(warning), kitColor(KitColor::red, AppTheme::light));
    EXPECT_EQ(appTheme(&root), AppTheme::dark);

    // Reparenting into another tree takes that tree's theme.
    QWidget other;
    applyTheme(&other, AppTheme::dark);
    // The move alone must trigger the restyle, as no theme is applied after it. From here other
    // owns the label and deletes it.
    warning->setParent(&other);
    EXPECT_EQ(text(warning), kitColor(KitColor::red, AppTheme::dark));

    // The application theme reaches labels that no tree themes.
    QLabel *loose = makeLabel(u"Loose"_s, systemFont(12), KitColor::orange);
    std::unique_ptr<QLabel> owner(loose);
    applyTheme(*qApp, AppTheme::dark);
    EXPECT_EQ(text(loose), kitColor(KitColor::orange, AppTheme::dark));
    applyTheme(*qApp, AppTheme::light);
    EXPECT_EQ(text(loose), kitColor(KitColor::orange, AppTheme::light));
}

TEST(KitThemeTest, ButtonStyles)
{
    QWidget root;
    auto *button = new QPushButton(u"Move to Trash"_s, &root);
    // A fixed size keeps the point sampled by fill, (8, 14), halfway down the button near its left
    // side.
    button->resize(120, 28);
    const auto colour = [button](QPalette::ColorRole role) {
        return button->palette().color(QPalette::Active, role);
    };
    // The fill as drawn, away from the text and the rounded corners.
    const auto fill = [button] { return button->grab().toImage().pixelColor(8, 14); };

    styleButton(button, ButtonStyle::prominent);
    EXPECT_EQ(fill(), kitColor(KitColor::accentFill, AppTheme::light));
    EXPECT_EQ(colour(QPalette::ButtonText), QColor(Qt::white));
    EXPECT_FALSE(button->isFlat());

    // The button is not styled again here; it has to pick up the new theme from its parent and
    // keep its prominent style.
    applyTheme(&root, AppTheme::dark);
    EXPECT_EQ(fill(), kitColor(KitColor::accentFill, AppTheme::dark));

    styleButton(button, ButtonStyle::prominent, true);
    EXPECT_EQ(fill(), kitColor(KitColor::redFill, AppTheme::dark));

    button->setEnabled(false);
    // Leaves the disabled colour open and asks just that it differ from the enabled one.
    EXPECT_NE(fill(), kitColor(KitColor::redFill, AppTheme::dark));
    button->setEnabled(true);

    styleButton(button, ButtonStyle::plain);
    EXPECT_TRUE(button->isFlat());
    // A style sheet left over from the prominent style would win over the palette, so plain has to
    // clear it.
    EXPECT_TRUE(button->styleSheet().isEmpty());
    EXPECT_EQ(colour(QPalette::ButtonText), kitColor(KitColor::accent, AppTheme::dark));

    // Destructive shows in the label's colour here, where the prominent button showed it in the
    // fill.
    styleButton(button, ButtonStyle::bordered, true);
    EXPECT_FALSE(button->isFlat());
    EXPECT_EQ(colour(QPalette::ButtonText), kitColor(KitColor::red, AppTheme::dark));

    // Back to Fusion's own button: every role inherited from the theme again.
    styleButton(button, ButtonStyle::bordered);
    // The parent is the yardstick: a role that the button does not set itself resolves to the
    // parent's colour.
    for (const auto role : {QPalette::ButtonText, QPalette::Button}) {
        EXPECT_EQ(colour(role), root.palette().color(QPalette::Active, role));
    }
}

TEST(KitThemeTest, TextStylesAndSharedLabels)
{
    const struct {
        TextStyle style;
        int pixels;
        QFont::Weight weight;
    } styles[] = {
        {TextStyle::largeTitle, 26, QFont::Normal}, {TextStyle::title, 22, QFont::Normal},
        {TextStyle::title2, 17, QFont::Normal},     {TextStyle::title3, 15, QFont::Normal},
        {TextStyle::headline, 13, QFont::DemiBold}, {TextStyle::body, 13, QFont::Normal},
        {TextStyle::callout, 12, QFont::Normal},    {TextStyle::subheadline, 11, QFont::Normal},
        // Nothing below 11 pixels.
        {TextStyle::footnote, 11, QFont::Normal},   {TextStyle::caption, 11, QFont::Normal},
        {TextStyle::caption2, 11, QFont::Normal},
    };
    for (const auto &s : styles) {
        const QFont font = textStyleFont(s.style);
        EXPECT_EQ(font.pixelSize(), s.pixels);
        EXPECT_EQ(font.weight(), s.weight);
    }
    // Fractional sizes round to whole pixels.
    EXPECT_EQ(systemFont(12.5).pixelSize(), 13);
    // 11.4 goes down where 12.5 went up to 13, so sizes go to the nearest pixel and are neither
    // cut off nor raised.
    EXPECT_EQ(systemFont(11.4).pixelSize(), 11);
    // The kit asks for the system's fixed-pitch face; which font answers is
    // the machine's affair.
    const QFont mono = monospacedFont(11.5);
    EXPECT_EQ(mono.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(mono.pixelSize(), 12);

    std::unique_ptr<QLabel> page(pageTitle(u"History"_s));
    EXPECT_EQ(page->font().pixelSize(), 24);
    EXPECT_EQ(page->font().weight(), QFont::DemiBold);
    std::unique_ptr<QLabel> section(sectionTitle(u"Storage"_s));
    EXPECT_EQ(section->font().pixelSize(), 17);
    EXPECT_EQ(section->font().weight(), QFont::DemiBold);
    // The tag in the text is a probe: as rich text it would vanish from view, as plain text its
    // brackets stay visible.
    std::unique_ptr<QLabel> caption(inspectorLabel(u"Exact path <b>"_s));
    EXPECT_EQ(caption->text(), u"EXACT PATH <B>"_s);
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    EXPECT_EQ(caption->font().pixelSize(), 12);
    EXPECT_EQ(caption->font().weight(), QFont::DemiBold);
    EXPECT_EQ(text(caption.get()), kitColor(KitColor::secondaryText, AppTheme::light));
}
