/*
 * Drives the folder step of the onboarding sheet, mostly through its own buttons, and checks what
 * rows, model, log and probe script show afterwards. A check begins with a press, runs the probe
 * off the UI thread, then updates status and approval and logs a started event and an outcome
 * event. Approvals are usually set before openFolderStep(), which clears the log so that events()
 * holds only what came later. Tests that look at the middle of a check close the probe gate first
 * and open it with release(). Folder choices come from the scripted panel's answer.
 */
#include "ui/setup/OnboardingFixture.h"

#include "platform/PathUtils.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/SelectablePathText.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>
#include <unistd.h>

using namespace Qt::StringLiterals;
using onboarding::OnboardingTest;

namespace {

const QString refusal =
    u"Choose a specific personal folder. Home, system and Library folders, and entire drives cannot be added."_s;

// The model lists approved folders in standardized form, so expected paths must take the same form
// before they are compared.
QString standardPath(SetupFolder folder)
{
    return PathUtils::standardized(location(folder));
}

QColor colourOf(QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

// A button's text as the user reads it ("&&" shows one "&").
QString shownText(const QPushButton *button)
{
    return button->text().replace(u"&&"_s, u"&"_s);
}

// Every enabled control of the folder step, by its text.
QStringList enabledControls(QWidget *page)
{
    QStringList names;
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        // isVisibleTo() leaves out buttons hidden on the page itself, such as Remove on an
        // unapproved row, yet does not depend on the window being shown.
        if (button->isEnabled() && button->isVisibleTo(page)) {
            names.append(shownText(button));
        }
    }
    for (SelectablePathText *path : page->findChildren<SelectablePathText *>()) {
        if (path->isEnabled()) {
            names.append(path->path());
        }
    }
    return names;
}

} // namespace

class OnboardingFolderTest : public OnboardingTest {
protected:
    // Presses the primary button once to go from the opening step to step 1, the folders. Clearing
    // the log afterwards removes anything that opening the sheet recorded.
    OnboardingView &openFolderStep()
    {
        OnboardingView &sheet = makeView();
        sheet.open();
        button("primaryButton")->click();
        log.clear();
        return sheet;
    }

    // The page is found as the parent of its Check all button, so that button must stay a direct
    // child of the page.
    QWidget *folderPage() const { return button("checkAllButton")->parentWidget(); }

    QList<QWidget *> customRows() const
    {
        return child(u"customFolders"_s)->findChildren<QWidget *>(u"customFolderRow"_s);
    }

    // Expects the panel to answer during the click: with a deferred answer no check would have
    // begun and the wait would end at once. A failed ASSERT leaves only this helper, and the test
    // goes on.
    void addThroughPanel(const QString &path)
    {
        panel->answer = path;
        button("addFolderButton")->click();
        ASSERT_TRUE(waitFor([this] { return !view->isChecking(); }));
    }

    // A fresh folder inside the home, where folders may be approved.
    QTemporaryDir personal{testsupport::processHome() + u"/Personal-XXXXXX"_s};
};

