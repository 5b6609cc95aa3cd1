/*
 * Follows the review sheet from opening to its end: the texts it shows, when Continue is enabled,
 * what the final alert asks, and the ways out. A removal is confirmed only by passing two gates,
 * the pair of acknowledgements on the sheet and the destructive button in the alert. A change to
 * what is under review closes the alert and takes the user back to the first gate, and so does a
 * new opening. The last tests let the confirm action delete or close the sheet while the sheet is
 * still handling the click.
 */
#include "ui/review/RemovalReviewSheetFixtures.h"

#include "ui/review/RemovalRiskNotice.h"
#include "ui/support/AccessibleActions.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using removalreview::SheetFixture;
using removalreview::sampleItems;
using removalreview::confirmThroughTheSheet;

namespace {

// Looks for an exact text, not a part of one. isVisibleTo() asks whether the label would show if
// the sheet did, so a hidden label does not count even though it is still a child.
bool hasLabel(const RemovalReviewSheet &sheet, const QString &text)
{
    const auto labels = sheet.findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) {
        return label->text() == text && label->isVisibleTo(&sheet);
    });
}

} // namespace

TEST(RemovalReviewSheetTest, IsAFixedSizeWindowModalSheetWithTheKindTexts)
{
    for (const RemovalReviewKind kind : allRemovalReviewKinds) {
        SheetFixture f(kind);
        f.sheet->open();
        SCOPED_TRACE(title(kind).toStdString());
        EXPECT_TRUE(f.sheet->isVisible());
        EXPECT_EQ(f.sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(f.sheet->size(), QSize(700, 640));
        // Equal limits leave the user no room to resize the window.
        EXPECT_EQ(f.sheet->minimumSize(), f.sheet->maximumSize());
        EXPECT_TRUE(hasLabel(*f.sheet, title(kind)));
        EXPECT_TRUE(hasLabel(*f.sheet, u"Nothing moves until you review and confirm."_s));
        EXPECT_EQ(f.child<QToolButton>("closeButton")->accessibleName(),
                  u"Cancel removal and close review"_s);
        EXPECT_EQ(f.continueButton()->text(), u"Continue to final confirmation\u2026"_s);
        EXPECT_EQ(f.child<QPushButton>("cancelButton")->text(), u"Cancel"_s);
        const QString reviewedText = u"I reviewed the full paths above and want only the listed "
                                     u"items moved to Trash."_s;
        const QString understandsText = u"I understand that removal can affect saved data, apps, "
                                        u"or synced files, and recovery is not guaranteed."_s;
        // The sentence is expected twice: as the name a screen reader gets from the checkbox, and
        // as the text of a label shown in the sheet.
        EXPECT_EQ(f.reviewed()->accessibleName(), reviewedText);
        EXPECT_EQ(f.understands()->accessibleName(), understandsText);
        EXPECT_TRUE(hasLabel(*f.sheet, reviewedText));
        EXPECT_TRUE(hasLabel(*f.sheet, understandsText));
        EXPECT_TRUE(hasLabel(*f.sheet, u"This acknowledgement does not waive your legal rights. "
                                       u"Orvelo does not make a backup for you."_s));

        // Four bullet paragraphs: the kind's two warnings, then the shared two.
        const auto *notice = f.sheet->findChild<RemovalRiskNotice *>();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->title(), u"Before you continue"_s);
        // The notice holds its warnings as one string, with an empty line between paragraphs.
        const QStringList paragraphs = notice->message().split(u"\n\n"_s);
        // Stops the test on a wrong count, because the loop below reads paragraphs 0 to 3.
        ASSERT_EQ(paragraphs.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(paragraphs[i], QString(u"\u2022 "_s + warnings(kind)[i]));
        }
    }
}

