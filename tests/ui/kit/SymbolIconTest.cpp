/*
 * Checks the lookup that turns a symbol name into a resource path, a tinted pixmap or an icon. The
 * tests walk the kit's own name list and the symbols named by the models, then look at rendered
 * pixels rather than at files alone. For that, inkOf reduces a pixmap to how much was drawn and
 * what its most opaque pixel looks like, which lets tint, transparency and the disabled look be
 * judged without reference images. Names the kit does not know and sizes of zero or less are
 * expected to give null results.
 */
#include "core/Models.h"
#include "core/SetupFolder.h"
#include "features/performance/PerformanceModels.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/SymbolTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

using namespace Qt::StringLiterals;

namespace {

// Count of pixels that are drawn at all, and the colour of the most opaque one.
struct Ink {
    int pixels = 0;
    QColor strongest;
};

Ink inkOf(const QPixmap &pixmap)
{
    // One fixed unpremultiplied format, so that pixelColor gives colours that can be compared with
    // the tint.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    int bestAlpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 0) {
                ++ink.pixels;
            }
            // The strict comparison keeps the first pixel found among equally opaque ones, and an
            // image with nothing drawn leaves strongest unset.
            if (c.alpha() > bestAlpha) {
                bestAlpha = c.alpha();
                ink.strongest = c;
            }
        }
    }
    return ink;
}

} // namespace

TEST(SymbolIconTest, EveryNameResolvesToAnIconThatRenders)
{
    const QStringList names = symbolNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        const QString resource = symbolResource(name);
        // Stops the test here, since the file check and the rendering below need a path.
        ASSERT_FALSE(resource.isEmpty()) << name.toStdString();
        EXPECT_TRUE(QFile::exists(resource)) << resource.toStdString();
        const QPixmap pixmap = symbolPixmap(name, 16, Qt::black);
        ASSERT_FALSE(pixmap.isNull()) << name.toStdString();
        EXPECT_EQ(pixmap.size(), QSize(16, 16));
        // A pixmap of the right size can still be blank; more than 10 of the 256 pixels must carry
        // ink.
        EXPECT_GT(inkOf(pixmap).pixels, 10) << name.toStdString();
    }
    // Two names may share one drawing, while lock and lock.fill must stay apart.
    EXPECT_EQ(symbolResource(u"internaldrive.fill"), symbolResource(u"internaldrive"));
    EXPECT_NE(symbolResource(u"lock"), symbolResource(u"lock.fill"));
    EXPECT_TRUE(QFile::exists(u":/icons/lucide-static/LICENSE"_s));
    EXPECT_TRUE(QFile::exists(u":/icons/tabler-icons/LICENSE"_s));
}

// Every symbol the models name is one the kit can draw.
TEST(SymbolIconTest, EverySymbolTheModelsNameHasAnIcon)
{
    QStringList named;
    for (const SidebarDestination destination : allCases<SidebarDestination>()) {
        named.append(symbol(destination));
    }
    for (const CleanupCategory category : allCases<CleanupCategory>()) {
        named.append(symbol(category));
    }
    for (const SetupFolder folder : allCases<SetupFolder>()) {
        named.append(symbol(folder));
    }
    for (const StartupItemScope scope : allCases<StartupItemScope>()) {
        named.append(symbol(scope));
    }
    // These tones are listed by hand, unlike the enums above that go through allCases, so a new
    // tone has to be added here to be covered.
    for (const auto tone : {PerformanceRecommendationTone::good, PerformanceRecommendationTone::information,
                            PerformanceRecommendationTone::attention}) {
        named.append(symbol(tone));
    }
    const QStringList known = symbolNames();
    for (const QString &name : named) {
        EXPECT_TRUE(known.contains(name)) << name.toStdString();
    }
}

TEST(SymbolIconTest, UnknownNamesGiveNothing)
{
    // The lookup is exact: "Lock" differs in case and "lock " has a trailing space, and neither is
    // folded or trimmed into "lock".
    for (const QString &name : {u"no.such.symbol"_s, u""_s, u"Lock"_s, u"lock "_s}) {
        EXPECT_TRUE(symbolResource(name).isEmpty()) << name.toStdString();
        EXPECT_TRUE(symbolPixmap(name, 16, Qt::black).isNull()) << name.toStdString();
        EXPECT_TRUE(symbolIcon(name, Qt::black).isNull()) << name.toStdString();
    }
    EXPECT_TRUE(symbolPixmap(u"lock", 0, Qt::black).isNull());
    EXPECT_TRUE(symbolPixmap(u"lock", -4, Qt::black).isNull());
}

TEST(SymbolIconTest, TintColoursTheStrokesAndFills)
{
    // An outline (stroke) icon and a filled (fill) icon.
    for (const QString &name : {u"trash"_s, u"checkmark.circle.fill"_s}) {
        // The second tint has three different channel values, so swapped channels would show.
        for (const QColor &tint : {QColor(Qt::red), QColor(0x00, 0x7A, 0xFF)}) {
            const Ink ink = inkOf(symbolPixmap(name, 24, tint));
            EXPECT_EQ(ink.strongest.alpha(), 255) << name.toStdString();
            // Edge pixels may be partly covered, so the exact tint is asked of the most opaque
            // pixel.
            EXPECT_EQ(ink.strongest.rgb(), tint.rgb()) << name.toStdString();
        }
    }
    // A translucent tint keeps its colour and lowers every pixel's alpha.
    const Ink faint = inkOf(symbolPixmap(u"trash", 24, QColor(255, 0, 0, 64)));
    // The tint's alpha is 64; one step is left for rounding. The colour is checked by range
    // because a channel stored premultiplied at such a low alpha loses precision when converted
    // back.
    EXPECT_LE(faint.strongest.alpha(), 65);
    EXPECT_GT(faint.strongest.alpha(), 0);
    EXPECT_GT(faint.strongest.red(), 200);
    EXPECT_LT(faint.strongest.green(), 40);
}

TEST(SymbolIconTest, PixelRatioAndIconSizes)
{
    // Size 16 is logical: at ratio 2.0 the pixmap holds 32 by 32 device pixels.
    const QPixmap sharp = symbolPixmap(u"gearshape", 16, Qt::black, 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
    // Cached: the same request gives the same pixmap.
    EXPECT_EQ(symbolPixmap(u"gearshape", 16, Qt::black, 2.0).cacheKey(), sharp.cacheKey());

    const QIcon icon = symbolIcon(u"folder", Qt::darkGreen);
    ASSERT_FALSE(icon.isNull());
    for (const int size : {12, 18, 34}) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 2.0);
        EXPECT_EQ(pixmap.size(), QSize(size * 2, size * 2));
        EXPECT_EQ(inkOf(pixmap).strongest.rgb(), QColor(Qt::darkGreen).rgb());
    }
    // The disabled look must still draw something, yet nothing fully opaque.
    const Ink disabled = inkOf(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled));
    EXPECT_GT(disabled.pixels, 0);
    EXPECT_LT(disabled.strongest.alpha(), 255);
}
