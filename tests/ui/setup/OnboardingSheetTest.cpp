/*
 * Drives the three-step setup sheet through its buttons and keys and checks what each action
 * leaves behind. The tests build the sheet with makeView(), call open(), then move with the
 * primary and back buttons while reading step(), the widgets' texts and the focus. Three outlets
 * of the shared fixture tell how a run went: the model holds folder approvals, events() lists what
 * was logged, and finishCalls counts endings. Folder checks finish asynchronously, so a test waits
 * for isChecking() to turn false before it reads results or moves on.
 */
#include "ui/setup/OnboardingFixture.h"

#include "ui/kit/KitColor.h"

#include <QApplication>
#include <QScrollArea>

using namespace Qt::StringLiterals;
using onboarding::OnboardingTest;

namespace {

// Matches the whole text exactly, in descendants at any depth, and returns null when nothing
// matches, so callers assert on the result before using it. Only QLabel objects are searched: a
// button with the same words is not found.
QLabel *labelWithText(QWidget *parent, const QString &text)
{
    const auto labels = parent->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

// QTest::keyClick delivers the key straight to the widget it is given, so the target is picked
// here: the focus widget if there is one, else the window. A key that the focus widget ignores
// then travels up through its parents to the sheet.
void pressReturn(QWidget &window)
{
    // Return goes wherever the focus is; the sheet must still use the primary button.
    QWidget *target = window.focusWidget() != nullptr ? window.focusWidget() : &window;
    QTest::keyClick(target, Qt::Key_Return);
}

} // namespace

TEST_F(OnboardingTest, EachStepShowsItsCaptionIndicatorAndButtons)
{
    struct StepCase {
        const char *caption;
        std::array<const char *, 3> symbols;
        const char *pageTitle;
        bool back;
        const char *secondary;
        const char *primary;
    };
    // The row index is the step number. Steps already passed show the filled checkmark, while the
    // current and later ones keep their numbers: at step 1 the symbols are checkmark, 2, 3. The
    // last step never shows its own checkmark.
    const StepCase cases[] = {
        {"Step 1 of 3", {"1.circle", "2.circle", "3.circle"}, "Get Orvelo ready", false,
         "Skip setup", "Set up folder access"},
        {"Step 2 of 3", {"checkmark.circle.fill", "2.circle", "3.circle"}, "Set up folder access",
         true, "Finish later", "Continue"},
        {"Step 3 of 3", {"checkmark.circle.fill", "checkmark.circle.fill", "3.circle"},
         "Ready to scan", true, "Finish later", "Open Orvelo"},
    };
    const QString titles[] = {u"Welcome"_s, u"Folder access"_s, u"Ready"_s};

    OnboardingView &sheet = makeView();
    sheet.open();
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.size(), QSize(540, 575));
    EXPECT_TRUE(button("primaryButton")->isDefault());

    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const StepCase &expected = cases[step];
        ASSERT_EQ(sheet.step(), step);
        EXPECT_EQ(child<QLabel>(u"stepCaption"_s)->text(), QString::fromUtf8(expected.caption));
        for (int item = 0; item < 3; ++item) {
            QWidget *frame = child(u"stepItem%1"_s.arg(item));
            QLabel *symbol = nullptr;
            for (QLabel *label : frame->findChildren<QLabel *>()) {
                // An indicator item holds a title label as well as the symbol. The symbol is told
                // apart by its dynamic symbolName property, since its picture has no text to
                // search for.
                if (label->property("symbolName").isValid()) {
                    symbol = label;
                }
            }
            ASSERT_NE(symbol, nullptr);
            EXPECT_EQ(symbol->property("symbolName").toString(),
                      QString::fromUtf8(expected.symbols[std::size_t(item)]));
            QLabel *title = labelWithText(frame, titles[item]);
            ASSERT_NE(title, nullptr);
            // Just one item may be emphasised per step. Weight, colour and accessible description
            // are checked together, so that sighted users and screen readers get the same answer
            // about where they are.
            const bool current = item == step;
            EXPECT_EQ(title->font().weight(), current ? QFont::DemiBold : QFont::Medium);
            EXPECT_EQ(title->palette().color(QPalette::WindowText),
                      kitColor(current ? KitColor::accent : KitColor::secondaryText, AppTheme::light));
            EXPECT_EQ(frame->accessibleDescription(), current ? u"Selected"_s : QString());
        }
        QLabel *pageTitle = labelWithText(&sheet, QString::fromUtf8(expected.pageTitle));
        ASSERT_NE(pageTitle, nullptr);
        // Finding the label is not enough, because a page that is not current can exist while
        // hidden; visibility shows that this step's page is the one on display.
        EXPECT_TRUE(pageTitle->isVisible());

