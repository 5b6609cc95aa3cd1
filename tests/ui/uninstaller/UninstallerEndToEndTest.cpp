/*
 * Takes the uninstaller screen from choosing an application to the receipt, with real files and
 * links on disk. The fixture writes the bundles and leftovers, then opens the screen. The tests
 * inspect Atlas, tick leftovers, go through the review sheet and its final alert, and compare the
 * disk, the list, the status message and the receipts. Atlas has to be inspected before its
 * leftover rows can be used, and the tests about links swap the files between that analysis and
 * the confirmation. The last test goes the whole way by keys.
 */
#include "ui/support/FocusArrivals.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/support/MessageBoxButtons.h"
#include "ui/uninstaller/UninstallerScreenFixture.h"

#include "ui/uninstaller/LeftoverRow.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/setup/HistoryView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using uninstallerscreen::ScreenFixture;
using uninstallerscreen::settle;

namespace {

// Two listed applications, the first with leftovers in Application Support
// and Caches.
struct EndToEndFixture : ScreenFixture {
    // `others` more applications are listed before Atlas ("App 01", ...).
    explicit EndToEndFixture(int others = 0)
    {
        // The bundles and leftovers are written before open(), so the list and the later analysis
        // find them in place.
        uninstallertest::makeBundle(atlasBundle(), uninstallertest::infoFor(u"com.example.atlas"_s, u"Atlas"_s));
        uninstallertest::makeBundle(applications() + u"/Harbor.app"_s,
                                    uninstallertest::infoFor(u"com.example.harbor"_s, u"Harbor"_s));
        for (int other = 1; other <= others; ++other) {
            // Two digits with a leading zero: 1 gives "App 01" and 16 gives "App 16". The
            // identifier takes the plain number, so the first is com.example.app1.
            const QString name = u"App %1"_s.arg(other, 2, 10, QChar(u'0'));
            uninstallertest::makeBundle(applications() + u'/' + name + u".app"_s,
                                        uninstallertest::infoFor(u"com.example.app"_s + QString::number(other), name));
        }
        uninstallertest::writeFile(supportFolder() + u"/data.db"_s, QByteArray(3000, 'd'));
        uninstallertest::writeFile(cacheFolder() + u"/cache.bin"_s, QByteArray(2000, 'c'));
        open();
        EXPECT_TRUE(waitUntilIdle());
        settle();
    }

    QString atlasBundle() const { return applications() + u"/Atlas.app"_s; }
    QString supportFolder() const { return library() + u"/Application Support/com.example.atlas"_s; }
    QString cacheFolder() const { return library() + u"/Caches/com.example.atlas"_s; }

    // Inspects Atlas and waits for its analysis.
    void inspectAtlas()
    {
        // Row 0 is Atlas just when no other applications were added, so this helper insists on two
        // rows. The test with 16 more finds its row itself.
        ASSERT_EQ(rows().rowCount(), 2);
        ASSERT_EQ(rows().index(0).data().toString(), u"Atlas"_s);
        clickRow(0);
        ASSERT_TRUE(waitUntilIdle());
        settle();
    }

    LeftoverRow *row(const QString &path) const
    {
        // Rows are matched by full path, because the two leftover folders share the name
        // com.example.atlas. Null means the inspector shows no leftover at that path.
        for (LeftoverRow *shown : inspector().leftoverRows()) {
            if (shown->leftover().url == path) {
                return shown;
            }
        }
        return nullptr;
    }