// The approval is put straight into the model and no probe runs, so the Desktop row shows
// remembered state, while Videos, never approved, offers a first check.
TEST_F(OnboardingFolderTest, RowsShowTheLastKnownStatusBeforeAnyCheck)
{
    model->setFolderAccess(location(SetupFolder::desktop), true);
    OnboardingView &sheet = openFolderStep();
    ASSERT_EQ(sheet.step(), 1);

    EXPECT_EQ(statusLabel(SetupFolder::desktop)->text(), u"Readable at last check"_s);
    EXPECT_EQ(colourOf(statusLabel(SetupFolder::desktop)), kitColor(KitColor::green, AppTheme::light));
    EXPECT_EQ(checkButton(SetupFolder::desktop)->text(), u"Check again"_s);
    // A reader hears what the button shows, then which folder it checks.
    EXPECT_EQ(checkButton(SetupFolder::desktop)->accessibleName(), u"Check again, Desktop"_s);
    EXPECT_TRUE(removeButton(SetupFolder::desktop)->isVisible());
    EXPECT_EQ(removeButton(SetupFolder::desktop)->accessibleName(), u"Remove Desktop from scans"_s);

    EXPECT_EQ(statusLabel(SetupFolder::movies)->text(), u"Not checked"_s);
    EXPECT_EQ(colourOf(statusLabel(SetupFolder::movies)), kitColor(KitColor::secondaryText, AppTheme::light));
    EXPECT_EQ(checkButton(SetupFolder::movies)->text(), u"Check access"_s);
    EXPECT_EQ(checkButton(SetupFolder::movies)->accessibleName(), u"Check access to Videos"_s);
    EXPECT_FALSE(removeButton(SetupFolder::movies)->isVisible());
    // Standard folders never get a row of their own.
    EXPECT_TRUE(customRows().isEmpty());
    EXPECT_TRUE(events().isEmpty());
}

// Runs five held probes in turn, letting one through per round. Each round inspects the sheet
// while its folder is being checked; the loop after them compares the final rows with the scripted
// results.
TEST_F(OnboardingFolderTest, CheckAllChecksOneFolderAtATimeInOrderWithoutFreezingTheWindow)
{
    const SetupFolder order[] = {SetupFolder::downloads, SetupFolder::documents, SetupFolder::desktop,
                                 SetupFolder::movies, SetupFolder::pictures};
    // Paired with order by index, so Documents (1) is blocked and Pictures (4) is readable.
    const struct {
        FolderReadStatus status;
        const char *text;
        KitColor colour;
    } results[] = {
        {FolderReadStatus::readable, "Readable at last check", KitColor::green},
        {FolderReadStatus::blocked, "Access blocked", KitColor::orange},
        {FolderReadStatus::missing, "Folder not found", KitColor::secondaryText},
        {FolderReadStatus::unavailable, "Could not read", KitColor::secondaryText},
        {FolderReadStatus::readable, "Readable at last check", KitColor::green},
    };
    for (int index = 0; index < 5; ++index) {
        folderCheck->setStatus(location(order[index]), results[index].status);
    }
    // Approved before, then blocked: the check withdraws it.
    model->setFolderAccess(location(SetupFolder::documents), true);
    // The gate is closed before the first press; otherwise a probe could finish before the loop
    // looks at it.
    folderCheck->holdProbes();
    OnboardingView &sheet = openFolderStep();

    button("checkAllButton")->click();
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        // A probe adds its path before it waits at the gate. In round 2 the count must be exactly
        // 3: a larger one would mean that the next folder was started too early.
        ASSERT_TRUE(waitFor([&] { return folderCheck->probed().size() == index + 1; }));
        EXPECT_EQ(folderCheck->probed().last(), location(order[index]));
        // The probe is held on its worker; the window keeps handling events.
        bool timerFired = false;
        QTimer::singleShot(1, &sheet, [&] { timerFired = true; });
        ASSERT_TRUE(waitFor([&] { return timerFired; }));
        EXPECT_TRUE(sheet.isChecking());
        EXPECT_EQ(sheet.checking(), order[index]);
        for (int other = 0; other < 5; ++other) {
            EXPECT_EQ(statusLabel(order[other])->text() == u"Checking\u2026"_s, other == index) << other;
        }
        // Its colour stays that of the row's status while it is checked.
        // Only Documents was approved before its check.
        const KitColor before = index == 1 ? KitColor::green : KitColor::secondaryText;
        EXPECT_EQ(colourOf(statusLabel(order[index])), kitColor(before, AppTheme::light));
        EXPECT_TRUE(enabledControls(folderPage()).isEmpty());
        folderCheck->release();
    }
    ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
    EXPECT_FALSE(sheet.checking().has_value());

    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(statusLabel(order[index])->text(), QString::fromUtf8(results[index].text));
        EXPECT_EQ(colourOf(statusLabel(order[index])), kitColor(results[index].colour, AppTheme::light));
        const bool readable = results[index].status == FolderReadStatus::readable;
        EXPECT_EQ(removeButton(order[index])->isVisible(), readable);
        EXPECT_EQ(checkButton(order[index])->text(), u"Check again"_s);
    }
    // Only the readable folders, at 0 and 4, are approved. Documents was approved beforehand and
    // is missing here because its check came back blocked.
    EXPECT_EQ(model->approvedFolders(),
              QStringList({standardPath(SetupFolder::downloads), standardPath(SetupFolder::pictures)}));
    EXPECT_EQ(events(), QStringList({u"downloadsAccess started"_s, u"downloadsAccess readable"_s,
                                     u"documentsAccess started"_s, u"documentsAccess blocked"_s,
                                     u"desktopAccess started"_s, u"desktopAccess missing"_s,
                                     u"moviesAccess started"_s, u"moviesAccess unavailable"_s,
                                     u"picturesAccess started"_s, u"picturesAccess readable"_s}));
    EXPECT_TRUE(enabledControls(folderPage()).contains(u"Check all five folders"_s));
}

