/*
 * Checks that the icon cache reads a bundle once, however often its icon is asked for, and even
 * when the read gives nothing. A counting reader replaces the real one: it returns a red square
 * for one path and a null image for the other.
 */
#include "ui/uninstaller/ApplicationIconCache.h"

#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>

#include "state/BackgroundTask.h"

using namespace Qt::StringLiterals;

TEST(ApplicationIconCacheTest, ReadsEachBundleOnceAndFallsBackToTheGenericIcon)
{
    // Reads run on the pool, several at once.
    std::atomic<int> reads = 0;
    testsupport::AppFixture fixture;
    AppEnvironment environment = fixture.environment();
    environment.applicationIconReader = [&reads](const QString &bundle, int size) {
        ++reads;
        if (bundle == u"/Applications/Bad.app"_s) {
            return QImage();
        }
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    };
    AppViewModel viewModel(std::move(environment));
    ApplicationIconCache cache(viewModel);
    QSignalSpy read(&cache, &ApplicationIconCache::iconRead);

    // Nothing yet: the generic icon stands in while the reads run.
    EXPECT_TRUE(cache.icon(u"/Applications/Good.app"_s).isNull());
    EXPECT_TRUE(cache.icon(u"/Applications/Bad.app"_s).isNull());
    EXPECT_TRUE(cache.icon(u"/Applications/Good.app"_s).isNull());
    // Three requests for two paths must end in two signals, the failed read's included. Waiting
    // for the pool afterwards lets a surplus read finish before the count is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.count() == 2; }, 10'000));
    background::waitForDone(10'000);
    EXPECT_EQ(reads.load(), 2);

    EXPECT_EQ(cache.icon(u"/Applications/Good.app"_s).size(), QSize(ApplicationIconCache::pixelSize, ApplicationIconCache::pixelSize));
    // A null result must count as read too, so asking again leaves the counter at 2.
    EXPECT_TRUE(cache.icon(u"/Applications/Bad.app"_s).isNull());
    EXPECT_EQ(reads.load(), 2);

    // Painting draws something either way.
    for (const QString &bundle : {u"/Applications/Good.app"_s, u"/Applications/Bad.app"_s}) {
        QImage canvas(54, 54, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        cache.paint(painter, canvas.rect(), bundle, AppTheme::light);
        painter.end();
        // The canvas starts out transparent, so another colour in its middle shows that paint()
        // drew there.
        EXPECT_NE(canvas.pixel(27, 27), QColor(Qt::transparent).rgba()) << bundle.toStdString();
    }
}
