/*
 * Takes a cleanup from scan to confirmed removal in an active window, then checks where the
 * keyboard focus lies and which name accessibility reports for it. Each stage needs the one
 * before: the scan must be idle before the selection is counted, and the removal must be idle
 * before its summary can be read.
 */
#include "ui/cleanup/CleanupReviewFixtures.h"
#include "ui/support/MessageBoxButtons.h"
#include "ui/review/RemovalReviewSheetFixtures.h"

#include "ui/review/RemovalReviewSheet.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using cleanupreview::ReviewFixture;
using cleanupreview::settle;
using testsupport::daysAgo;

// After a confirmed removal the focus goes to the line that says what
// happened, which a reader hears by its text, not back to the sidebar.
TEST(RemovalResultFocusTest, TheSummaryLineTakesTheFocusWhenTheRemovalEnds)
{
    ReviewFixture f;
    testsupport::makeTree(f.app.homePath(), {
        {u"Library/Logs/DiagnosticReports/old.crash"_s, 2000, daysAgo(20)},
        {u"Library/Logs/old.log"_s, 70'000, daysAgo(40)},
    });
    f.view->show();
    f.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    f.view->startScanButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model->activity() == AppActivity::idle; }, 20'000));
    settle();
    // Nothing here ticks the files, so the scan itself must have selected both; the summary's 2
    // comes from this.
    ASSERT_EQ(f.model->selectedCount(), 2);
    // Places the focus elsewhere first, so finding it on the summary later proves that it moved.
    f.view->filterField()->setFocus();

    f.view->moveToTrashButton()->click();
    settle();
    RemovalReviewSheet *sheet = f.view->reviewSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(removalreview::confirmThroughTheSheet(*sheet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model->activity() == AppActivity::idle; }, 20'000));
    settle();

    const QString summary = u"Moved 2 items to Trash."_s;
    ASSERT_EQ(f.model->statusMessage(), summary);
    // The cast gives null both when nothing has focus and when the focused widget is not a label.
    auto *line = qobject_cast<QLabel *>(f.view->focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), summary);
    EXPECT_TRUE(line->isVisible());
    // A QLabel accepts no focus by default, so the policy must be set for Tab to reach it.
    EXPECT_TRUE(line->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), summary);

    // A later message of another kind does not take the focus again.
    QWidget *other = f.view->scanAgainButton();
    other->setFocus();
    ASSERT_EQ(f.view->focusWidget(), other);
    f.model->setStatusMessage(u"Path copied."_s);
    settle();
    EXPECT_EQ(f.view->focusWidget(), other);
}
