/*
 * Checks the history screen against receipts placed straight into the model: which cards appear
 * and in what order, what they say, and how clearing and keyboard scrolling behave. Small builders
 * make receipts with known sizes, dates and results, so the expected texts can be worked out by
 * hand. The fixture creates the screen at the first call of view(), and tests set the receipts
 * before that. Buttons are clicked for real, and the results are read from child widgets, the
 * model and a recording workspace.
 */
#include "support/AppFixture.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/support/MessageBoxButtons.h"

#include "core/Formatting.h"
#include "ui/cleanup/CleanupReviewView.h"
#include "ui/kit/ContentUnavailableView.h"
#include "ui/shell/DestinationScreens.h"
#include "ui/kit/SymbolView.h"
#include "ui/setup/HistoryView.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/KitColor.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One fixed base date for all receipts, so the tests do not depend on the clock. Other times are
// given as offsets from it.
const Date receiptDate = Date::fromSecondsSinceReferenceDate(790'000'000);

// A failed outcome has no trash path but keeps its size. That lets a test tell whether a card adds
// up only what was moved.
CleanupOutcome cleanupOutcome(const QString &name, qint64 size, bool succeeded)
{
    return CleanupOutcome{QUuid::createUuid(), name, QString(u"/home/user/Library/Logs/"_s + name),
                          succeeded ? std::optional<QString>(u"/trash/"_s + name) : std::nullopt,
                          size, succeeded, succeeded ? u"Moved to Trash."_s : u"Not found."_s};
}

// A negative offset makes a receipt older than the base date.
CleanupReceipt cleanupReceipt(QList<CleanupOutcome> outcomes, double secondsLater = 0)
{
    return CleanupReceipt{QUuid::createUuid(), receiptDate.addingSeconds(secondsLater), std::move(outcomes)};
}

// One item moved and one refused, so a single receipt yields both counts and both kinds of status
// symbol.
UninstallReceipt uninstallReceipt()
{
    return UninstallReceipt{QUuid::createUuid(), u"Sketchpad"_s, u"com.example.sketchpad"_s, receiptDate,
                            {UninstallOutcome{QUuid::createUuid(), u"Sketchpad.app"_s, u"/Applications/Sketchpad.app"_s,
                                              u"/trash/Sketchpad.app"_s, true, u"Moved to Trash."_s},
                             UninstallOutcome{QUuid::createUuid(), u"Preferences"_s, u"/p"_s, std::nullopt, false,
                                              u"Permission denied."_s}}};
}

// Searches all levels below root and does not ask whether a label is visible. Pass a single card
// to learn where a text stands, since the whole view also returns the texts of its cards.
QStringList labelTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    return texts;
}

// "symbol colour" of each status symbol in a card, in order.
QStringList statusSymbols(const QWidget &card)
{
    QStringList symbols;
    // The object name finds the candidates and the cast keeps those that are symbol views, whose
    // symbol and tint can be read. An entry has the form "xmark.circle.fill #rrggbb".
    for (QWidget *child : card.findChildren<QWidget *>(u"statusSymbol"_s)) {
        if (auto *symbol = dynamic_cast<SymbolView *>(child)) {
            symbols.append(QString(symbol->symbol() + u" "_s + symbol->tint().name()));
        }
    }
    return symbols;
}

struct HistoryFixture {
    HistoryFixture() : model(app.makeViewModel()) {}

    HistoryView &view()
    {
        // Created on first use, so a test can fill the model beforehand. Later calls return the
        // same widget, which must then follow model changes by itself.
        if (!m_view) {
            m_view = std::make_unique<HistoryView>(*model);
            m_view->resize(1000, 760);
            m_view->show();
        }
        return *m_view;
    }

    // The click comes back with the box still open. The result may be null if no box appeared, so
    // check it before use.
    QMessageBox *openConfirmation()
    {
        view().clearHistoryButton()->click();
        return view().clearHistoryConfirmation();
    }

    // Dereferences box, so the caller must have made sure that it is not null.
    QAbstractButton *button(QMessageBox *box, QMessageBox::ButtonRole role) const
    {
        return buttonWithRole(*box, role);
    }