TEST(RemovalReviewSheetTest, ContinueNeedsAnItemAndBothAcknowledgements)
{
    // Three counts times four tick combinations give 12 fresh sheets. Continue should be enabled
    // in two of them: with 1 and with 3 items, both boxes ticked.
    for (const int count : {0, 1, 3}) {
        for (const bool reviewed : {false, true}) {
            for (const bool understands : {false, true}) {
                SheetFixture f(RemovalReviewKind::largeFiles, sampleItems(count));
                f.sheet->open();
                // Sets the state without a click, so the sheet has to follow the checkbox's state
                // and not only mouse or key input.
                f.reviewed()->setChecked(reviewed);
                f.understands()->setChecked(understands);
                const bool expected = count > 0 && reviewed && understands;
                EXPECT_EQ(f.continueButton()->isEnabled(), expected)
                    << count << ' ' << reviewed << ' ' << understands;
                // The sheet's own record must match the boxes, also while Continue is disabled.
                EXPECT_EQ(f.sheet->acknowledgement(),
                          (RemovalAcknowledgement{reviewed, understands}));
            }
        }
    }
}

// A reader's action on an acknowledgement ticks it as a click does, and
// Continue follows.
TEST(RemovalReviewSheetTest, AReadersActionOnAnAcknowledgementDoesWhatAClickDoes)
{
    // The function builds a new scene on request: the object that keeps it alive, the widget to
    // act on, and a text of the state to compare. The first box is ticked beforehand so that the
    // action has a visible effect on Continue: "reviewed | - | -" becomes "reviewed | understood |
    // continue".
    accessibleactions::expectActionsDoWhatAClickDoes([] {
        // Shared between the scene and its state function, so the sheet lives as long as either of
        // them is kept.
        auto f = std::make_shared<SheetFixture>();
        f->sheet->open();
        f->reviewed()->click();
        return accessibleactions::Scene{f, f->understands(), [f] {
                                            return QStringList{f->reviewed()->isChecked() ? u"reviewed"_s : u"-"_s,
                                                               f->understands()->isChecked() ? u"understood"_s
                                                                                             : u"-"_s,
                                                               f->continueButton()->isEnabled() ? u"continue"_s
                                                                                                : u"-"_s}
                                                .join(u" | "_s);
                                        }};
    });
}

TEST(RemovalReviewSheetTest, ClearingACheckboxDisablesContinueAgain)
{
    // The default fixture holds two cleanup items, so the ticks alone decide here.
    SheetFixture f;
    f.sheet->open();
    f.acknowledgeBoth();
    EXPECT_TRUE(f.continueButton()->isEnabled());
    // A click on a checkbox's text toggles it too.
    auto *text = f.child<QLabel>("understandsRiskLabel");
    ASSERT_NE(text, nullptr);
    // The two clicks on the label turn the box off and on again, and the click on the box itself
    // turns it off once more; Continue follows at each step.
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_FALSE(f.understands()->isChecked());
    EXPECT_FALSE(f.continueButton()->isEnabled());
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_TRUE(f.continueButton()->isEnabled());
    f.understands()->click();
    EXPECT_FALSE(f.continueButton()->isEnabled());
    // Kept copies do not count as items.
    SheetFixture kept(RemovalReviewKind::duplicates, {}, sampleItems(2));
    kept.sheet->open();
    kept.acknowledgeBoth();
    // No items and two kept copies: both ticks are set, yet there is nothing to move.
    EXPECT_FALSE(kept.continueButton()->isEnabled());
}

