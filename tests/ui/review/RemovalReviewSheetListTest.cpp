/*
 * Tests the list inside the review sheet, from the model's rows to the view's geometry and mouse
 * handling. The model lays out the items first, then a heading and the kept copies if there are
 * any; the view paints those rows, wraps long paths, and offers a Reveal button and selectable
 * path text. Most sheet tests open the sheet before reading rectangles, because positions depend
 * on a laid-out view. Clicks go to the viewport at points worked out from a row's rectangle.
 */
#include "ui/review/RemovalReviewSheetFixtures.h"
#include "ui/support/VisibleLabel.h"

#include "platform/Workspace.h"
#include "ui/review/RemovalReviewListModel.h"
#include "ui/review/RemovalReviewListView.h"
#include "ui/review/RemovalRiskNotice.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using removalreview::SheetFixture;
using removalreview::sampleItems;

TEST(RemovalReviewListModelTest, PassesTheModelTesterAndGivesPlainData)
{
    RemovalReviewListModel model;
    // Attached before the first setItems(), so it watches the changes that follow; in Fatal mode a
    // broken model rule aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QList<RemovalReviewItem> items{
        {u"/home/user/Library/Logs/app.log"_s, u"1.2 MB · 40 days old"_s},
        {u"/home/user/<b>not bold<br>/"_s, u"<i>detail</i>"_s},
        {u"/"_s, u"root"_s},
    };
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setItems(items);
    model.setItems(items);
    // Two calls but one reset: the first changes an empty model, the second hands over an equal
    // list.
    EXPECT_EQ(resets.size(), 1) << "an equal list is no change";
    ASSERT_EQ(model.rowCount(), 3);

    // Reads one role of one row as text, the way a view would ask for it.
    const auto at = [&](int row, int role) { return model.index(row).data(role).toString(); };
    EXPECT_EQ(at(0, RemovalReviewListModel::NameRole), u"app.log"_s);
    EXPECT_EQ(at(0, RemovalReviewListModel::PathRole), u"/home/user/Library/Logs/app.log"_s);
    EXPECT_EQ(at(0, RemovalReviewListModel::DetailRole), u"1.2 MB · 40 days old"_s);
    EXPECT_EQ(at(0, RemovalReviewListModel::RevealLabelRole),
              u"Reveal /home/user/Library/Logs/app.log in the file manager"_s);
    // Markup in data stays text; a trailing slash still names the folder.
    EXPECT_EQ(at(1, RemovalReviewListModel::NameRole), u"<b>not bold<br>"_s);
    EXPECT_EQ(at(1, RemovalReviewListModel::DetailRole), u"<i>detail</i>"_s);
    // The root has no last path component, so its name is the slash itself.
    EXPECT_EQ(at(2, RemovalReviewListModel::NameRole), u"/"_s);

    // Grows the list and then empties it while the tester is still watching.
    model.setItems(sampleItems(40));
    EXPECT_EQ(model.rowCount(), 40);
    model.setItems({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(RemovalReviewSheetListTest, ListTitlesAndKeptCopiesOnlyWhenPresent)
{
    // Counts of items and kept copies, with the titles they should give; an empty keptTitle goes
    // with a row that has no kept copies.
    struct Case {
        RemovalReviewKind kind;
        int items;
        int kept;
        QString itemsTitle;
        QString keptTitle;
    };
    const Case cases[] = {
        {RemovalReviewKind::cleanup, 0, 0, u"Move to Trash \u00B7 0 item(s)"_s, {}},
        {RemovalReviewKind::largeFiles, 1, 0, u"Move to Trash \u00B7 1 item(s)"_s, {}},
        {RemovalReviewKind::uninstall, 4, 0, u"Move to Trash \u00B7 4 item(s)"_s, {}},
        {RemovalReviewKind::duplicates, 2, 1, u"Move to Trash \u00B7 2 item(s)"_s,
         u"Keep in place \u00B7 1 copy/ies"_s},
        {RemovalReviewKind::duplicates, 3, 7, u"Move to Trash \u00B7 3 item(s)"_s,
         u"Keep in place \u00B7 7 copy/ies"_s},
    };
    for (const Case &c : cases) {
        // Kept copies get another folder, so a row's path tells which of the two lists it came
        // from.
        SheetFixture f(c.kind, sampleItems(c.items), sampleItems(c.kept, u"/home/user/Kept"_s));
        f.sheet->open();
        SCOPED_TRACE(c.itemsTitle.toStdString());
        EXPECT_TRUE(hasVisibleLabel(*f.sheet, c.itemsTitle));
        const auto *rows = qobject_cast<const RemovalReviewListModel *>(f.sheet->list()->model());
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->keptHeadingIndex().isValid(), c.kept > 0);
        // With 3 items and 7 kept copies there are 3 + 1 + 7 = 11 rows. Without kept copies the
        // heading goes as well, so 4 items give 4 rows.
        EXPECT_EQ(rows->rowCount(), c.items + (c.kept > 0 ? 1 + c.kept : 0));
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row);
            using Kind = RemovalReviewListModel::RowKind;
            // For 3 items and 7 kept copies, rows 0 to 2 are items, row 3 is the heading and rows
            // 4 to 10 are kept copies.
            const Kind expected = row < c.items ? Kind::item : row == c.items ? Kind::keptHeading : Kind::keptItem;
            EXPECT_EQ(rows->kind(index), expected) << row;
            if (expected == Kind::keptHeading) {
                EXPECT_EQ(index.data().toString(), c.keptTitle);
            } else {
                const QString folder = expected == Kind::item ? u"/home/user/Downloads/"_s : u"/home/user/Kept/"_s;
                EXPECT_TRUE(index.data(RemovalReviewListModel::PathRole).toString().startsWith(folder)) << row;
            }
        }
    }
}