    testsupport::AppFixture app;
    std::unique_ptr<AppViewModel> model;

private:
    std::unique_ptr<HistoryView> m_view;
};

// The expected names are those of the light theme. They are computed during static initialisation,
// with no fixture around.
const QString green = kitColor(KitColor::green, AppTheme::light).name();
const QString orange = kitColor(KitColor::orange, AppTheme::light).name();
const QString red = kitColor(KitColor::red, AppTheme::light).name();

} // namespace

TEST(HistoryViewTest, ShowsTheEmptyStateAppRemovalsAndReceiptCardsInOrder)
{
    // The rows cover both kinds of receipt, each alone and together. An empty card list also
    // stands for the empty state, from which the checks below are derived.
    const struct {
        const char *name;
        bool uninstalls;
        int cleanups;
        QStringList cards;
    } cases[] = {
        {"empty", false, 0, {}},
        {"uninstall only", true, 0, {u"appRemovalsCard"_s}},
        {"clean-up only", false, 2, {u"cleanupReceiptCard"_s, u"cleanupReceiptCard"_s}},
        {"both", true, 1, {u"appRemovalsCard"_s, u"cleanupReceiptCard"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFixture f;
        if (c.uninstalls) {
            f.model->setUninstallReceipts({uninstallReceipt()});
        }
        QList<CleanupReceipt> receipts;
        for (int i = 0; i < c.cleanups; ++i) {
            // The first receipt has the base date and the second lies 3600 seconds, one hour,
            // before it. The list is thus newest first, and the cards must keep that order.
            receipts.append(cleanupReceipt({cleanupOutcome(u"a.log"_s, 1000, true)}, -3600.0 * i));
        }
        f.model->setReceipts(receipts);
        HistoryView &view = f.view();

        const bool empty = c.cards.isEmpty();
        EXPECT_TRUE(labelTexts(view).contains(u"Cleanup History"_s));
        EXPECT_TRUE(labelTexts(view).contains(u"A local receipt records what moved and what did not."_s));
        // Clear History is offered only when there is something to clear, while Show Trash stays
        // in every case. Visibility is asked relative to the view, so it does not depend on the
        // window being on screen.
        EXPECT_EQ(view.clearHistoryButton()->isVisibleTo(&view), !empty);
        EXPECT_EQ(view.clearHistoryButton()->text(), u"Clear History\u2026"_s);
        EXPECT_TRUE(view.showTrashButton()->isVisibleTo(&view));
        // Stops on a mismatch because the block below dereferences the empty state.
        ASSERT_EQ(view.emptyState() != nullptr, empty);
        if (empty) {
            EXPECT_EQ(view.emptyState()->title(), u"No cleanup receipts"_s);
            EXPECT_EQ(view.emptyState()->symbol(), u"clock.arrow.circlepath"_s);
            EXPECT_EQ(view.emptyState()->description(), u"Completed cleanup operations will appear here."_s);
            EXPECT_GE(view.emptyState()->minimumHeight(), 380);
        }
        QStringList names;
        for (const QWidget *card : view.cards()) {
            names.append(card->objectName());
        }
        EXPECT_EQ(names, c.cards);
        // Newest first, as the list holds them.
        if (c.cleanups == 2) {
            EXPECT_TRUE(labelTexts(*view.cards()[0]).contains(compactDateTime(receipts[0].createdAt)));
            EXPECT_TRUE(labelTexts(*view.cards()[1]).contains(compactDateTime(receipts[1].createdAt)));
        }
        // Clicked in every row, so the button is known to work with and without receipts.
        view.showTrashButton()->click();
        EXPECT_EQ(f.app.workspace.openedFolders, QStringList{f.app.trashFilesPath()});
    }
}

TEST(HistoryViewTest, ReceiptCardsSayWhatMovedAndWhatDidNot)
{
    HistoryFixture f;
    f.model->setUninstallReceipts({uninstallReceipt()});
    // Three receipts for three situations: all items failed, one of each, and no items. With the
    // app removals first, that makes four cards, numbered 0 to 3 below.
    f.model->setReceipts({cleanupReceipt({cleanupOutcome(u"a.log"_s, 1000, false), cleanupOutcome(u"b.log"_s, 2000, false)}),
                          cleanupReceipt({cleanupOutcome(u"c.log"_s, 3000, true), cleanupOutcome(u"d.log"_s, 1500, false)}),
                          cleanupReceipt({})});
    HistoryView &view = f.view();
    ASSERT_EQ(view.cards().size(), 4);

    const QWidget &apps = *view.cards()[0];
    const QStringList appTexts = labelTexts(apps);
    EXPECT_TRUE(appTexts.contains(u"App removals"_s));
    EXPECT_TRUE(appTexts.contains(u"Sketchpad"_s));
    EXPECT_TRUE(appTexts.contains(u"com.example.sketchpad"_s));
    // The moved Sketchpad.app and the refused Preferences give one of each in the counts.
    EXPECT_TRUE(appTexts.contains(QString(compactDateTime(receiptDate) + u" \u2022 1 moved \u2022 1 skipped"_s)));
    EXPECT_TRUE(appTexts.contains(u"Permission denied."_s));
    // A failed app-removal item has an orange cross.
    EXPECT_EQ(statusSymbols(apps), (QStringList{u"checkmark.circle.fill "_s + green, u"xmark.circle.fill "_s + orange}));

    // Every item failed: nothing moved, nothing reclaimed, red crosses.
    const QStringList failedTexts = labelTexts(*view.cards()[1]);
    EXPECT_TRUE(failedTexts.contains(u"0 moved \u2022 2 skipped"_s));
    // The two failed items have 1000 and 2000 bytes, but neither may count as reclaimed.
    EXPECT_EQ(view.cards()[1]->findChild<QLabel *>(u"reclaimed"_s)->text(), u"Zero KB"_s);
    EXPECT_TRUE(failedTexts.contains(u"Not found."_s));
    // The same cross as for a failed app removal, but red where that one is orange. This is why
    // the helper reports the colour together with the symbol.
    EXPECT_EQ(statusSymbols(*view.cards()[1]), (QStringList{u"xmark.circle.fill "_s + red, u"xmark.circle.fill "_s + red}));

    const QStringList mixedTexts = labelTexts(*view.cards()[2]);
    EXPECT_TRUE(mixedTexts.contains(u"1 moved \u2022 1 skipped"_s));
    // Only c.log with its 3000 bytes moved, giving 3 KB. Adding d.log's 1500 bytes would have made
    // it 4.5.
    EXPECT_EQ(view.cards()[2]->findChild<QLabel *>(u"reclaimed"_s)->text(), u"3 KB"_s);
    EXPECT_TRUE(mixedTexts.contains(u"c.log"_s));
    EXPECT_TRUE(mixedTexts.contains(u"2 KB"_s)); // d.log's own size, though it stayed

    // No outcomes: both counts 0 and nothing below the divider.
    EXPECT_TRUE(labelTexts(*view.cards()[3]).contains(u"0 moved \u2022 0 skipped"_s));
    EXPECT_TRUE(statusSymbols(*view.cards()[3]).isEmpty());
}

TEST(HistoryViewTest, ClearHistoryAsksFirstAndCancelChangesNothing)
{
    HistoryFixture f;
    f.model->setUninstallReceipts({uninstallReceipt()});
    f.model->setReceipts({cleanupReceipt({cleanupOutcome(u"a.log"_s, 1000, true)})});
    HistoryView &view = f.view();
    EXPECT_FALSE(view.showsClearHistoryConfirmation());

    QMessageBox *box = f.openConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(view.showsClearHistoryConfirmation());
    EXPECT_EQ(box->text(), u"Clear cleanup history?"_s);
    EXPECT_EQ(box->informativeText(), u"This removes Orvelo\u2019s local cleanup and app-removal receipts. It "
                                      u"does not empty the Trash or delete any scanned files."_s);
    ASSERT_NE(f.button(box, QMessageBox::DestructiveRole), nullptr);
    EXPECT_EQ(f.button(box, QMessageBox::DestructiveRole)->text(), u"Clear History"_s);
    // Names the cancel button as the one Escape triggers. The key press below then tests the same
    // rule in action.
    EXPECT_EQ(box->escapeButton(), f.button(box, QMessageBox::RejectRole));

    // Escape is "Cancel".
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(view.showsClearHistoryConfirmation());
    // Both lists must survive, and so must both cards: one for the app removals and one for the
    // clean-up receipt.
    EXPECT_EQ(f.model->receipts().size(), 1);
    EXPECT_EQ(f.model->uninstallReceipts().size(), 1);
    EXPECT_EQ(view.cards().size(), 2);

    // The second way to cancel, by its button. It also shows that the question can be asked again
    // after it was dismissed.
    box = f.openConfirmation();
    ASSERT_NE(box, nullptr);
    f.button(box, QMessageBox::RejectRole)->click();
    EXPECT_FALSE(view.showsClearHistoryConfirmation());
    EXPECT_EQ(f.model->receipts().size(), 1);

    box = f.openConfirmation();
    // One confirmation empties both kinds of receipt. The open view has to follow without being
    // built again: the empty state appears, the cards go and the clear button hides.
    f.button(box, QMessageBox::DestructiveRole)->click();
    EXPECT_FALSE(view.showsClearHistoryConfirmation());
    EXPECT_TRUE(f.model->receipts().isEmpty());
    EXPECT_TRUE(f.model->uninstallReceipts().isEmpty());
    ASSERT_NE(view.emptyState(), nullptr);
    EXPECT_TRUE(view.cards().isEmpty());
    EXPECT_FALSE(view.clearHistoryButton()->isVisibleTo(&view));
}

TEST(HistoryViewTest, TheDestinationsShowTheReviewAndTheHistory)
{
    testsupport::AppFixture app;
    const auto model = app.makeViewModel();
    // The caller owns the returned screen. Both screens are declared after the model they refer
    // to, so they are destroyed before it.
    const std::unique_ptr<QWidget> review(makeDestinationScreen(SidebarDestination::scan, *model));
    const std::unique_ptr<QWidget> history(makeDestinationScreen(SidebarDestination::history, *model));
    EXPECT_NE(dynamic_cast<CleanupReviewView *>(review.get()), nullptr);
    EXPECT_NE(dynamic_cast<HistoryView *>(history.get()), nullptr);
}

// Page Down on the focused Show Trash scrolls the page past it: the focus
// follows into the view, and Space presses nothing the user cannot see.
TEST(HistoryViewTest, PageDownTakesTheFocusAlongIntoTheView)
{
    // Installed on the application before any widget of this test exists.
    focusring::install(*qApp);
    HistoryFixture f;
    QList<CleanupReceipt> receipts;
    // Twelve cards make the page taller than the 760 pixel window, so that Page Down has something
    // to scroll.
    for (int i = 0; i < 12; ++i) {
        receipts.append(cleanupReceipt({cleanupOutcome(u"log-%1"_s.arg(i), 1'024, true)}, i));
    }
    f.model->setReceipts(receipts);
    // In a window, as on its screen.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto &view = *new HistoryView(*f.model);
    layout->addWidget(&view);
    window.resize(1000, 760);
    ASSERT_TRUE(keyboard::activate(window));
    ASSERT_TRUE(keyboard::tabTo(view.findChild<QPushButton *>(u"showTrashButton"_s)));

    keyboard::press(Qt::Key_PageDown);
    // If nothing had scrolled, the button would still be in view and the checks below would prove
    // nothing.
    ASSERT_GT(view.verticalScrollBar()->value(), 0);
    QWidget *focused = keyboard::focused();
    ASSERT_NE(focused, nullptr);
    // Accepts two outcomes: the page itself has the focus, or the focused widget lies wholly
    // within the visible part. Its top left corner is mapped into viewport coordinates for that
    // comparison.
    EXPECT_TRUE(focused == &view
                || view.viewport()->rect().contains(QRect(focused->mapTo(view.viewport(), QPoint()), focused->size())));
    keyboard::press(Qt::Key_Space);
    // Had the focus stayed on Show Trash, Space would have pressed it and a folder would be
    // recorded here.
    EXPECT_EQ(f.app.workspace.openedFolders, QStringList());
}