TEST(RemovalReviewSheetTest, FinalAlertTextsAndRoles)
{
    // One and twelve share the same wording with "item(s)", and only the number differs.
    for (const int count : {1, 12}) {
        SheetFixture f(RemovalReviewKind::uninstall, sampleItems(count));
        f.openAlert();
        QMessageBox *alert = f.alert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        // Plain text, so nothing in the message can be read as markup.
        EXPECT_EQ(alert->textFormat(), Qt::PlainText);
        EXPECT_EQ(alert->text(),
                  QString(u"Move "_s + QString::number(count) + u" reviewed item(s) to Trash?"_s));
        EXPECT_EQ(alert->informativeText(),
                  u"This changes the original locations of the listed items. Orvelo does not "
                  u"create a backup, and recovery is not guaranteed. Cancel if you are unsure."_s);
        // Exactly two ways to answer; the roles, not the positions, tell them apart.
        ASSERT_EQ(alert->buttons().size(), 2);
        QAbstractButton *cancel = f.alertButton(QMessageBox::RejectRole);
        QAbstractButton *move = f.alertButton(QMessageBox::DestructiveRole);
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(cancel->text(), u"Cancel"_s);
        EXPECT_EQ(move->text(), u"Move Reviewed Items to Trash"_s);
        // Escape must lead to Cancel and not to the destructive button.
        EXPECT_EQ(alert->escapeButton(), cancel);
        // Opening the alert is not a confirmation yet.
        EXPECT_EQ(f.confirmations, 0);
    }
}

TEST(RemovalReviewSheetTest, DestructiveButtonConfirmsOnceAndCloses)
{
    SheetFixture f(RemovalReviewKind::duplicates, sampleItems(3), sampleItems(1));
    // Created before the sheet opens, so it would also catch a finish that came too early or
    // twice.
    QSignalSpy finished(f.sheet.get(), &QDialog::finished);
    f.openAlert();
    ASSERT_NE(f.alert(), nullptr);
    f.alertButton(QMessageBox::DestructiveRole)->click();
    EXPECT_EQ(f.confirmations, 1);
    EXPECT_FALSE(f.sheet->isVisible());
    // The alert object may still exist at this point, but alert() counts only a visible one.
    EXPECT_EQ(f.alert(), nullptr);
    ASSERT_EQ(finished.size(), 1);
    // A confirmed sheet finishes as accepted, which lets a listener tell it from the ways out
    // tested next.
    EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Accepted));
    // The sheet never changes what it was handed.
    EXPECT_EQ(f.sheet->items(), sampleItems(3));
    EXPECT_EQ(f.sheet->keptItems(), sampleItems(1));
}

TEST(RemovalReviewSheetTest, EveryOtherWayOutNeverConfirms)
{
    // The four ways to leave the sheet without going through the alert.
    enum class Way { closeButton, cancelButton, escapeKey, windowClose };
    for (const Way way : {Way::closeButton, Way::cancelButton, Way::escapeKey, Way::windowClose}) {
        SheetFixture f;
        QSignalSpy finished(f.sheet.get(), &QDialog::finished);
        f.sheet->open();
        // Both boxes are ticked, so the sheet is one step from the alert; leaving must not confirm
        // even then.
        f.acknowledgeBoth();
        switch (way) {
        case Way::closeButton:
            f.child<QToolButton>("closeButton")->click();
            break;
        case Way::cancelButton:
            f.child<QPushButton>("cancelButton")->click();
            break;
        case Way::escapeKey:
            QTest::keyClick(f.sheet.get(), Qt::Key_Escape);
            break;
        case Way::windowClose:
            f.sheet->close();
            break;
        }
        EXPECT_FALSE(f.sheet->isVisible()) << int(way);
        EXPECT_EQ(f.confirmations, 0) << int(way);
        // Guards the first() below, and shows that one way out gives one finish.
        ASSERT_EQ(finished.size(), 1) << int(way);
        EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Rejected));
    }
}

TEST(RemovalReviewSheetTest, AlertCancelKeepsTheSheetReady)
{
    for (const bool byEscape : {false, true}) {
        SheetFixture f;
        f.openAlert();
        ASSERT_NE(f.alert(), nullptr);
        if (byEscape) {
            // The key goes to the alert, not to the sheet, so it closes the alert and the sheet
            // stays open.
            QTest::keyClick(f.alert(), Qt::Key_Escape);
        } else {
            f.alertButton(QMessageBox::RejectRole)->click();
        }
        EXPECT_EQ(f.alert(), nullptr) << byEscape;
        EXPECT_EQ(f.confirmations, 0);
        EXPECT_TRUE(f.sheet->isVisible());
        EXPECT_TRUE(f.reviewed()->isChecked());
        EXPECT_TRUE(f.understands()->isChecked());
        // Continue works again at once.
        ASSERT_TRUE(f.continueButton()->isEnabled());
        // The second round uses the ticks from the first, as a cancelled alert does not clear
        // them.
        f.continueButton()->click();
        ASSERT_NE(f.alert(), nullptr);
        f.alertButton(QMessageBox::DestructiveRole)->click();
        // One in total over both rounds: the cancelled alert added nothing, and the earlier round
        // left no second callback behind.
        EXPECT_EQ(f.confirmations, 1);
    }
}

