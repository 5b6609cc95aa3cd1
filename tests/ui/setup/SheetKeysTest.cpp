/*
 * Drives the review, diagnostics and setup sheets from the keyboard and checks what Escape,
 * Return, Enter and Space do to each. A test opens a sheet, waits until it is active, tabs to a
 * control, types a key, then checks visibility, the dialog result and the fixture's counters.
 * Alerts are windows of their own, so each must become active before it gets a key, and the sheet
 * must be activated again afterwards. The last test types nothing and reads the windows through
 * their accessibility interfaces.
 */
#include "ui/support/KeyboardDriver.h"
#include "ui/support/MessageBoxButtons.h"
#include "ui/setup/OnboardingFixture.h"
#include "ui/review/RemovalReviewSheetFixtures.h"
#include "support/AppFixture.h"
#include "ui/kit/KitAlert.h"
#include "ui/setup/DiagnosticsView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using keyboard::tabIn;
using keyboard::typeIn;
using removalreview::SheetFixture;

namespace {

// Shows `window` and waits until it has the keyboard.
void presentAndFocus(QDialog &window)
{
    window.open();
    window.activateWindow();
    // Activation is asynchronous, so a key typed too early could miss the window. ASSERT_TRUE
    // returns from this helper only, which is also why the helper has to return void.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

QMessageBox *visibleAlert(const SheetFixture &f) { return f.alert(); }

} // namespace

TEST(SheetKeysTest, EscapeClosesTheReviewSheetWithoutConfirming)
{
    SheetFixture f;
    presentAndFocus(*f.sheet);
    typeIn(*f.sheet, Qt::Key_Escape);
    EXPECT_FALSE(f.sheet->isVisible());
    // Rejected is also the result of a dialog nobody has answered yet, so this line proves nothing
    // alone: the visibility check above shows that the sheet closed.
    EXPECT_EQ(f.sheet->result(), QDialog::Rejected);
    EXPECT_EQ(f.confirmations, 0);
}

// Return presses the button with the focus, and nothing else: not from a
// checkbox, where it would cancel a half-done review.
TEST(SheetKeysTest, ReturnPressesTheFocusedButtonOfTheReviewSheetOnly)
{
    SheetFixture f;
    presentAndFocus(*f.sheet);
    ASSERT_TRUE(tabIn(*f.sheet, f.reviewed()));
    typeIn(*f.sheet, Qt::Key_Space);
    typeIn(*f.sheet, Qt::Key_Return);
    EXPECT_TRUE(f.sheet->isVisible());
    EXPECT_TRUE(f.reviewed()->isChecked());
    ASSERT_TRUE(tabIn(*f.sheet, f.understands()));
    typeIn(*f.sheet, Qt::Key_Space);

    ASSERT_TRUE(tabIn(*f.sheet, f.continueButton()));
    typeIn(*f.sheet, Qt::Key_Return);
    QMessageBox *alert = visibleAlert(f);
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert));
    // The alert opens on its Cancel, which Return presses.
    EXPECT_EQ(alert->focusWidget(), buttonWithRole(*alert, QMessageBox::RejectRole));
    typeIn(*alert, Qt::Key_Return);
    // The fixture is asked again instead of testing `alert`, because a closed alert must no longer
    // be reached through the old pointer.
    EXPECT_EQ(visibleAlert(f), nullptr);
    EXPECT_EQ(f.confirmations, 0);
    EXPECT_TRUE(f.sheet->isVisible());

    // Tab to the destructive button and Return confirms.
    f.sheet->activateWindow();
    // The alert was the active window, so the sheet has to be active again before Tab can move the
    // focus inside it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.sheet.get()));
    ASSERT_TRUE(tabIn(*f.sheet, f.continueButton()));
    // Key_Enter is the keypad's key, where the first round used Key_Return, so both are shown to
    // press the focused button.
    typeIn(*f.sheet, Qt::Key_Enter);
    alert = visibleAlert(f);
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert));
    ASSERT_TRUE(tabIn(*alert, buttonWithRole(*alert, QMessageBox::DestructiveRole)));
    typeIn(*alert, Qt::Key_Return);
    // The cancelled first round left the count at 0, so 1 means that only the destructive button
    // confirmed, and did so once.
    EXPECT_EQ(f.confirmations, 1);
    EXPECT_FALSE(f.sheet->isVisible());
    EXPECT_EQ(f.sheet->result(), QDialog::Accepted);
}

