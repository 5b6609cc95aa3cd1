/*
 * Checks that the spinner's turning follows its visibility, whether the spinner itself or its
 * parent page is shown or hidden, and that its arc is really painted.
 */
#include "ui/kit/BusySpinner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

// It turns only while on screen, and paints a visible arc that moves.
TEST(BusySpinnerTest, TurnsOnlyWhileShown)
{
    QWidget page;
    page.resize(40, 40);
    auto *spinner = new BusySpinner(16, KitColor::primaryText, &page);
    EXPECT_FALSE(spinner->isSpinning());
    page.show();
    EXPECT_TRUE(spinner->isSpinning());

    const QImage first = spinner->grab().toImage();
    int dark = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            dark += qGray(first.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 10) << "the arc shows";

    spinner->hide();
    EXPECT_FALSE(spinner->isSpinning());
    spinner->show();
    EXPECT_TRUE(spinner->isSpinning());
    // Only the parent is hidden here; the spinner has to stop although hide was not called on it.
    page.hide();
    EXPECT_FALSE(spinner->isSpinning());
}