// The ticks are a statement about one exact list, so they must not carry over to another one. Each
// change is made at the latest moment, with the alert already showing.
TEST(RemovalReviewSheetTest, ChangeOfWhatIsReviewedClearsAcknowledgementsAndClosesTheAlert)
{
    const auto changeItems = [](RemovalReviewSheet &s) { s.setItems(sampleItems(3)); };
    // Same paths and same count as before, with one detail text changed; this fails if the sheet
    // compares only paths or the number of items.
    const auto changeDetail = [](RemovalReviewSheet &s) {
        auto items = sampleItems(2);
        items[1].detail = u"changed"_s;
        s.setItems(items);
    };
    // The fixture starts without kept copies, so adding one is a change although the items to
    // remove stay the same.
    const auto changeKept = [](RemovalReviewSheet &s) { s.setKeptItems(sampleItems(1)); };
    const auto changeKind = [](RemovalReviewSheet &s) { s.setKind(RemovalReviewKind::uninstall); };
    // Each lambda has its own type; std::function gives them a common one, so they fit in one
    // array.
    const std::function<void(RemovalReviewSheet &)> changes[] = {changeItems, changeDetail,
                                                                 changeKept, changeKind};
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        // A new sheet for each change, so that an alert closed by one cannot hide the failure of
        // another.
        SheetFixture f;
        f.openAlert();
        ASSERT_NE(f.alert(), nullptr);
        changes[i](*f.sheet);
        EXPECT_EQ(f.alert(), nullptr) << i;
        EXPECT_FALSE(f.reviewed()->isChecked()) << i;
        EXPECT_FALSE(f.understands()->isChecked()) << i;
        EXPECT_EQ(f.sheet->acknowledgement(), RemovalAcknowledgement{}) << i;
        EXPECT_FALSE(f.continueButton()->isEnabled()) << i;
        // Only the alert closes; the sheet stays open for a new review.
        EXPECT_TRUE(f.sheet->isVisible()) << i;
        EXPECT_EQ(f.confirmations, 0) << i;
    }
}

// The counterpart of the test above: setting values that are already there must not cost the user
// the ticks or the alert.
TEST(RemovalReviewSheetTest, SameValuesChangeNothing)
{
    SheetFixture f;
    f.openAlert();
    // Equal by content, not the same list object, so the sheet has to compare values. The three
    // calls repeat what the fixture was built with: two items, none kept, cleanup.
    f.sheet->setItems(sampleItems(2));
    f.sheet->setKeptItems({});
    f.sheet->setKind(RemovalReviewKind::cleanup);
    EXPECT_NE(f.alert(), nullptr);
    EXPECT_TRUE(f.reviewed()->isChecked());
    EXPECT_TRUE(f.understands()->isChecked());
}

TEST(RemovalReviewSheetTest, NewItemsUpdateTitlesAndAlertCount)
{
    SheetFixture f;
    f.sheet->open();
    f.sheet->setItems(sampleItems(5));
    // The title in the open sheet moves from 2 to 5 items without reopening.
    EXPECT_TRUE(hasLabel(*f.sheet, u"Move to Trash \u00B7 5 item(s)"_s));
    // Ticked after the change, because setItems() with a different list clears the boxes.
    f.acknowledgeBoth();
    f.continueButton()->click();
    ASSERT_NE(f.alert(), nullptr);
    EXPECT_EQ(f.alert()->text(), u"Move 5 reviewed item(s) to Trash?"_s);
}