    // Presses "Move to Trash…", acknowledges both and confirms the alert.
    QList<RemovalReviewItem> confirmUninstall()
    {
        inspector().moveToTrashButton()->click();
        settle();
        RemovalReviewSheet *sheet = view->reviewSheet();
        if (sheet == nullptr) {
            // ADD_FAILURE with a return, as gtest's ASSERT macros can't be used in a function that
            // returns a value.
            ADD_FAILURE() << "no review sheet";
            return {};
        }
        EXPECT_EQ(sheet->kind(), RemovalReviewKind::uninstall);
        // The items are copied while the sheet is still open; after the confirmation the view has
        // no sheet left to ask.
        const QList<RemovalReviewItem> items = sheet->items();
        sheet->findChild<QCheckBox *>(u"reviewedSelection"_s)->click();
        sheet->findChild<QCheckBox *>(u"understandsRisk"_s)->click();
        sheet->findChild<QPushButton *>(u"continueButton"_s)->click();
        auto *alert = sheet->findChild<QMessageBox *>(u"finalConfirmation"_s);
        if (alert == nullptr) {
            ADD_FAILURE() << "no final confirmation";
            return items;
        }
        buttonWithRole(*alert, QMessageBox::DestructiveRole)->click();
        EXPECT_TRUE(waitUntilIdle());
        settle();
        EXPECT_EQ(view->reviewSheet(), nullptr);
        return items;
    }

    QStringList trashed() const
    {
        // QDir::System also lists links whose target is gone, so a dangling link moved to the
        // Trash would not go unnoticed.
        return QDir(app.trashFilesPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    }

    QStringList listedNames() const
    {
        QStringList names;
        for (int i = 0; i < rows().rowCount(); ++i) {
            names.append(rows().index(i).data().toString());
        }
        return names;
    }
};

// Keeps the order of the review, so a comparison also checks that the bundle comes before its
// leftovers.
QStringList paths(const QList<RemovalReviewItem> &items)
{
    QStringList result;
    for (const RemovalReviewItem &item : items) {
        result.append(item.url);
    }
    return result;
}

} // namespace

TEST(UninstallerEndToEndTest, UninstallTheAppWithOneChosenLeftoverAndFindTheReceipt)
{
    EndToEndFixture f;
    f.inspectAtlas();
    ASSERT_EQ(f.inspector().leftoverRows().size(), 2);
    ASSERT_NE(f.row(f.supportFolder()), nullptr);
    f.row(f.supportFolder())->checkbox()->click();
    settle();
    // Two leftovers are listed and one is ticked: the line counts the ticked one, beside the
    // application itself.
    EXPECT_EQ(f.inspector().summaryLabel()->text(), u"App + 1 support item(s)"_s);

    const QList<RemovalReviewItem> reviewed = f.confirmUninstall();
    EXPECT_EQ(paths(reviewed), (QStringList{f.atlasBundle(), f.supportFolder()}));

    // The bundle and the chosen leftover are in the temporary Trash; the other stays.
    QStringList trashed = f.trashed();
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{u"Atlas.app"_s, u"com.example.atlas"_s}));
    // The support and cache folders have the same last name, so the Trash listing can't tell which
    // of them moved. These checks of the original places do.
    EXPECT_FALSE(QFileInfo::exists(f.atlasBundle()));
    EXPECT_FALSE(QFileInfo::exists(f.supportFolder()));
    EXPECT_TRUE(QFileInfo::exists(f.cacheFolder() + u"/cache.bin"_s));

    // The application left the list, and the pane went back to its placeholder.
    EXPECT_EQ(f.listedNames(), QStringList{u"Harbor"_s});
    EXPECT_TRUE(f.inspector().showsPlaceholder());
    EXPECT_EQ(f.model->statusMessage(), u"Moved 2 item(s) to Trash; 0 could not be moved."_s);
    // The summary shows under the placeholder, and the focus is on it.
    QLabel *result = f.inspector().placeholderStatusLabel();
    EXPECT_TRUE(result->isVisible());
    EXPECT_EQ(result->text(), u"Moved 2 item(s) to Trash; 0 could not be moved."_s);
    // The window's own focus widget is asked for, which doesn't need the window to be the active
    // one as QApplication::focusWidget() does.
    EXPECT_EQ(result->window()->focusWidget(), result);

    // Inspecting another application shows the summary at the top of its bar.
    f.clickRow(0);
    ASSERT_TRUE(f.waitUntilIdle());
    settle();
    EXPECT_FALSE(f.inspector().statusLabel()->isHidden());
    EXPECT_EQ(f.inspector().statusLabel()->text(), u"Moved 2 item(s) to Trash; 0 could not be moved."_s);

    // The receipt is in History's app-removals card.
    ASSERT_EQ(f.model->uninstallReceipts().size(), 1);
    HistoryView history(*f.model);
    ASSERT_FALSE(history.cards().isEmpty());
    EXPECT_EQ(history.cards().first()->objectName(), u"appRemovalsCard"_s);
    QStringList texts;
    // findChildren searches the whole card, so the test doesn't depend on how the labels are
    // nested in it.
    for (const QLabel *label : history.cards().first()->findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(u"Atlas"_s)) << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts.contains(u"com.example.atlas"_s)) << texts.join(u" | "_s).toStdString();
}