TEST(RemovalReviewSheetListTest, KeptCopiesFollowKeptItemsWhileOpen)
{
    SheetFixture f(RemovalReviewKind::duplicates, sampleItems(2), sampleItems(1));
    f.sheet->open();
    RemovalReviewListView *list = f.sheet->list();
    const auto *rows = qobject_cast<const RemovalReviewListModel *>(list->model());
    EXPECT_TRUE(rows->keptHeadingIndex().isValid());
    f.sheet->setKeptItems({});
    EXPECT_FALSE(rows->keptHeadingIndex().isValid());
    // The heading leaves together with the last kept copy, so just the two items remain.
    EXPECT_EQ(rows->rowCount(), 2);
    f.sheet->setKeptItems(sampleItems(2));
    // Lets the view handle the changed rows before their rectangles are read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(rows->keptHeadingIndex().isValid());
    EXPECT_EQ(rows->keptHeadingIndex().data().toString(), u"Keep in place \u00B7 2 copy/ies"_s);
    // The heading sits between the two lists, as tall as its title and the space around it.
    const QRect heading = list->visualRect(rows->keptHeadingIndex());
    // QRect::bottom() is the last pixel inside the rectangle: a row with top 50 and height 40 has
    // bottom 89, and the next one starts at 90.
    EXPECT_EQ(heading.top(), list->visualRect(rows->index(1)).bottom() + 1);
    EXPECT_GT(heading.height(), 16 + 8);
    // The rows are now two items (0 and 1), the heading (2) and two kept copies (3 and 4). The
    // heading offers no button, but a kept copy can be revealed like an item.
    EXPECT_TRUE(list->revealButtonRect(rows->keptHeadingIndex()).isEmpty());
    EXPECT_FALSE(list->revealButtonRect(rows->index(4)).isEmpty());
}

TEST(RemovalReviewSheetListTest, RowsAreAsTallAsTheirTextAndLongPathsWrap)
{
    // Plain ASCII and other scripts take different ways to their line breaks.
    const QString asciiPath = u"/home/user/Projects/"_s + QString(300, u'x') + u"/archive.tar.gz"_s;
    // A run of 300 equal letters has no space or slash to break at, so the text has to wrap inside
    // the run.
    const QString otherPath = u"/home/user/Документы/"_s + QString(300, QChar(0x0436)) + u"/a.txt"_s;
    // Here the long part is the file name, so the name is too wide for one line as well as the
    // path.
    const QString longName = QString(120, u'n') + u".bin"_s;
    SheetFixture f(RemovalReviewKind::largeFiles, {{u"/home/user/a.bin"_s, u"4 GB"_s},
                                                   {asciiPath, u"9 GB"_s},
                                                   {otherPath, u"2 GB"_s},
                                                   {u"/home/user/"_s + longName, u"1 GB"_s}});
    f.sheet->open();
    RemovalReviewListView *list = f.sheet->list();
    const auto rowRect = [&](int row) { return list->visualRect(list->model()->index(row, 0)); };
    int total = 0;
    for (int row = 0; row < 4; ++row) {
        if (row > 0) {
            // Row 0 has a short name and path and serves as the measure; the long rows must exceed
            // it by more than 10 pixels.
            EXPECT_GT(rowRect(row).height(), rowRect(0).height() + 10)
                << "row " << row << " takes more lines";
        }
        EXPECT_LE(rowRect(row).right(), list->viewport()->width()) << "nothing runs past the row";
        total += rowRect(row).height();
    }
    // The reported height is exactly the sum of the rows, with no gap or margin counted in.
    EXPECT_EQ(list->rowsHeight(), total);
}

