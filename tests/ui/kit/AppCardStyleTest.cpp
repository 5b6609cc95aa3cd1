/*
 * Checks the kit's cards, tinted frame and application icon by rendering them off screen and
 * reading single pixels back. A widget is drawn over a transparent image, so alpha tells fill,
 * shadow and empty corner apart. The card tests set theme and size first, then take contentsRect
 * as the visible card, since the shadow lies in the margins around it. No widget is ever shown, so
 * tests that check positions activate the layout by hand. The icon test changes the application's
 * window icon, which is shared state, and clears it again.
 */
#include "ui/kit/AppBrandIcon.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/ListCard.h"
#include "ui/kit/TintedFrame.h"
#include "ui/storage/StorageFileRow.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Renders a widget alone over a transparent image, so shadows show as alpha.
QImage renderAlone(QWidget &widget)
{
    // A QImage of size 0 by 0 is null and cannot be painted on, so an empty widget still gets one
    // pixel.
    QImage image(widget.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out DrawWindowBackground, which the default flags include; with it
    // the palette's window colour would cover the transparent pixels.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The alpha of the shadow just below a card of the given theme.
int shadowBelow(AppTheme theme)
{
    AppCardStyle cardWidget;
    applyTheme(&cardWidget, theme);
    cardWidget.resize(200, 120);
    const QRect visible = cardWidget.contentsRect();
    // QRect::bottom is the card's last row, so + 2 samples the second row beneath it, at mid-width
    // and away from the corners.
    return renderAlone(cardWidget).pixelColor(visible.center().x(), visible.bottom() + 2).alpha();
}

} // namespace

TEST(AppCardStyleTest, PaintsAtAnySizeInEveryTheme)
{
    const QSize sizes[] = {{0, 0}, {1, 1}, {8, 8}, {30, 20}, {120, 80}, {640, 360}};
    for (const AppTheme theme : allCases<AppTheme>()) {
        for (const QSize &size : sizes) {
            AppCardStyle cardWidget;
            applyTheme(&cardWidget, theme);
            cardWidget.resize(size);
            const QImage image = renderAlone(cardWidget);
            const QRect visible = cardWidget.contentsRect();
            // Sizes up to 30 by 20 only have to paint without failing; the pixel checks need a
            // card of at least 40 each way.
            if (visible.width() < 40 || visible.height() < 40) {
                continue;
            }
            const std::string where = rawValue(theme).toStdString();
            // Fill inside, the border role on the edge, nothing outside the corner.
            EXPECT_EQ(image.pixelColor(visible.center()).rgba(), card(theme).rgba()) << where;
            const QColor edge = image.pixelColor(visible.left(), visible.center().y());
            EXPECT_NE(edge.rgb(), card(theme).rgb()) << where;
            EXPECT_EQ(image.pixelColor(visible.topLeft()).alpha(), 0) << where;
        }
    }
}

TEST(AppCardStyleTest, ShadowIsStrongerInDark)
{
    const int light = shadowBelow(AppTheme::light);
    const int mild = shadowBelow(AppTheme::mild);
    const int dark = shadowBelow(AppTheme::dark);
    EXPECT_GT(light, 0);
    EXPECT_EQ(light, mild);
    EXPECT_GT(dark, light);
    // About 0.035 and 0.08 of full black.
    EXPECT_LE(light, 12);
    // 0.035 * 255 is about 9 and 0.08 * 255 about 20, so limits of 12 and 24 leave a few steps to
    // spare.
    EXPECT_LE(dark, 24);
}

TEST(AppCardStyleTest, EveryCardIsOfOneMaterial)
{
    const StorageFileItem file{u"/data/a.mov"_s, 300'000'000, std::nullopt};
    for (const AppTheme theme : allCases<AppTheme>()) {
        const std::string where = rawValue(theme).toStdString();
        AppCardStyle screenCard;
        std::unique_ptr<AppCardStyle> performance(performanceCard(new QWidget));
        QWidget surface;
        // The casts give the braced list one element type; mixed pointer types would not deduce.
        for (QWidget *widget : {static_cast<QWidget *>(&screenCard), static_cast<QWidget *>(performance.get()),
                                &surface}) {
            applyTheme(widget, theme);
            widget->resize(200, 120);
        }
        const QImage screen = renderAlone(screenCard);
        const QRect visible = screenCard.contentsRect();
        const QColor fill = screen.pixelColor(visible.center());
        EXPECT_EQ(fill.rgba(), card(theme).rgba()) << where;

        // The Performance screen's cards, the cards a list paints row by row
        // and a storage file's row are the same material.
        const QImage performanceImage = renderAlone(*performance);
        // Both cards are 200 by 120, so the first card's centre serves here too, and the empty
        // content widget leaves the fill bare.
        EXPECT_EQ(performanceImage.pixelColor(visible.center()), fill) << where;

        QImage painted(200, 120, QImage::Format_ARGB32);
        painted.fill(Qt::transparent);
        {
            // The inner block destroys the painter, which ends painting before the pixels are
            // read.
            QPainter painter(&painted);
            listcard::paint(painter, listcard::Piece{QRect(0, 0, 200, 60), QRect(0, 0, 200, 60), true, false},
                            &surface);
            StorageFileRow{&file, false}.paint(painter, QRect(0, 70, 200, StorageFileRow::height()), &surface);
        }
        EXPECT_EQ(painted.pixelColor(100, 30), fill) << where;
        // The storage row starts at y 70, so this reads three pixels into it.
        EXPECT_EQ(painted.pixelColor(100, 73), fill) << where;
    }
}

TEST(AppCardStyleTest, ContentSitsInsideThePadding)
{
    auto *content = new QLabel(u"Last scan"_s);
    std::unique_ptr<AppCardStyle> cardWidget(cardStyle(content));
    cardWidget->resize(300, 160);
    cardWidget->contentLayout()->activate();
    const QRect visible = cardWidget->contentsRect();
    EXPECT_EQ(visible, cardWidget->rect() - AppCardStyle::shadowMargins());
    EXPECT_EQ(content->geometry().topLeft(), visible.topLeft() + QPoint(18, 18));
    // QRect::right is the last column inside the rectangle: a card ending at column 299 puts the
    // label's end at 281, with 18 columns free.
    EXPECT_EQ(content->geometry().right(), visible.right() - 18);
}

TEST(AppCardStyleTest, TintedFrameAndBrandIcon)
{
    TintedFrame notice(KitColor::orange, 0.08, 10, 12);
    notice.contentLayout()->addWidget(new QLabel(u"Downloads"_s));
    notice.resize(200, 60);
    notice.contentLayout()->activate();
    EXPECT_EQ(notice.contentLayout()->itemAt(0)->geometry().topLeft(), QPoint(12, 12));
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        applyTheme(&notice, theme);
        // Row 4 lies above the label, which starts at y 12, so only the tint is read.
        const QColor middle = renderAlone(notice).pixelColor(100, 4);
        // An opacity of 0.08 gives 0.08 * 255 = 20.4, hence 20 give or take 1.
        EXPECT_NEAR(middle.alpha(), 20, 1);
        // Premultiplied at alpha 20, each channel is only good to about 255/20.
        const QColor orange = kitColor(KitColor::orange, theme);
        EXPECT_NEAR(middle.red(), orange.red(), 13);
        EXPECT_NEAR(middle.green(), orange.green(), 13);
        EXPECT_NEAR(middle.blue(), orange.blue(), 13);
    }

    // Without an application icon the kit draws its own tile, clipped round.
    ASSERT_TRUE(QGuiApplication::windowIcon().isNull());
    AppBrandIcon icon(42);
    EXPECT_EQ(icon.size(), QSize(42, 42));
    EXPECT_DOUBLE_EQ(icon.iconSize(), 42);
    QImage image = renderAlone(icon);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(41, 41).alpha(), 0);
    EXPECT_EQ(image.pixelColor(4, 21).alpha(), 255);

    QPixmap red(64, 64);
    red.fill(Qt::red);
    QGuiApplication::setWindowIcon(QIcon(red));
    // The same widget is rendered again, so it must pick up the new window icon without being
    // rebuilt.
    image = renderAlone(icon);
    // Cleared before the checks, so the red icon does not carry over into tests that run later in
    // this process.
    QGuiApplication::setWindowIcon(QIcon());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(21, 21), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 21), QColor(Qt::red));
}
