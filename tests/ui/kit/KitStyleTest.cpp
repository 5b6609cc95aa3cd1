#include "ui/kit/FocusRing.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/setup/ThemeSwatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

TEST(KitStyleTest, BorderedButtonsHaveTheProminentBox)
{
    applyTheme(*qApp, AppTheme::light);
    const struct {
        const char16_t *text;
        bool icon;
    } cases[] = {{u"Copy Path", false}, {u"Open Files && Folders", false}, {u"Scan Again", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        QPushButton prominent(QString::fromUtf16(c.text));
        QPushButton bordered(QString::fromUtf16(c.text));
        for (QPushButton *button : {&prominent, &bordered}) {
            if (c.icon) {
                button->setIcon(symbolIcon(u"arrow.clockwise", Qt::black));
            }
        }
        styleButton(&prominent, ButtonStyle::prominent);
        styleButton(&bordered, ButtonStyle::bordered);
        EXPECT_EQ(bordered.sizeHint(), prominent.sizeHint());

        // At least the 12-px side padding between the label and each border.
        const int label = bordered.fontMetrics().size(Qt::TextShowMnemonic, bordered.text()).width()
                          + (c.icon ? bordered.iconSize().width() + 4 : 0);
        EXPECT_GE(bordered.sizeHint().width() - label, 2 * 12);

        // Restyled away from bordered, the button drops the padding again.
        styleButton(&bordered, ButtonStyle::plain);
        EXPECT_LT(bordered.sizeHint().width(), prominent.sizeHint().width());
    }
}

TEST(KitStyleTest, LineEditFrameShowsInDarkAndTextKeepsOffTheEdge)
{
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        applyTheme(*qApp, theme);
        QLineEdit edit;
        edit.setPlaceholderText(u"Filter results"_s);
        edit.resize(220, edit.sizeHint().height());
        const QImage image = edit.grab().toImage();
        const int middle = image.height() / 2;

        // The left edge stands out from the window behind the field.
        const QColor window = edit.palette().color(QPalette::Window);
        EXPECT_GT(std::abs(image.pixelColor(0, middle).lightness() - window.lightness()), 40);

        // The first column of placeholder ink, past the frame and the fill.
        const QColor base = edit.palette().color(QPalette::Base);
        int firstInk = -1;
        for (int x = 3; x < image.width() / 2 && firstInk < 0; ++x) {
            for (int y = 3; y < image.height() - 3; ++y) {
                if (std::abs(image.pixelColor(x, y).lightness() - base.lightness()) > 40) {
                    firstInk = x;
                    break;
                }
            }
        }
        EXPECT_GE(firstInk, 6);
    }
    applyTheme(*qApp, AppTheme::light);
}

TEST(KitStyleTest, SwatchShowsFocusOnlyWhenReachedByKeyboard)
{
    applyTheme(*qApp, AppTheme::light);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *first = new ThemeSwatch(AppTheme::light);
    auto *second = new ThemeSwatch(AppTheme::dark);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QImage secondAlone = second->grab().toImage();

    // Focus the window hands out on activation draws nothing.
    first->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(focusring::shownRing(), nullptr);

    // The swatches are one radio group: the arrow keys move within it, and
    // the kit's ring shows around the one reached.
    QTest::keyClick(first, Qt::Key_Right);
    ASSERT_TRUE(second->hasFocus());
    QWidget *ring = focusring::shownRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->geometry().contains(second->geometry()));
    // The ring is outside the frame: the swatch, and a selected one's own
    // border, look as they do without the focus.
    EXPECT_EQ(second->grab().toImage(), secondAlone);

    // A click ends the keyboard's turn.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(focusring::shownRing(), nullptr);
}
