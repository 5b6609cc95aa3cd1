/*
 * Renders a page of kit widgets once per theme, saves each picture as a PNG and checks its size
 * and background. The page is built anew after the theme has been applied, because the symbol
 * pixmaps take their colour when they are made and would not follow a later change. The theme
 * belongs to the shared application object, so a completed run goes back to light.
 */
#include "support/TestSupport.h"
#include "ui/kit/AppBrandIcon.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TintedFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Returns a label without a parent; the layout it is added to hands it to the widget it stands in.
QLabel *symbolLabel(const QString &name, int size, const QColor &colour)
{
    auto *label = new QLabel;
    label->setPixmap(symbolPixmap(name, size, colour));
    return label;
}

// A sample of the kit: a title, a card with the brand icon, tinted symbols,
// text styles, buttons and a notice, on the theme's canvas.
std::unique_ptr<QWidget> sample(AppTheme theme)
{
    // The background is passed as a function of the theme, so the canvas colour is worked out for
    // the theme it is called with.
    auto root = std::make_unique<TintedFrame>([](AppTheme t) { return canvas(t); }, 1.0, 0, 24);
    auto *page = root->contentLayout();
    page->setSpacing(14);
    page->addWidget(pageTitle(u"Overview"_s));

    auto *cardWidget = new AppCardStyle;
    auto *inside = cardWidget->contentLayout();
    inside->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(11);
    header->addWidget(new AppBrandIcon(42));
    header->addWidget(sectionTitle(u"Orvelo"_s));
    header->addStretch();
    inside->addLayout(header);

    auto *symbols = new QHBoxLayout;
    // The names are plain pointers without a length: fromUtf16 reads up to the terminating zero,
    // so an entry must be a null-terminated literal.
    const struct {
        const char16_t *name;
        KitColor colour;
    } icons[] = {{u"internaldrive", KitColor::blue},
                 {u"checkmark.circle.fill", KitColor::green},
                 {u"exclamationmark.triangle.fill", KitColor::orange},
                 {u"trash", KitColor::red},
                 {u"sparkles", KitColor::purple},
                 {u"1.circle", KitColor::secondaryText},
                 {u"lock.shield", KitColor::primaryText}};
    for (const auto &icon : icons) {
        symbols->addWidget(symbolLabel(QString::fromUtf16(icon.name), 20,
                                       kitColor(icon.colour, theme)));
    }
    symbols->addStretch();
    inside->addLayout(symbols);

    inside->addWidget(inspectorLabel(u"Exact path"_s));
    inside->addWidget(makeLabel(u"/home/user/Library/Caches/com.example"_s, monospacedFont(11.5)));
    inside->addWidget(makeLabel(u"Headline text"_s, textStyleFont(TextStyle::headline)));
    inside->addWidget(makeLabel(u"Secondary body text"_s, textStyleFont(TextStyle::body),
                                KitColor::secondaryText));

    auto *buttons = new QHBoxLayout;
    const struct {
        const char16_t *text;
        ButtonStyle style;
        bool destructive;
    } kinds[] = {{u"Scan", ButtonStyle::prominent, false},
                 {u"Cancel", ButtonStyle::bordered, false},
                 {u"Privacy Policy", ButtonStyle::plain, false},
                 {u"Move to Trash", ButtonStyle::prominent, true}};
    for (const auto &kind : kinds) {
        auto *button = new QPushButton(QString::fromUtf16(kind.text));
        styleButton(button, kind.style, kind.destructive);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    inside->addLayout(buttons);
    page->addWidget(cardWidget);

    auto *notice = new TintedFrame(KitColor::orange, 0.08, 10, 12);
    notice->contentLayout()->setDirection(QBoxLayout::LeftToRight);
    notice->contentLayout()->setSpacing(11);
    notice->contentLayout()->addWidget(
        symbolLabel(u"exclamationmark.triangle"_s, 18, kitColor(KitColor::orange, theme)));
    // The stretch factor of 1 gives the text the width that the symbol leaves over.
    notice->contentLayout()->addWidget(
        makeLabel(u"Downloads could not be read."_s, textStyleFont(TextStyle::body)), 1);
    page->addWidget(notice);
    page->addStretch();
    // The test expects this size of the saved file, which holds at a device pixel ratio of 1; at
    // 2, grab would give 1120 by 860 pixels.
    root->resize(560, 430);
    return root;
}

} // namespace

TEST(KitRenderTest, SampleRendersInEveryTheme)
{
    const QString folder = testsupport::processHome() + u"/kit-render"_s;
    // mkpath also succeeds when the folder exists, so a repeated run writes over the earlier
    // pictures.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const AppTheme theme : allCases<AppTheme>()) {
        applyTheme(*qApp, theme);
        std::unique_ptr<QWidget> widget = sample(theme);
        // grab lays out and paints the page without its being shown.
        const QImage image = widget->grab().toImage();
        const QString file = folder + u"/kit-"_s + rawValue(theme) + u".png"_s;
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_EQ(QImage(file).size(), QSize(560, 430));
        // A point this close to the corner shows background and no widget. rgb() leaves alpha out,
        // so just the colours are compared.
        EXPECT_EQ(image.pixelColor(2, 2).rgb(), canvas(theme).rgb());
    }
    applyTheme(*qApp, AppTheme::light);
}