TEST(RemovalReviewSheetTest, DestructivePressNoLongerPermittedIsIgnored)
{
    SheetFixture f;
    f.openAlert();
    ASSERT_NE(f.alert(), nullptr);
    // Fetched before the box is cleared: alertButton() needs a showing alert, and the change may
    // close it.
    QAbstractButton *move = f.alertButton(QMessageBox::DestructiveRole);
    f.reviewed()->setChecked(false);
    // The press comes after permission is gone, so the sheet has to check the acknowledgements
    // again at the press and not rely on the check made when the alert opened.
    move->click();
    EXPECT_EQ(f.confirmations, 0);
    EXPECT_TRUE(f.sheet->isVisible());
}

TEST(RemovalReviewSheetTest, EveryPresentationStartsClear)
{
    SheetFixture f;
    f.sheet->open();
    f.acknowledgeBoth();
    // Closes the sheet but keeps the object, so the next open() shows the same sheet again.
    f.child<QPushButton>("cancelButton")->click();
    ASSERT_FALSE(f.sheet->isVisible());

    f.sheet->open();
    EXPECT_FALSE(f.reviewed()->isChecked());
    EXPECT_FALSE(f.understands()->isChecked());
    EXPECT_FALSE(f.continueButton()->isEnabled());
    // Nothing of an alert shows either; the user starts from the list.
    EXPECT_EQ(f.alert(), nullptr);

    // Also after a confirmed removal.
    f.acknowledgeBoth();
    f.continueButton()->click();
    f.alertButton(QMessageBox::DestructiveRole)->click();
    // Makes sure the removal was really confirmed, so the last checks cover a reopening after
    // acceptance and not after a cancel.
    ASSERT_EQ(f.confirmations, 1);
    f.sheet->open();
    EXPECT_EQ(f.sheet->acknowledgement(), RemovalAcknowledgement{});
    EXPECT_FALSE(f.continueButton()->isEnabled());
}

TEST(RemovalReviewSheetTest, ConfirmActionMayDeleteTheSheet)
{
    // The action captures both variables by reference, so the pointer can be filled in after the
    // lambda is written.
    int calls = 0;
    RemovalReviewSheet *sheet = nullptr;
    // A plain pointer, because the action itself deletes the sheet; an owner here would delete it
    // a second time.
    sheet = new RemovalReviewSheet(RemovalReviewKind::cleanup, sampleItems(1), {},
                                   [&calls, &sheet] {
                                       // Counted before the delete, which may also destroy the
                                       // callable that is running, so nothing comes after it.
                                       ++calls;
                                       delete sheet;
                                   });
    // Becomes null when the sheet is destroyed, while the plain pointer keeps its old value and
    // must not be used again.
    QPointer<RemovalReviewSheet> watch(sheet);
    sheet->open();
    // The sheet is deleted inside the last click; the helper and the lines below read only their
    // own values and the watch.
    ASSERT_TRUE(confirmThroughTheSheet(*sheet));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.isNull());
}

TEST(RemovalReviewSheetTest, SheetClosedByTheActionFinishesOnce)
{
    // A presenter that clears its flag inside the action closes the sheet itself.
    RemovalReviewSheet *sheet = nullptr;
    int calls = 0;
    // Captures by reference, so the action sees the address stored in sheet further down, before
    // the sheet is opened.
    RemovalReviewSheet owned(RemovalReviewKind::largeFiles, sampleItems(2), {}, [&] {
        ++calls;
        // Closes the sheet while it is still inside its own confirmation, before it gets to close
        // itself.
        sheet->reject();
    });
    sheet = &owned;
    QSignalSpy finished(sheet, &QDialog::finished);
    sheet->open();
    ASSERT_TRUE(confirmThroughTheSheet(*sheet));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(sheet->isVisible());
    // The reject() inside the action already finished the dialog, so the sheet must not finish it
    // again once the action returns.
    EXPECT_EQ(finished.size(), 1);
}