TEST(UninstallerEndToEndTest, TheReviewListsTheBundleAloneWhenNoLeftoverIsChosen)
{
    EndToEndFixture f;
    f.inspectAtlas();
    f.inspector().moveToTrashButton()->click();
    settle();
    ASSERT_NE(f.view->reviewSheet(), nullptr);
    EXPECT_EQ(paths(f.view->reviewSheet()->items()), QStringList{f.atlasBundle()});

    // Closing the sheet any other way moves nothing.
    f.view->reviewSheet()->reject();
    settle();
    EXPECT_FALSE(f.model->showsUninstallConfirmation());
    EXPECT_EQ(f.view->reviewSheet(), nullptr);
    EXPECT_TRUE(f.trashed().isEmpty());
    EXPECT_TRUE(f.model->uninstallReceipts().isEmpty());
}

TEST(UninstallerEndToEndTest, ABundleReplacedByALinkStaysListedWithTheFailureInTheSummary)
{
    EndToEndFixture f;
    f.inspectAtlas();
    f.row(f.supportFolder())->checkbox()->click();
    settle();

    // After the analysis the bundle becomes a link to a bundle elsewhere.
    const QString moved = f.app.path(u"elsewhere/Atlas.app"_s);
    // rename() doesn't create missing folders, so the parent comes first. The link comes last,
    // since it takes the path that the rename has just freed.
    ASSERT_TRUE(QDir().mkpath(f.app.path(u"elsewhere"_s)));
    ASSERT_TRUE(QDir().rename(f.atlasBundle(), moved));
    ASSERT_TRUE(QFile::link(moved, f.atlasBundle()));

    f.confirmUninstall();
    EXPECT_TRUE(f.trashed().isEmpty());
    EXPECT_TRUE(QFileInfo(f.atlasBundle()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(moved + u"/Contents/Info.plist"_s));
    EXPECT_TRUE(QFileInfo::exists(f.supportFolder() + u"/data.db"_s));
    EXPECT_EQ(f.listedNames(), (QStringList{u"Atlas"_s, u"Harbor"_s}));
    // The ticked support folder was not tampered with, yet it stays too when the bundle can't be
    // moved: bundle and folder make the 2 failures.
    EXPECT_EQ(f.model->statusMessage(), u"Moved 0 item(s) to Trash; 2 could not be moved."_s);
    ASSERT_EQ(f.model->uninstallReceipts().size(), 1);
    // An attempt that moves nothing still leaves a receipt, with the bundle's failure as its first
    // outcome.
    EXPECT_FALSE(f.model->uninstallReceipts().first().outcomes.first().succeeded);
}

TEST(UninstallerEndToEndTest, ALeftoverReplacedByALinkStaysWhileTheBundleMoves)
{
    EndToEndFixture f;
    f.inspectAtlas();
    f.row(f.cacheFolder())->checkbox()->click();
    settle();

    const QString outside = f.app.path(u"elsewhere/precious"_s);
    uninstallertest::writeFile(outside + u"/keep.txt"_s, "keep");
    // The real folder has to go first, because QFile::link() doesn't replace something that
    // already exists at the link's path.
    ASSERT_TRUE(QDir(f.cacheFolder()).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, f.cacheFolder()));

    f.confirmUninstall();
    EXPECT_EQ(f.trashed(), QStringList{u"Atlas.app"_s});
    EXPECT_TRUE(QFileInfo(f.cacheFolder()).isSymLink());
    // The file behind the link must survive: neither the link nor what it points to may be
    // touched.
    EXPECT_TRUE(QFileInfo::exists(outside + u"/keep.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(f.supportFolder() + u"/data.db"_s));
    EXPECT_EQ(f.listedNames(), QStringList{u"Harbor"_s});
    // One failed leftover doesn't hold back the bundle, unlike a failed bundle, which keeps its
    // leftovers in place. Of the two reviewed items the bundle moves and the cache link fails,
    // hence 1 and 1.
    EXPECT_EQ(f.model->statusMessage(), u"Moved 1 item(s) to Trash; 1 could not be moved."_s);
}

TEST(UninstallerEndToEndTest, ChooseAnAppAndUninstallItWithTheKeyboardAlone)
{
    // Enough applications that the list scrolls down to Atlas.
    EndToEndFixture f(16);
    // The 16 added applications take rows 0 to 15, Atlas row 16 and Harbor row 17, which makes 18.
    ASSERT_EQ(f.rows().rowCount(), 18);
    ASSERT_EQ(f.rows().index(16).data().toString(), u"Atlas"_s);
    // Starts recording before the window is active, so that no arrival of the focus is missed.
    FocusArrivals arrivals;
    ASSERT_TRUE(keyboard::activate(*f.view));
    ASSERT_TRUE(keyboard::tabTo(&f.list()));
    EXPECT_EQ(f.list().currentIndex().row(), 0);
    // End goes to the last row, 17, and Up steps back to Atlas at 16. The scroll bar above 0 then
    // shows that the list followed the keyboard.
    keyboard::press(Qt::Key_End);
    keyboard::press(Qt::Key_Up);
    ASSERT_EQ(f.list().currentIndex().row(), 16);
    ASSERT_GT(f.list().verticalScrollBar()->value(), 0);
    keyboard::press(Qt::Key_Space);
    ASSERT_TRUE(f.waitUntilIdle());
    settle();
    ASSERT_TRUE(f.model->selectedApplication().has_value());
    EXPECT_EQ(f.model->selectedApplication()->displayName, u"Atlas"_s);
    ASSERT_NE(f.row(f.supportFolder()), nullptr);
    ASSERT_TRUE(keyboard::tabTo(f.row(f.supportFolder())->checkbox()));
    keyboard::press(Qt::Key_Space);
    EXPECT_EQ(f.inspector().summaryLabel()->text(), u"App + 1 support item(s)"_s);
    // The line above the buttons still shows an earlier removal's summary.
    f.model->setStatusMessage(u"Moved 3 items to Trash."_s);
    settle();

    ASSERT_TRUE(keyboard::tabTo(f.inspector().moveToTrashButton()));
    keyboard::press(Qt::Key_Space);
    RemovalReviewSheet *sheet = f.view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind(), RemovalReviewKind::uninstall);
    EXPECT_EQ(paths(sheet->items()), (QStringList{f.atlasBundle(), f.supportFolder()}));
    keyboard::confirmReview(*sheet);
    // confirmReview() doesn't wait for the removal to finish. The receipt shows that it ran, and
    // the wait for idle then covers whatever is still under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model->uninstallReceipts().isEmpty(); }, 20'000));
    ASSERT_TRUE(f.waitUntilIdle());
    settle();

    QStringList trashed = f.trashed();
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{u"Atlas.app"_s, u"com.example.atlas"_s}));
    EXPECT_TRUE(QFileInfo::exists(f.cacheFolder() + u"/cache.bin"_s));
    EXPECT_FALSE(f.listedNames().contains(u"Atlas"_s));
    // This uninstall's summary has the focus, and was first heard with its
    // own text, never the earlier one.
    const QString summary = u"Moved 2 item(s) to Trash; 0 could not be moved."_s;
    QLabel *line = f.inspector().placeholderStatusLabel();
    EXPECT_EQ(keyboard::focused(), line);
    EXPECT_EQ(line->text(), summary);
    // The text the line has now is not enough: nameOnArrival() returns what it was called when it
    // last took the focus, which is what a reader would have announced.
    EXPECT_EQ(arrivals.nameOnArrival(line), summary);
}