        EXPECT_EQ(button("backButton")->isVisible(), expected.back);
        EXPECT_EQ(button("secondaryButton")->text(), QString::fromUtf8(expected.secondary));
        EXPECT_EQ(button("primaryButton")->text(), QString::fromUtf8(expected.primary));
        for (const char *name : {"backButton", "secondaryButton", "primaryButton"}) {
            EXPECT_TRUE(button(name)->isEnabled()) << name;
        }
        // The last step is left unclicked, as its primary button would end the setup and
        // finishCalls must still be 0 after walking back.
        if (step < 2) {
            button("primaryButton")->click();
        }
    }

    button("backButton")->click();
    EXPECT_EQ(sheet.step(), 1);
    button("backButton")->click();
    EXPECT_EQ(sheet.step(), 0);
    EXPECT_FALSE(button("backButton")->isVisible());
    EXPECT_EQ(finishCalls, 0);
}

// Return presses the focused button (Qt's auto-default), and the primary
// one when the focus is on no button: the step's heading after a step change.
TEST_F(OnboardingTest, ReturnPressesTheFocusedButtonElseThePrimaryOne)
{
    OnboardingView &sheet = makeView();
    sheet.open();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    // Focus is put on the heading, which is no button, so that this first Return has to fall
    // through to the primary button.
    sheet.stepHeading(0)->setFocus();
    pressReturn(sheet);
    EXPECT_EQ(sheet.step(), 1);
    EXPECT_EQ(sheet.focusWidget(), sheet.stepHeading(1));
    pressReturn(sheet);
    EXPECT_EQ(sheet.step(), 2);

    // From here a focused button must win over the primary one: Return on Back goes from step 2 to
    // 1 instead of finishing.
    button("backButton")->setFocus();
    pressReturn(sheet);
    EXPECT_EQ(sheet.step(), 1);
    button("checkAllButton")->setFocus();
    pressReturn(sheet);
    // Read straight after the key press with no wait, so the check has to begin within the click
    // itself.
    EXPECT_TRUE(sheet.isChecking());
    ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
    // The same Return must not also reach the primary button, which would have moved the sheet to
    // step 2.
    EXPECT_EQ(sheet.step(), 1);
    EXPECT_EQ(sheet.focusWidget(), button("checkAllButton"));

    sheet.stepHeading(1)->setFocus();
    pressReturn(sheet);
    EXPECT_EQ(sheet.step(), 2);
    pressReturn(sheet);
    EXPECT_EQ(finishCalls, 1);
    EXPECT_EQ(events().constFirst(), u"setup started"_s);
    // The number is the count of approved folders, here the five that the Check All press above
    // approved.
    EXPECT_EQ(events().constLast(), u"setup completed 5"_s);
}

TEST_F(OnboardingTest, EndingRecordsTheOutcomeWithTheApprovedCountAndCompletesTheSetup)
{
    // One way to end the sheet: how many primary clicks lead to the step, which button ends it
    // there, and the outcome word expected in the log.
    struct EndCase {
        int step;
        const char *buttonName;
        const char *outcome;
    };
    const EndCase cases[] = {
        {0, "secondaryButton", "skipped"},
        {1, "secondaryButton", "skipped"},
        {2, "secondaryButton", "skipped"},
        {2, "primaryButton", "completed"},
    };
    // Folders approved in an earlier run count too.
    model->setFolderAccess(location(SetupFolder::documents), true);
    model->setFolderAccess(location(SetupFolder::pictures), true);

    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.step);
        // The rows share one store, model and log, so each starts by undoing the previous ending.
        // Without this reset the flag check below could pass on the value an earlier row stored.
        defaults.setValue(u"orvelo.folderAccessSetup.v2"_s, QJsonValue());
        model->setShowsWelcome(true);
        log.clear();
        finishCalls = 0;

        OnboardingView &sheet = makeView();
        sheet.open();
        for (int step = 0; step < c.step; ++step) {
            button("primaryButton")->click();
        }
        button(c.buttonName)->click();

        EXPECT_EQ(finishCalls, 1);
        // The whole log is compared, so a duplicate or extra event fails too. The 2 stands for the
        // two approvals made before the loop; no folder is checked during these runs.
        EXPECT_EQ(events(),
                  QStringList({u"setup started"_s, u"setup "_s + QString::fromUtf8(c.outcome) + u" 2"_s}));
        EXPECT_TRUE(defaults.value(u"orvelo.folderAccessSetup.v2"_s).toBool());
        EXPECT_FALSE(model->showsWelcome());
        // The sheet never closes itself; the presenter does.
        EXPECT_TRUE(sheet.isVisible());
    }
}