TEST_F(OnboardingFolderTest, OneRowChecksOnlyItsFolderAndItsRemoveButtonWithdrawsSilently)
{
    OnboardingView &sheet = openFolderStep();
    checkButton(SetupFolder::movies)->click();
    ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
    EXPECT_EQ(folderCheck->probed(), QStringList({location(SetupFolder::movies)}));
    EXPECT_EQ(statusLabel(SetupFolder::movies)->text(), u"Readable at last check"_s);
    EXPECT_TRUE(model->hasFolderAccess(location(SetupFolder::movies)));
    ASSERT_TRUE(removeButton(SetupFolder::movies)->isVisible());
    // Removes the two events of the check, so the empty list at the end speaks for the removal
    // alone.
    log.clear();

    removeButton(SetupFolder::movies)->click();
    EXPECT_FALSE(model->hasFolderAccess(location(SetupFolder::movies)));
    EXPECT_EQ(statusLabel(SetupFolder::movies)->text(), u"Not checked"_s);
    EXPECT_EQ(checkButton(SetupFolder::movies)->text(), u"Check access"_s);
    EXPECT_FALSE(removeButton(SetupFolder::movies)->isVisible());
    EXPECT_TRUE(events().isEmpty());
}

// Approves the folder first so that the withdrawal can be seen. The exception thrown by the probe
// has to end the check like an unavailable status; if it were lost, isChecking() could stay true
// and the wait would fail.
TEST_F(OnboardingFolderTest, ACheckThatThrowsCountsAsAFailedRead)
{
    model->setFolderAccess(location(SetupFolder::movies), true);
    OnboardingView &sheet = openFolderStep();
    folderCheck->throwOnProbes();
    checkButton(SetupFolder::movies)->click();
    ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
    EXPECT_EQ(statusLabel(SetupFolder::movies)->text(), u"Could not read"_s);
    EXPECT_FALSE(model->hasFolderAccess(location(SetupFolder::movies)));
    EXPECT_EQ(events(), QStringList({u"moviesAccess started"_s, u"moviesAccess unavailable"_s}));
}

TEST_F(OnboardingFolderTest, NoWayToPrivacySettingsThisDesktopLacks)
{
    openFolderStep();
    EXPECT_EQ(folderPage()->findChild<QPushButton *>(u"openSettingsButton"_s), nullptr);
    for (const QLabel *label : folderPage()->findChildren<QLabel *>()) {
        EXPECT_FALSE(label->text().contains(u"Files & Folders"_s)) << label->text().toStdString();
    }
}

