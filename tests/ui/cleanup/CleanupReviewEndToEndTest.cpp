#include "ui/cleanup/CleanupReviewFixtures.h"
#include "ui/support/FocusArrivals.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/support/MessageBoxButtons.h"

#include "ui/cleanup/FindingInspectorView.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/setup/HistoryView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using cleanupreview::ReviewFixture;
using cleanupreview::settle;
using testsupport::daysAgo;

namespace {

QStringList names(const QList<CleanupFinding> &findings)
{
    QStringList result;
    for (const CleanupFinding &finding : findings) {
        result.append(finding.displayName);
    }
    return result;
}

// Starts the scan with Tab and Space on its button, and waits for its end.
void scanFromTheKeyboard(ReviewFixture &f)
{
    ASSERT_TRUE(keyboard::activate(*f.view));
    ASSERT_TRUE(keyboard::tabTo(f.view->startScanButton()));
    keyboard::press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model->activity() == AppActivity::idle; }, 20'000));
    settle();
}

// Moves the selection to the Trash with Tab and Space alone, through the
// review sheet, and waits for its receipt.
void removeFromTheKeyboard(ReviewFixture &f)
{
    ASSERT_TRUE(keyboard::tabTo(f.view->moveToTrashButton()));
    keyboard::press(Qt::Key_Space);
    RemovalReviewSheet *sheet = f.view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    keyboard::confirmReview(*sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model->receipts().isEmpty(); }, 20'000));
    settle();
}

} // namespace

TEST(CleanupReviewEndToEndTest, ScanSelectConfirmAndFindTheReceiptInHistory)
{
    ReviewFixture f;
    testsupport::makeTree(f.app.homePath(), {
        {u"Library/Developer/Xcode/DerivedData/App-abcdefghijklmnop/Build/a.o"_s, 5000},
        {u"Library/Logs/DiagnosticReports/old.crash"_s, 2000, daysAgo(20)},
        {u"Library/Logs/old.log"_s, 70'000, daysAgo(40)},
        {u"Downloads/setup.dmg"_s, 11 * 1024 * 1024, daysAgo(100)},
    });
    f.model->setFolderAccess(f.app.path(u"Downloads"_s), true);
    f.view->show();

    f.view->startScanButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model->activity() == AppActivity::idle; }, 20'000));
    settle();
    ASSERT_EQ(f.view->body(), CleanupReviewView::Body::review);
    EXPECT_EQ(names(f.model->findings()), (QStringList{u"App"_s, u"old.crash"_s, u"old.log"_s, u"setup.dmg"_s}));
    // The recommended three are selected; the installer stays for review.
    EXPECT_EQ(f.model->selectedCount(), 3);

    f.view->moveToTrashButton()->click();
    settle();
    RemovalReviewSheet *sheet = f.view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->items().size(), 3);
    sheet->findChild<QCheckBox *>(u"reviewedSelection"_s)->click();
    sheet->findChild<QCheckBox *>(u"understandsRisk"_s)->click();
    sheet->findChild<QPushButton *>(u"continueButton"_s)->click();
    auto *alert = sheet->findChild<QMessageBox *>(u"finalConfirmation"_s);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), u"Move 3 reviewed item(s) to Trash?"_s);
    // The kit's warning symbol, not the desktop's stock icon.
    EXPECT_EQ(alert->icon(), QMessageBox::NoIcon);
    EXPECT_FALSE(alert->iconPixmap().isNull());
    buttonWithRole(*alert, QMessageBox::DestructiveRole)->click();
    EXPECT_FALSE(f.model->showsCleanupConfirmation());

    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model->activity() == AppActivity::idle; }, 20'000));
    settle();
    EXPECT_EQ(f.view->reviewSheet(), nullptr);

    // The three are in the temporary Trash and gone from their places.
    const QStringList trashed = QDir(f.app.trashFilesPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    EXPECT_EQ(trashed.size(), 3) << trashed.join(u", "_s).toStdString();
    EXPECT_FALSE(QFile::exists(f.app.path(u"Library/Logs/old.log"_s)));
    EXPECT_TRUE(QFile::exists(f.app.path(u"Downloads/setup.dmg"_s)));

    // The list shows only what stayed, and the summary says what happened.
    EXPECT_EQ(names(f.model->findings()), QStringList{u"setup.dmg"_s});
    ASSERT_EQ(f.listModel()->rowCount(), 2);
    EXPECT_EQ(f.listModel()->index(0).data().toString(), u"Downloaded Installers"_s);
    EXPECT_EQ(f.listModel()->index(1).data().toString(), u"setup.dmg"_s);
    EXPECT_EQ(f.model->statusMessage(), u"Moved 3 items to Trash."_s);
    EXPECT_EQ(f.view->selectionSummary(), u"0 selected \u2022 Zero KB"_s);

    // The receipt is the first card in History.
    HistoryView history(*f.model);
    ASSERT_FALSE(history.cards().isEmpty());
    EXPECT_EQ(history.cards().first()->objectName(), u"cleanupReceiptCard"_s);
    QStringList texts;
    for (const QLabel *label : history.cards().first()->findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(u"3 moved \u2022 0 skipped"_s)) << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts.contains(u"old.log"_s));
}

