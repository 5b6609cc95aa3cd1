/*
 * Lays out a ReflowRow and builds an alert, then checks the outcome through geometry and
 * properties. The row test takes one page through a wide, a narrow and again a wide size, so the
 * same row has to stack its controls and bring them back. The alert is not shown; its texts,
 * buttons and child label are read as built.
 */
#include "ui/kit/KitAlert.h"
#include "ui/kit/ReflowRow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

TEST(KitReflowRowTest, ControlsStandBesideTheTextsUntilTheTextsWouldBeSqueezed)
{
    QWidget page;
    auto *outer = new QVBoxLayout(&page);
    auto *row = new ReflowRow(200, Qt::AlignRight);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    auto *caption = new QLabel(u"Review exact paths and risks before confirming. Trash is not a backup."_s);
    caption->setWordWrap(true);
    texts->addWidget(caption);
    auto *controls = new QHBoxLayout;
    auto *button = new QPushButton(u"Reveal in File Manager"_s);
    controls->addWidget(button);
    row->setTexts(texts);
    row->setControls(controls);
    outer->addLayout(row);
    outer->addStretch(1);

    struct Case {
        int width;
        bool beside;
    };
    // The narrow case comes before the last wide one, so a row that stacked at 330 and stuck there
    // would fail at 700.
    for (const Case c : {Case{900, true}, Case{330, false}, Case{700, true}}) {
        SCOPED_TRACE(c.width);
        page.resize(c.width, 400);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(row->besideAt(row->geometry().width()), c.beside);
        if (c.beside) {
            EXPECT_GT(button->x(), caption->geometry().right());
        } else {
            // Below the texts, at the trailing edge, never past the page.
            EXPECT_GT(button->y(), caption->geometry().bottom());
            EXPECT_LE(button->geometry().right(), row->geometry().right());
            EXPECT_GE(caption->width(), 200);
        }
        // A wrapped label needs more height as it gets narrower, so the height is checked for the
        // width it really got; less would cut off the last line.
        EXPECT_GE(caption->height(), caption->heightForWidth(caption->width()));
    }
}

TEST(KitAlertTest, KitSymbolRoomForItsTextsAndCancelFirst)
{
    QWidget parent;
    QMessageBox *alert = makeAlert(&parent, {u"Clear local diagnostic events?"_s});
    // Declared after parent and so destroyed before it; a child deleted first leaves its parent's
    // list, and nothing is deleted twice.
    const std::unique_ptr<QMessageBox> owned(alert);
    QPushButton *clear = addCancelAndDestructive(alert, u"Clear Log"_s);
    // The kit's symbol, not the desktop's stock icon.
    EXPECT_EQ(alert->icon(), QMessageBox::NoIcon);
    EXPECT_FALSE(alert->iconPixmap().isNull());
    EXPECT_EQ(alert->windowTitle(), u"Clear local diagnostic events?"_s);
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    const auto *title = alert->findChild<QLabel *>(u"qt_msgbox_label"_s);
    ASSERT_NE(title, nullptr);
    // Room for the whole text on one line.
    EXPECT_GE(title->minimumWidth(), title->fontMetrics().horizontalAdvance(alert->text()));
    EXPECT_EQ(alert->buttonRole(clear), QMessageBox::DestructiveRole);
    ASSERT_NE(alert->escapeButton(), nullptr);
    EXPECT_EQ(alert->escapeButton()->text(), u"Cancel"_s);
    EXPECT_EQ(alert->defaultButton(), alert->escapeButton());
    EXPECT_TRUE(alert->testAttribute(Qt::WA_DeleteOnClose));
}