TEST_F(OnboardingFolderTest, AddFolderRefusesHomeLibrarySystemFoldersAndDrivesAndIgnoresCancel)
{
    const QString home = StandardLocations::homeDirectory();
    const QString refused[] = {home, home + u"/Library"_s, home + u"/Library/Caches"_s,
                               u"/"_s, u"/usr"_s, u"/etc"_s, u"/mnt"_s, u"/media"_s};
    OnboardingView &sheet = openFolderStep();

    button("addFolderButton")->click();
    EXPECT_EQ(panel->requests, 1);
    EXPECT_EQ(panel->lastOptions.title, u"Add a folder to Orvelo scans"_s);
    EXPECT_EQ(panel->lastOptions.prompt, u"Add Folder"_s);
    // Cancelled: nothing changes, not even the message.
    EXPECT_FALSE(sheet.folderMessage().has_value());
    EXPECT_FALSE(child<QLabel>(u"folderMessage"_s)->isVisible());

    for (const QString &folder : refused) {
        SCOPED_TRACE(folder.toStdString());
        panel->answer = folder;
        button("addFolderButton")->click();
        // The refusal is decided within the click, so no wait is needed and no probe is made.
        EXPECT_FALSE(sheet.isChecking());
        EXPECT_EQ(sheet.folderMessage(), refusal);
        EXPECT_EQ(child<QLabel>(u"folderMessage"_s)->text(), refusal);
        EXPECT_TRUE(child<QLabel>(u"folderMessage"_s)->isVisible());
    }
    EXPECT_TRUE(folderCheck->probed().isEmpty());
    EXPECT_TRUE(events().isEmpty());
    EXPECT_TRUE(model->approvedFolders().isEmpty());
}

TEST_F(OnboardingFolderTest, AStandardFolderChosenInThePanelUsesItsOwnRowAndAction)
{
    OnboardingView &sheet = openFolderStep();
    // The trailing slash makes the chosen path differ from location() as a string. It must still
    // be recognised as Documents, so its row and its documentsAccess events are used instead of a
    // custom row.
    addThroughPanel(location(SetupFolder::documents) + u"/"_s);

    EXPECT_EQ(events(), QStringList({u"documentsAccess started"_s, u"documentsAccess readable"_s}));
    EXPECT_EQ(sheet.folderMessage(), u"Folder added."_s);
    ASSERT_EQ(sheet.checks().count(SetupFolder::documents), 1u);
    EXPECT_EQ(statusLabel(SetupFolder::documents)->text(), u"Readable at last check"_s);
    EXPECT_TRUE(customRows().isEmpty());
    EXPECT_EQ(model->approvedFolders(), QStringList({standardPath(SetupFolder::documents)}));
}