TEST(RemovalReviewSheetListTest, ThousandsOfRowsStayOneListAndTheLastIsReachable)
{
    // Far more rows than fit on screen, to show that the cost in widgets does not grow with the
    // list.
    SheetFixture f(RemovalReviewKind::cleanup, sampleItems(5000));
    f.sheet->open();
    RemovalReviewListView *list = f.sheet->list();
    EXPECT_EQ(list->model()->rowCount(), 5000);
    // An average of more than 40 pixels a row, so above 200,000 in total; the height covers the
    // whole list and not only the visible part.
    EXPECT_GT(list->rowsHeight(), 5000 * 40);
    // Rows are painted, not widgets.
    EXPECT_LT(list->findChildren<QWidget *>().size(), 10);
    list->scrollToBottom();
    QCoreApplication::processEvents();
    const QRect last = list->visualRect(list->model()->index(4999, 0));
    // The whole rectangle must be in view, so a last row cut off at the bottom edge would fail.
    EXPECT_TRUE(list->viewport()->rect().contains(last));
}

TEST(RemovalReviewSheetListTest, WheelOverTheWarningsScrollsTheList)
{
    SheetFixture f(RemovalReviewKind::cleanup, sampleItems(40));
    f.sheet->open();
    QCoreApplication::processEvents();
    QScrollBar *bar = f.sheet->list()->verticalScrollBar();
    // With no scroll range the bar could not move and the final check would say nothing about the
    // wheel.
    ASSERT_GT(bar->maximum(), 0);
    // Qt propagates only wheel events that come from the window system.
    auto *notice = f.sheet->findChild<RemovalRiskNotice *>();
    const QPointF at(40, 20);
    // The angle delta of -120 is one standard wheel notch downwards, which should move the bar
    // away from 0.
    QWheelEvent wheel(at, notice->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // QCoreApplication::sendEvent() would clear this mark again, which is why the event goes out
    // through notify() below.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // As QTest does for the mouse: notify() directly keeps the event spontaneous.
    qApp->notify(notice, &wheel);
    EXPECT_GT(bar->value(), 0);
}

TEST(RemovalReviewSheetListTest, RevealShowsOneItemAndLeavesTheSheetOpen)
{
    const auto items = sampleItems(3);
    SheetFixture f(RemovalReviewKind::cleanup, items);
    // A reference to the fixture's own list, so it shows later reveals without being read again.
    const QStringList &revealed = f.revealed;
    f.sheet->open();
    RemovalReviewListView *list = f.sheet->list();
    const QRect row = list->visualRect(list->model()->index(1, 0));
    // The button sits at the row's right edge, level with the first line.
    const QPoint button(row.right() - 8, row.top() + 18);
    // Proves that the computed point hits the button, so the clicks below test the button and not
    // a near miss.
    EXPECT_TRUE(list->revealButtonRect(list->model()->index(1, 0)).contains(button));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button);
    ASSERT_EQ(revealed.size(), 1);
    // The callback receives the full path of the clicked row, here the second item.
    EXPECT_EQ(revealed.first(), items[1].url);
    EXPECT_TRUE(f.sheet->isVisible());
    EXPECT_EQ(f.confirmations, 0);

    // Pressing, then letting go elsewhere, reveals nothing.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, button);
    // The release lands in the same row but near its left edge, outside the button; the count
    // stays at the one earlier reveal.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(2, row.top() + 2));
    EXPECT_EQ(revealed.size(), 1);

    // With nothing that could show it, no row offers a Reveal, to the
    // mouse, the keys or a screen reader.
    f.sheet->setReveal({});
    QCoreApplication::processEvents();
    const QModelIndex second = list->model()->index(1, 0);
    EXPECT_TRUE(list->revealButtonRect(second).isEmpty());
    EXPECT_TRUE(list->rowActions(second).isEmpty());
    EXPECT_TRUE(list->revealPath(second).isEmpty());
    // The same point that revealed an item before, so the missing reveal comes from the cleared
    // callback and not from a wrong position.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button);
    list->setCurrentIndex(second);
    // Return acts on the current row, which is why the second row is made current first.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(revealed.size(), 1);
}

TEST(RemovalReviewSheetListTest, PathOpensAsSelectableReadOnlyText)
{
    const QList<RemovalReviewItem> items{{u"/home/user/<b>x</b>/report.pdf"_s, u"2 MB"_s}};
    SheetFixture f(RemovalReviewKind::largeFiles, items);
    f.sheet->open();
    RemovalReviewListView *list = f.sheet->list();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // Name line, then the path line below it.
    const QPoint onPath(row.left() + 20, row.top() + 10 + 16 + 4 + 6);
    // The point is 10 + 16 + 4 + 6 = 36 pixels below the top of the row; a change to the row's
    // spacing may have to be followed here.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onPath);
    // The click opens the editor as the row's index widget. If no editor opened, the cast gives
    // null and the next assertion stops the test.
    auto *editor = qobject_cast<QPlainTextEdit *>(list->indexWidget(list->model()->index(0, 0)));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_TRUE(editor->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(editor->toPlainText(), items[0].url);
    editor->selectAll();
    // selectedText() puts a paragraph separator where a line break was, so equality also shows
    // that the wrapped path is still one unbroken paragraph.
    EXPECT_EQ(editor->textCursor().selectedText(), items[0].url);
    // Its contents never reach the model.
    EXPECT_EQ(f.sheet->items(), items);
}
