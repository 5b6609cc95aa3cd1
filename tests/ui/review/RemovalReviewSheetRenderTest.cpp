/*
 * Draws the review sheet in both themes and saves the pictures, checking a few pixels and sizes on
 * the way. For each variant it opens a sheet, grabs the top and the scrolled end, and, if there
 * are items, goes on to the opened path and the final alert. A second test compares the list
 * before and after it gets focus, to see that the ring stays clear of the texts. Calls to settle()
 * come between a change and the grab that should show it.
 */
#include "ui/review/RemovalReviewSheetFixtures.h"

#include "support/TestSupport.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/RowHighlight.h"
#include "ui/review/RemovalReviewListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using removalreview::SheetFixture;

namespace {

// An unset and an empty variable are treated alike: both lead to a folder under the test process's
// home.
QString reviewRenderFolder()
{
    // ORVELO_RENDER_DIR keeps the pictures after the run, for a look by eye.
    const QString chosen = qEnvironmentVariable("ORVELO_RENDER_DIR");
    return chosen.isEmpty() ? testsupport::processHome() + u"/removal-review-render"_s : chosen;
}

// Includes a name with spaces and brackets, and a path long enough to need wrapping in second
// place, the row that is opened below.
QList<RemovalReviewItem> duplicateCopies()
{
    return {
        {u"/home/user/Pictures/Holiday 2023/IMG_2044 (copy).jpg"_s,
         u"4.2 MB · modified 12 Mar 2024"_s},
        {u"/home/user/Downloads/very-long-folder-name-for-an-archive-of-project-material/"
         u"nested/deeper/still-deeper/IMG_2044.jpg"_s,
         u"4.2 MB · modified 12 Mar 2024"_s},
        {u"/home/user/Desktop/IMG_2044.jpg"_s, u"4.2 MB · modified 12 Mar 2024"_s},
    };
}

QList<RemovalReviewItem> keptCopy()
{
    return {{u"/home/user/Pictures/Holiday 2023/IMG_2044.jpg"_s,
             u"4.2 MB · modified 12 Mar 2024"_s}};
}

QList<RemovalReviewItem> uninstallItems()
{
    return {
        {u"/home/user/Applications/Sketchbook.app"_s, u"Application · 312 MB"_s},
        {u"/home/user/.local/share/Sketchbook"_s, u"Application Support · 1.1 GB"_s},
        {u"/home/user/.cache/com.example.sketchbook"_s, u"Caches · 88 MB"_s},
    };
}

using testsupport::settle;

// Returns the path written, or an empty string if saving failed, so callers test for empty.
QString save(const QImage &image, const QString &name)
{
    const QString file = reviewRenderFolder() + u'/' + name + u".png"_s;
    return image.save(file) ? file : QString();
}

} // namespace