TEST(SheetKeysTest, ReturnOnTheFocusedCancelOrCloseButtonClosesTheReviewSheet)
{
    // Each name gets a fixture of its own, since pressing either button closes the sheet.
    for (const char *name : {"cancelButton", "closeButton"}) {
        SCOPED_TRACE(name);
        SheetFixture f;
        presentAndFocus(*f.sheet);
        // Looked up as QAbstractButton, so the test does not depend on which button class either
        // one uses.
        auto *button = f.sheet->findChild<QAbstractButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(tabIn(*f.sheet, button));
        typeIn(*f.sheet, Qt::Key_Return);
        EXPECT_FALSE(f.sheet->isVisible());
        EXPECT_EQ(f.sheet->result(), QDialog::Rejected);
        EXPECT_EQ(f.confirmations, 0);
    }
}

TEST(SheetKeysTest, EscapeClosesTheDiagnosticsSheetAndEveryAlert)
{
    testsupport::AppFixture app;
    const std::unique_ptr<AppViewModel> model = app.makeViewModel();
    DiagnosticsView diagnostics(*model);
    presentAndFocus(diagnostics);
    auto *clear = diagnostics.findChild<QPushButton *>(u"clearLog"_s);
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(tabIn(diagnostics, clear));
    // Return on the focused button opens its alert; Escape closes the alert.
    typeIn(diagnostics, Qt::Key_Return);
    QMessageBox *alert = diagnostics.clearConfirmation();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert));
    typeIn(*alert, Qt::Key_Escape);
    // Polls for up to two seconds, so the alert may go away in a later turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return diagnostics.clearConfirmation() == nullptr; }, 2000));
    // The first Escape belongs to the alert alone. The sheet under it closes only on the second
    // one, typed once the sheet is active again.
    EXPECT_TRUE(diagnostics.isVisible());

    diagnostics.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&diagnostics));
    typeIn(diagnostics, Qt::Key_Escape);
    EXPECT_FALSE(diagnostics.isVisible());
}

// A separate suite, because GoogleTest does not let TEST and TEST_F share one suite name. The
// fixture supplies makeView() and finishCalls.
class SetupSheetKeysTest : public onboarding::OnboardingTest {};

TEST_F(SetupSheetKeysTest, EscapeLeavesTheSetupSheetOpen)
{
    OnboardingView &sheet = makeView();
    presentAndFocus(sheet);
    typeIn(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    // Escape must not count as finishing the setup either, which a visible sheet alone would not
    // show.
    EXPECT_EQ(finishCalls, 0);
}

// Sheets and alerts tell a screen reader they hold the window.
TEST_F(SetupSheetKeysTest, SheetsAndAlertsAreAnnouncedAsModal)
{
    SheetFixture review;
    testsupport::AppFixture app;
    const std::unique_ptr<AppViewModel> model = app.makeViewModel();
    DiagnosticsView diagnostics(*model);
    OnboardingView &setup = makeView();
    QWidget owner;
    QMessageBox *alert = makeAlert(&owner, {u"Clear cleanup history?"_s, u"It does not empty the Trash."_s});
    addCancelAndDestructive(alert, u"Clear History"_s);

    struct Case {
        QDialog *window;
        QAccessible::Role role;
        QString name;
    };
    const Case cases[] = {
        {review.sheet.get(), QAccessible::Dialog, review.sheet->windowTitle()},
        {&diagnostics, QAccessible::Dialog, diagnostics.windowTitle()},
        {&setup, QAccessible::Dialog, u"Orvelo setup"_s},
        {alert, QAccessible::AlertMessage, u"Clear cleanup history?"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(c.window);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), c.role);
        EXPECT_TRUE(window->state().modal);
        // Two of the expected names are read from the window's own title. If that title were
        // empty, an empty accessible name would match it, and this check catches that.
        EXPECT_FALSE(c.name.isEmpty());
        EXPECT_EQ(window->text(QAccessible::Name), c.name);
    }
    // The description joins the alert's two texts with a blank line, while the name is the first
    // text alone.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(alert)->text(QAccessible::Description),
              u"Clear cleanup history?\n\nIt does not empty the Trash."_s);
    // Deleted ahead of `owner`, which lives until the end of the test. A QObject that is deleted
    // first takes itself off its parent's list, so a parent does not delete it again.
    delete alert;
}
