#include "gallery/UiAudit.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QRgb opaqueOver(const QColor &colour, const QColor &below)
{
    const double a = colour.alphaF();
    const auto mix = [a](int top, int bottom) { return qRound(top * a + bottom * (1 - a)); };
    return qRgb(mix(colour.red(), below.red()), mix(colour.green(), below.green()),
                mix(colour.blue(), below.blue()));
}

// A window with a button, a field and a list placed by hand.
struct Window {
    Window()
    {
        focusring::install(*qApp);
        root.resize(320, 220);
        button->setGeometry(20, 20, 100, 30);
        field->setGeometry(20, 70, 160, 28);
        list->setGeometry(20, 110, 160, 90);
        field->setAccessibleName(u"Filter results"_s);
        root.show();
        root.activateWindow();
    }

    QWidget root;
    QPushButton *button = new QPushButton(u"Done"_s, &root);
    QLineEdit *field = new QLineEdit(&root);
    QListView *list = new QListView(&root);
};

QRect around(const QWidget *widget)
{
    const int m = focusring::margin;
    return widget->geometry().adjusted(-m, -m, m, m);
}

} // namespace

TEST(FocusRingTest, FollowsTheKeyboardFocusAroundControlsButNotItemViews)
{
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.root));
    // The focus the window hands out on activation shows no ring yet.
    w.button->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(w.button->hasFocus());
    EXPECT_EQ(focusring::shownRing(), nullptr);

    QTest::keyClick(w.button, Qt::Key_Tab);
    ASSERT_EQ(w.root.focusWidget(), w.field);
    QWidget *ring = focusring::shownRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->parentWidget(), &w.root);
    EXPECT_EQ(ring->geometry(), around(w.field));
    // It never takes a click or the focus itself.
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(ring->focusPolicy(), Qt::NoFocus);
    w.field->move(40, 72);
    EXPECT_EQ(ring->geometry(), around(w.field));

    QTest::keyClick(w.field, Qt::Key_Backtab);
    ASSERT_EQ(w.root.focusWidget(), w.button);
    EXPECT_EQ(focusring::shownRing(), ring);
    EXPECT_EQ(ring->geometry(), around(w.button));

    // A list shows its current row itself.
    w.list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(focusring::shownRing(), nullptr);
    EXPECT_FALSE(focusring::surrounds(w.list));

    // A click ends the keyboard's turn until the next key.
    QTest::mouseClick(w.button, Qt::LeftButton);
    ASSERT_TRUE(w.button->hasFocus());
    EXPECT_EQ(focusring::shownRing(), nullptr);
    QTest::keyClick(w.button, Qt::Key_Shift);
    ASSERT_NE(focusring::shownRing(), nullptr);
    EXPECT_EQ(focusring::shownRing()->geometry(), around(w.button));
}

// The ring as drawn, measured beside a focused field on the canvas of
// each theme, and its colour against every surface of the kit.
TEST(FocusRingTest, StandsOutAtThreeToOneOnEverySurfaceOfEveryTheme)
{
    for (const AppTheme theme : allCases<AppTheme>()) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        const QRgb ring = focusring::colour(theme).rgb();
        const QColor surfaces[] = {
            canvas(theme),
            sidebar(theme),
            card(theme),
            kitColor(KitColor::windowBackground, theme),
            kitColor(KitColor::controlBackground, theme),
            QColor(opaqueOver(barMaterial(theme), canvas(theme))),
        };
        for (const QColor &surface : surfaces) {
            EXPECT_GE(contrastRatio(ring, surface.rgb()), 3.0) << surface.name().toStdString();
        }

        Window w;
        applyTheme(&w.root, theme);
        QPalette palette = w.root.palette();
        palette.setColor(QPalette::Window, canvas(theme));
        w.root.setPalette(palette);
        w.root.setAutoFillBackground(true);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.root));
        w.field->setFocus(Qt::TabFocusReason);
        ASSERT_NE(focusring::shownRing(), nullptr);
        const QImage image = w.root.grab().toImage();
        // Halfway down the left edge of the ring, one pixel in.
        const QPoint onRing(w.field->x() - focusring::margin + 1, w.field->geometry().center().y());
        EXPECT_GE(contrastRatio(image.pixel(onRing), canvas(theme).rgb()), 3.0);
    }
}