TEST(RemovalReviewSheetRenderTest, RendersInLightAndDarkWithAndWithoutKeptItems)
{
    // QImage::save() does not create folders, so the folder must exist before the first picture;
    // mkpath() also succeeds if it already does.
    ASSERT_TRUE(QDir().mkpath(reviewRenderFolder()));
    struct Variant {
        const char *name;
        RemovalReviewKind kind;
        QList<RemovalReviewItem> items;
        QList<RemovalReviewItem> kept;
    };
    // The three cover a list with kept copies, one without, and no items at all.
    const Variant variants[] = {
        {"duplicates", RemovalReviewKind::duplicates, duplicateCopies(), keptCopy()},
        {"uninstall", RemovalReviewKind::uninstall, uninstallItems(), {}},
        {"cleanup-empty", RemovalReviewKind::cleanup, {}, {}},
    };
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        // Applied before the fixture is made, so the sheet is built under the theme it is checked
        // against.
        applyTheme(*qApp, theme);
        for (const Variant &variant : variants) {
            SheetFixture f(variant.kind, variant.items, variant.kept);
            f.sheet->open();
            settle();
            // Gives the variant's name, a dash and the theme's value; the later pictures add -end,
            // -path and -alert, so none overwrites another.
            const QString base = QString::fromLatin1(variant.name) + u'-' + rawValue(theme);
            const QImage top = f.sheet->grab().toImage();
            // A grabbed image is measured in device pixels, so this size holds at a device pixel
            // ratio of 1.
            EXPECT_EQ(top.size(), QSize(700, 640));
            // A point close to the corner, where the bare window background of the theme should
            // show.
            EXPECT_EQ(top.pixelColor(2, 2).rgb(),
                      kitColor(KitColor::windowBackground, theme).rgb());
            EXPECT_FALSE(save(top, base).isEmpty()) << base.toStdString();

            RemovalReviewListView *list = f.sheet->list();
            list->scrollToBottom();
            f.acknowledgeBoth();
            settle();
            EXPECT_FALSE(save(f.sheet->grab().toImage(), base + u"-end"_s).isEmpty());

            if (variant.items.isEmpty()) {
                // Both boxes are ticked by now, so it is the empty list alone that keeps Continue
                // disabled. The steps below need a second row and an alert, and are skipped.
                EXPECT_FALSE(f.continueButton()->isEnabled());
                continue;
            }

            // The path of the second row opened for selecting, all selected.
            list->scrollToTop();
            const QModelIndex second = list->model()->index(1, 0);
            list->edit(second);
            auto *editor = qobject_cast<QPlainTextEdit *>(list->indexWidget(second));
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            settle();
            // Brings the selected path into view for the picture.
            list->scrollTo(second);
            settle();
            EXPECT_FALSE(save(f.sheet->grab().toImage(), base + u"-path"_s).isEmpty());

            // Enabled since acknowledgeBoth() above; opening the path editor must not have cleared
            // the ticks.
            f.continueButton()->click();
            settle();
            ASSERT_NE(f.alert(), nullptr);
            EXPECT_FALSE(save(f.alert()->grab().toImage(), base + u"-alert"_s).isEmpty());
        }
    }
    // The theme belongs to the whole application, so it is put back for tests that run later.
    applyTheme(*qApp, AppTheme::light);
}

// The focus ring lies just inside the row, beside its texts, never on the
// first character of a line.
TEST(RemovalReviewSheetRenderTest, TheFocusRingLeavesTheTextsClear)
{
    SheetFixture f(RemovalReviewKind::duplicates, duplicateCopies(), keptCopy());
    f.sheet->open();
    f.sheet->activateWindow();
    // A widget gets keyboard focus only in an active window, so without this the ring might not be
    // drawn.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.sheet.get()));
    RemovalReviewListView *list = f.sheet->list();
    list->scrollToTop();
    settle();
    const QModelIndex first = list->model()->index(0, 0);
    // Leaves the row's last pixel line out of the comparison.
    const QRect row = list->visualRect(first).adjusted(0, 0, 0, -1);
    // One fixed format without transparency, so that pixel values of the two grabs can be compared
    // directly.
    const auto shown = [&] { return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage plain = shown();

    // Where the ring goes, the row shows nothing but its background.
    const int ringEnd = row.left() + rowhighlight::focusInset + rowhighlight::focusWidth;
    const QRgb background = plain.pixel(row.left(), row.center().y());
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= ringEnd; ++x) {
            ASSERT_EQ(plain.pixel(x, y), background) << x << ',' << y;
        }
    }

    list->setFocus(Qt::TabFocusReason);
    settle();
    // No row was made current before, so the list itself must choose the first one when focus
    // arrives.
    ASSERT_EQ(list->currentIndex(), first);
    const QImage focused = shown();
    // The ring's first column at mid-height was background in the plain picture, so a different
    // colour there is the ring.
    EXPECT_NE(focused.pixel(row.left() + rowhighlight::focusInset, row.center().y()), background);
}