TEST_F(OnboardingTest, ReadySentenceFollowsTheNumberOfApprovedFolders)
{
    OnboardingView &sheet = makeView();
    sheet.open();
    button("primaryButton")->click();
    button("primaryButton")->click();
    QLabel *subtitle = child<QLabel>(u"readySubtitle"_s);

    EXPECT_EQ(subtitle->text(),
              u"No file search folders have been added. You can add them later from File Access Setup."_s);
    const struct {
        SetupFolder folder;
        const char *sentence;
    } steps[] = {
        {SetupFolder::downloads, "1 folder is ready for file searches."},
        {SetupFolder::movies, "2 folders are ready for file searches."},
        {SetupFolder::desktop, "3 folders are ready for file searches."},
    };
    // Approvals add up, as nothing is reset between passes: downloads gives 1, movies 2, desktop
    // 3. The text is read right after the model changes, so the label must follow without the
    // sheet being reopened or the step changed.
    for (const auto &s : steps) {
        model->setFolderAccess(location(s.folder), true);
        EXPECT_EQ(subtitle->text(), QString::fromUtf8(s.sentence));
    }
    EXPECT_EQ(sheet.readableCount(), 3);
}

TEST_F(OnboardingTest, OnlyQuittingTheApplicationClosesTheSheet)
{
    OnboardingView &sheet = makeView();
    sheet.open();
    ASSERT_TRUE(sheet.isVisible());

    // Escape, close() and reject() are separate ways to dismiss a dialog, so each is tried. None
    // may hide the sheet or count as finishing.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.close());
    sheet.reject();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(finishCalls, 0);

    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack and the sheet's state can be read on the next line. Closing this way must not count as
    // an ending either.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(finishCalls, 0);

    // The quit is over: a new presentation refuses to close again.
    QTest::qWait(0);
    sheet.open();
    EXPECT_FALSE(sheet.close());
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(OnboardingTest, EveryPresentationStartsAfreshAndRecordsItsStart)
{
    OnboardingView &sheet = makeView();
    sheet.open();
    button("primaryButton")->click();
    // Leaves something to be cleared: a check result and a later step, both of which must be gone
    // after the second open().
    checkButton(SetupFolder::desktop)->click();
    ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
    button("primaryButton")->click();
    ASSERT_EQ(sheet.step(), 2);

    // The presenter closes the sheet and later shows it again (Settings).
    sheet.hide();
    sheet.open();
    EXPECT_EQ(sheet.step(), 0);
    EXPECT_TRUE(sheet.checks().empty());
    EXPECT_FALSE(sheet.folderMessage().has_value());
    EXPECT_EQ(child<QLabel>(u"stepCaption"_s)->text(), u"Step 1 of 3"_s);
    // An approval stays whichever way the sheet ends.
    EXPECT_TRUE(model->hasFolderAccess(location(SetupFolder::desktop)));
    // Hiding the sheet records no outcome, so the second start follows directly after the folder's
    // result.
    EXPECT_EQ(events(), QStringList({u"setup started"_s, u"desktopAccess started"_s,
                                     u"desktopAccess readable"_s, u"setup started"_s}));
}

TEST_F(OnboardingTest, NothingEndsOrMovesTheSheetWhileACheckRuns)
{
    // Probes are held before the click; otherwise the check could finish before the assertions
    // below run.
    folderCheck->holdProbes();
    OnboardingView &sheet = makeView();
    sheet.open();
    button("primaryButton")->click();
    checkButton(SetupFolder::movies)->click();
    ASSERT_TRUE(sheet.isChecking());

    for (const char *name : {"backButton", "secondaryButton", "primaryButton"}) {
        EXPECT_FALSE(button(name)->isEnabled()) << name;
        // click() on a disabled button does nothing, so a changed step or finish count would mean
        // the button was still live.
        button(name)->click();
    }
    // Return is tried as well as the clicks, because it reaches the sheet by the keyboard path and
    // must not trigger the primary action during a check.
    pressReturn(sheet);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.close());
    EXPECT_EQ(sheet.step(), 1);
    EXPECT_EQ(finishCalls, 0);
    EXPECT_TRUE(sheet.isVisible());

    // Lets the held probe finish. The wait is needed because the result arrives through the event
    // loop, and the buttons are checked only once isChecking() is false.
    folderCheck->release();
    ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
    EXPECT_TRUE(button("primaryButton")->isEnabled());
    // Return on no button presses the primary one again.
    sheet.stepHeading(1)->setFocus();
    pressReturn(sheet);
    EXPECT_EQ(sheet.step(), 2);
}