TEST_F(OnboardingFolderTest, AnotherFolderGetsItsOwnRowWhichRemovesItSilently)
{
    const QString folder = personal.filePath(u"Projects"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    OnboardingView &sheet = openFolderStep();
    addThroughPanel(folder);

    EXPECT_EQ(events(), QStringList({u"customFolderAccess started"_s, u"customFolderAccess readable"_s}));
    EXPECT_EQ(sheet.folderMessage(), u"Folder added."_s);
    // checks() holds results for standard folders, so a custom one leaves it empty.
    EXPECT_TRUE(sheet.checks().empty());
    EXPECT_EQ(sheet.customFolders(), QStringList({folder}));
    const QList<QWidget *> rows = customRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(child<SelectablePathText>(u"path"_s, rows.first())->path(), folder);
    QPushButton *remove = child<QPushButton>(u"removeButton"_s, rows.first());
    EXPECT_EQ(remove->text(), u"Remove"_s);
    EXPECT_EQ(remove->accessibleName(), u"Remove Projects from scans"_s);

    // Added again while approved and readable: not listed twice.
    addThroughPanel(folder);
    EXPECT_EQ(sheet.folderMessage(), u"Folder added."_s);
    EXPECT_EQ(model->approvedFolders(), QStringList({folder}));
    ASSERT_EQ(customRows().size(), 1);

    log.clear();
    // A real click: the button's own row goes away under it.
    QTest::mouseClick(child<QPushButton>(u"removeButton"_s, customRows().first()), Qt::LeftButton);
    // Lets the event loop run, so a deletion of the row put off until after its own click can take
    // place before the rows are counted.
    QTest::qWait(0);
    EXPECT_TRUE(model->approvedFolders().isEmpty());
    EXPECT_TRUE(customRows().isEmpty());
    EXPECT_TRUE(events().isEmpty());
}

// The probe, the approval and the list must all carry the target, so what is approved is the real
// folder and not the name of the link.
TEST_F(OnboardingFolderTest, ALinkIsAddedUnderItsResolvedPath)
{
    const QString target = personal.filePath(u"Real"_s);
    const QString link = personal.filePath(u"Shortcut"_s);
    testsupport::makeTree(personal.path(), {{.path = u"Real"_s, .directory = true},
                                            {.path = u"Shortcut"_s, .linkTarget = target}});
    OnboardingView &sheet = openFolderStep();
    addThroughPanel(link);

    EXPECT_EQ(folderCheck->probed(), QStringList({target}));
    EXPECT_EQ(model->approvedFolders(), QStringList({target}));
    EXPECT_EQ(sheet.customFolders(), QStringList({target}));
}

TEST_F(OnboardingFolderTest, AnAddedFolderThatCannotBeReadIsWithdrawn)
{
    const QString folder = personal.filePath(u"Shared"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    model->setFolderAccess(folder, true);
    // The script matches paths as exact strings, so this must be the spelling the sheet probes;
    // any other would get the default, readable.
    folderCheck->setStatus(folder, FolderReadStatus::blocked);
    OnboardingView &sheet = openFolderStep();
    ASSERT_EQ(customRows().size(), 1);

    addThroughPanel(folder);
    EXPECT_EQ(sheet.folderMessage(), u"This folder could not be read. Check its access and try again."_s);
    EXPECT_TRUE(model->approvedFolders().isEmpty());
    EXPECT_TRUE(customRows().isEmpty());
    EXPECT_EQ(events(), QStringList({u"customFolderAccess started"_s, u"customFolderAccess blocked"_s}));
}

TEST_F(OnboardingFolderTest, WhileAnAddedFolderIsCheckedOnlyOpenFilesAndFoldersIsEnabled)
{
    const QString custom = personal.filePath(u"Music"_s);
    ASSERT_TRUE(QDir().mkpath(custom));
    // An approved custom folder puts a row with a path and a Remove button on the page, so the
    // test for enabled controls covers those as well. It also fixes the order expected at the end:
    // the earlier approval first.
    model->setFolderAccess(custom, true);
    const QString folder = personal.filePath(u"Notes"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    folderCheck->holdProbes();
    OnboardingView &sheet = openFolderStep();

    panel->answer = folder;
    button("addFolderButton")->click();
    // Once the path is recorded the probe is under way and held, so the state checked below cannot
    // change by itself.
    ASSERT_TRUE(waitFor([&] { return folderCheck->probed().size() == 1; }));
    EXPECT_TRUE(sheet.isChecking());
    EXPECT_EQ(sheet.folderMessage(), u"Checking folder access\u2026"_s);
    // No row says "Checking…" for an added folder.
    EXPECT_FALSE(sheet.checking().has_value());
    for (const SetupFolder standard : allCases<SetupFolder>()) {
        EXPECT_NE(statusLabel(standard)->text(), u"Checking\u2026"_s);
    }
    EXPECT_TRUE(enabledControls(folderPage()).isEmpty());
    // A second check or add does nothing meanwhile.
    view->check({SetupFolder::pictures});
    view->addFolder();
    EXPECT_EQ(panel->requests, 1);

    folderCheck->release();
    ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
    // One path only: the check of Pictures asked for in between was dropped, not queued for later.
    EXPECT_EQ(folderCheck->probed(), QStringList({folder}));
    EXPECT_EQ(sheet.customFolders(), QStringList({custom, folder}));
    EXPECT_TRUE(enabledControls(folderPage()).contains(u"Add another folder\u2026"_s));
}

TEST_F(OnboardingFolderTest, APanelAnswerArrivingLaterStillAddsTheFolder)
{
    const QString folder = personal.filePath(u"Later"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    panel->deferred = true;
    panel->answer = folder;
    OnboardingView &sheet = openFolderStep();
    button("addFolderButton")->click();
    // The panel has not answered yet, so the press alone starts no check.
    EXPECT_FALSE(sheet.isChecking());

    panel->answerPending();
    // isChecking() is also false before a check starts, so the wait needs the success message too,
    // or it could end before the folder is added.
    ASSERT_TRUE(waitFor([&] { return !sheet.isChecking() && sheet.folderMessage() == u"Folder added."_s; }));
    EXPECT_EQ(model->approvedFolders(), QStringList({folder}));
}

TEST_F(OnboardingFolderTest, TheListStaysWhereTheUserLeftItWhileFoldersAreChecked)
{
    // Enough approved folders that the step scrolls.
    for (int index = 0; index < 8; ++index) {
        // Approvals alone give rows, so the folders are not created on disk.
        model->setFolderAccess(StandardLocations::homeDirectory() + u"/Projects/"_s + QString::number(index), true);
    }
    folderCheck->holdProbes();
    OnboardingView &sheet = openFolderStep();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.activateWindow();
    // hasFocus() is true only in the active window, so the focus check at the end depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    // The layout settles first: a position read before it may leave the
    // row half under the top edge, where the focus rightly scrolls to it.
    testsupport::settle();
    auto *area = child<QScrollArea>(u"stepContent"_s);
    QScrollBar *scroll = area->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    QPushButton *rowButton = checkButton(SetupFolder::pictures);
    // The scroll value that puts the row's top edge at half the viewport height. With the row at
    // 700 in the content and a viewport 400 high, it is 700 - 200 = 500.
    const int rowInMiddle = rowButton->mapTo(area->widget(), QPoint(0, 0)).y() - area->viewport()->height() / 2;
    // A scroll bar clamps values to its range, so a target outside it would make the later
    // comparisons fail for the wrong reason.
    ASSERT_GT(rowInMiddle, 0);
    ASSERT_LT(rowInMiddle, scroll->maximum());

    // From the top with the mouse, and from the middle with the keyboard:
    // disabling the pressed control must not carry the list along.
    struct Case {
        const char *name;
        QPushButton *button;
        int scrolled;
        bool keyboard;
    };
    const Case cases[] = {
        {"check all, at the top", button("checkAllButton"), 0, false},
        {"one row, scrolled", rowButton, rowInMiddle, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setValue(c.scrolled);
        if (c.keyboard) {
            c.button->setFocus(Qt::TabFocusReason);
            // Taking focus may itself scroll the area to reveal the button, so the position is set
            // again before the key press.
            scroll->setValue(c.scrolled);
            QTest::keyClick(c.button, Qt::Key_Space);
        } else {
            QTest::mouseClick(c.button, Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] { return sheet.isChecking(); }));
        // Disabling the controls and moving the focus can queue further events; they are handled
        // before the position is read.
        QApplication::processEvents();
        EXPECT_EQ(scroll->value(), c.scrolled);
        // Opens the gate fully, as the first case checks five folders and a single pass would free
        // only one.
        folderCheck->release(true);
        ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
        QApplication::processEvents();
        EXPECT_EQ(scroll->value(), c.scrolled);
        // Focus comes back to the control that started the check.
        EXPECT_TRUE(c.button->hasFocus());
        // The full release took the gate away, so it is set again for the next case.
        folderCheck->holdProbes();
    }
}