TEST(CleanupReviewEndToEndTest, LeavingTheSheetAnyOtherWayMovesNothing)
{
    ReviewFixture f;
    testsupport::makeTree(f.app.homePath(), {{u"Library/Logs/old.log"_s, 70'000, daysAgo(40)}});
    f.view->startScanButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model->activity() == AppActivity::idle; }, 20'000));
    settle();
    ASSERT_EQ(f.model->selectedCount(), 1);

    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        f.view->moveToTrashButton()->click();
        settle();
        RemovalReviewSheet *sheet = f.view->reviewSheet();
        ASSERT_NE(sheet, nullptr);
        // Every presentation starts clear.
        EXPECT_FALSE(sheet->findChild<QCheckBox *>(u"reviewedSelection"_s)->isChecked());
        sheet->findChild<QCheckBox *>(u"reviewedSelection"_s)->click();
        sheet->findChild<QCheckBox *>(u"understandsRisk"_s)->click();
        if (way == 0) {
            sheet->findChild<QPushButton *>(u"cancelButton"_s)->click();
        } else if (way == 1) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else {
            sheet->findChild<QPushButton *>(u"continueButton"_s)->click();
            auto *alert = sheet->findChild<QMessageBox *>(u"finalConfirmation"_s);
            ASSERT_NE(alert, nullptr);
            buttonWithRole(*alert, QMessageBox::RejectRole)->click();
            sheet->reject();
        }
        settle();
        EXPECT_FALSE(f.model->showsCleanupConfirmation());
        EXPECT_EQ(f.view->reviewSheet(), nullptr);
        EXPECT_EQ(f.model->activity(), AppActivity::idle);
        EXPECT_TRUE(f.model->receipts().isEmpty());
        EXPECT_TRUE(QFile::exists(f.app.path(u"Library/Logs/old.log"_s)));
    }
}

TEST(CleanupReviewEndToEndTest, ChooseTwoFindingsAndConfirmWithTheKeyboardAlone)
{
    ReviewFixture f;
    testsupport::makeTree(f.app.homePath(), {
        {u"Library/Logs/first.log"_s, 70'000, daysAgo(40)},
        {u"Library/Logs/second.log"_s, 80'000, daysAgo(40)},
        {u"Library/Logs/third.log"_s, 90'000, daysAgo(40)},
    });
    ASSERT_NO_FATAL_FAILURE(scanFromTheKeyboard(f));
    ASSERT_EQ(f.listModel()->rowCount(), 4);
    ASSERT_EQ(f.model->selectedCount(), 3);

    // The section row comes first: Space unticks the whole category, then
    // the second and third rows are ticked one by one.
    ASSERT_TRUE(keyboard::tabTo(f.list()));
    EXPECT_EQ(f.list()->currentIndex().row(), 0);
    keyboard::press(Qt::Key_Space);
    EXPECT_EQ(f.model->selectedCount(), 0);
    keyboard::press(Qt::Key_Down);
    keyboard::press(Qt::Key_Space);
    keyboard::press(Qt::Key_Down);
    keyboard::press(Qt::Key_Space);
    settle();
    ASSERT_EQ(f.model->selectedCount(), 2);
    const QString kept = f.listModel()->index(3).data().toString();

    ASSERT_TRUE(keyboard::tabTo(f.view->moveToTrashButton()));
    keyboard::press(Qt::Key_Space);
    RemovalReviewSheet *sheet = f.view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->items().size(), 2);
    keyboard::confirmReview(*sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model->receipts().isEmpty(); }, 20'000));
    settle();

    EXPECT_EQ(f.view->reviewSheet(), nullptr);
    EXPECT_EQ(QDir(f.app.trashFilesPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 2);
    EXPECT_TRUE(QFile::exists(f.app.path(u"Library/Logs/"_s + kept)));
    EXPECT_EQ(names(f.model->findings()), QStringList{kept});
}

// However far down the list was scrolled, the summary of a removal made by
// keyboard alone takes the focus, in view, and is first heard with its
// final text.
TEST(CleanupReviewEndToEndTest, TheSummaryTakesTheFocusFromAScrolledListByKeyboardAlone)
{
    ReviewFixture f;
    for (int i = 0; i < 24; ++i) {
        testsupport::makeEntry(f.app.homePath(),
                               {u"Library/Logs/log-%1.log"_s.arg(i, 2, 10, QChar(u'0')), 70'000, daysAgo(40)});
    }
    FocusArrivals arrivals;
    ASSERT_NO_FATAL_FAILURE(scanFromTheKeyboard(f));
    ASSERT_EQ(f.listModel()->rowCount(), 25);

    // Nothing ticked but the last two, at the bottom of the list.
    ASSERT_TRUE(keyboard::tabTo(f.list()));
    keyboard::press(Qt::Key_Space);
    keyboard::press(Qt::Key_End);
    keyboard::press(Qt::Key_Space);
    keyboard::press(Qt::Key_Up);
    keyboard::press(Qt::Key_Space);
    settle();
    ASSERT_EQ(f.model->selectedCount(), 2);
    ASSERT_GT(f.list()->verticalScrollBar()->value(), 0);
    ASSERT_FALSE(f.list()->header()->isVisible());

    ASSERT_NO_FATAL_FAILURE(removeFromTheKeyboard(f));

    const QString summary = u"Moved 2 items to Trash."_s;
    ASSERT_EQ(f.model->statusMessage(), summary);
    auto *line = qobject_cast<QLabel *>(keyboard::focused());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), summary);
    EXPECT_TRUE(f.list()->header()->isAncestorOf(line));
    EXPECT_TRUE(line->isVisible());
    // The banner around it shows whole. The header lies beside the list,
    // over its rows: both are measured on screen.
    QWidget *rows = f.list()->viewport();
    const QWidget *banner = line->parentWidget();
    const QRect shownRows(rows->mapToGlobal(QPoint()), rows->size());
    EXPECT_TRUE(shownRows.contains(QRect(banner->mapToGlobal(QPoint()), banner->size())));
    EXPECT_EQ(arrivals.nameOnArrival(line), summary);
}

// After every removal made by keys, the finding the inspector shows is the
// one of the list's current row: whether that row stays, goes, or lies in
// the middle of the list.
TEST(CleanupReviewEndToEndTest, AfterARemovalTheInspectorShowsTheCurrentRow)
{
    struct Case {
        const char *name;
        // Keys on the list, its section row current: Space unticks all.
        QList<Qt::Key> keys;
    };
    const Case cases[] = {
        {"the last row kept", {Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_End}},
        {"the last rows removed", {Qt::Key_Space, Qt::Key_End, Qt::Key_Space, Qt::Key_Up, Qt::Key_Space}},
        {"a row in the middle removed", {Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReviewFixture f;
        for (int i = 0; i < 6; ++i) {
            testsupport::makeEntry(f.app.homePath(),
                                   {u"Library/Logs/log-%1.log"_s.arg(i), 70'000, daysAgo(40)});
        }
        ASSERT_NO_FATAL_FAILURE(scanFromTheKeyboard(f));
        ASSERT_TRUE(keyboard::tabTo(f.list()));
        ASSERT_EQ(f.list()->currentIndex().row(), 0);
        for (const Qt::Key key : c.keys) {
            keyboard::press(key);
        }
        settle();
        const qsizetype removed = f.model->selectedCount();

        ASSERT_NO_FATAL_FAILURE(removeFromTheKeyboard(f));
        ASSERT_EQ(f.model->findings().size(), 6 - removed);

        const QModelIndex current = f.list()->currentIndex();
        ASSERT_TRUE(current.isValid());
        ASSERT_TRUE(f.model->inspectedFindingID().has_value());
        EXPECT_EQ(current.data(FindingListModel::IDRole).toUuid(), *f.model->inspectedFindingID());
        EXPECT_EQ(f.view->inspector()->shownName(), current.data().toString());
    }
}
