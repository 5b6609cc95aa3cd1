/*
 * Checks that lists which paint their own rows still work for a screen reader and from the
 * keyboard. A parameterised test builds several lists with known data and compares their
 * accessible rows with expected names, descriptions, actions and states. Other tests run row
 * actions or send key presses and read the outcome from the model or the list, and two compare
 * grabbed pixels to tell the focus ring from the tick mark. The accessible interfaces are plain
 * pointers that refer to a living view, so the fixture or view has to stay in scope while they are
 * used.
 */
#include "ui/cleanup/CleanupReviewFixtures.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/performance/PerformanceFixture.h"
#include "ui/storage/StorageScreensFixtures.h"
#include "ui/uninstaller/UninstallerScreenFixture.h"

#include "core/Formatting.h"
#include "gallery/UiAudit.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintedListAccessible.h"
#include "ui/kit/RowHighlight.h"
#include "ui/performance/ProcessActivityCard.h"
#include "ui/performance/StartupItemsView.h"
#include "ui/review/RemovalReviewListModel.h"
#include "ui/review/RemovalReviewListView.h"
#include "ui/storage/StorageFileListDelegate.h"
#include "ui/storage/StorageFileListModel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QStringListModel>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using storagetest::mebibyte;

namespace {

// What a screen reader must get from one row.
struct ExpectedRow {
    // The row number in the model and also the index among the list's accessible children.
    // Headings count, so the first finding below a section is row 1.
    int row;
    QString name;
    QString description;
    // The exact names in their order. An empty list means that the row offers no action; a row
    // that is not a heading must still have an action interface.
    QStringList actions;
    // "Reveal <path> in the file manager" where the row has a Reveal.
    QString revealLabel = {};
    // No value means that the row cannot be ticked, which is not the same as false, a box without
    // its tick.
    std::optional<bool> checked = std::nullopt;
    QAccessible::Role role = QAccessible::ListItem;
};

// Whatever a case builds, kept alive while its list is read.
struct Built {
    // Owns whatever stands behind the list, with the type erased: a shared_ptr<void> still
    // destroys the object as the type it was created with.
    std::shared_ptr<void> keep;
    // Points into what keep owns and is valid no longer than that.
    PaintedListView *list = nullptr;
};

// One list to read, with the rows to compare. The cases are produced while the tests are being
// registered, and widgets need a running application, so build is a function that the test calls
// and not a finished list.
struct RowsCase {
    // Becomes part of the test's name, so it must be unique and hold nothing but letters, digits
    // and underscores.
    const char *name;
    std::function<Built()> build;
    QList<ExpectedRow> rows;
};

const QString toggle = QAccessibleActionInterface::toggleAction();
const QString press = QAccessibleActionInterface::pressAction();
const QString reveal = PaintedListAccessible::revealAction();

QString folderOf(const QString &path) { return containingFolder(path); }

// Makes the sample data once, then uses it both to fill the lists and to derive the expected
// texts, so sizes and dates agree. The lambdas capture by value because they run long after this
// function's locals are gone.
QList<RowsCase> rowsCases()
{
    using cleanupreview::finding;
    const CleanupFinding log = finding(CleanupCategory::applicationLogs, u"old.log"_s, 70'000);
    const StorageFileItem movie = storagescreens::fileItem(u"/data/movies/holiday.mov"_s, 150 * mebibyte);
    const DuplicateFileGroup set = storagescreens::duplicateSet(1, 3, 3 * mebibyte);
    const ResourceProcess editor{42, u"editor"_s, u"/usr/bin/editor"_s, 1.5, 12 * mebibyte};
    // Has no executable path, so its row is expected to offer no Reveal.
    const ResourceProcess kernel{2, u"kthreadd"_s, std::nullopt, 0, 0};
    const StartupItem agent = performancefixture::startupItem(u"sync-agent"_s, u"Atlas"_s);
    const QString dot = u" \u00B7 "_s;

    return {
        {"findings",
         [log] {
             auto f = std::make_shared<cleanupreview::ReviewFixture>();
             // The finding starts ticked through the {0}, which is why both it and its section are
             // expected as checked.
             f->setFindings({log}, {0});
             return Built{f, f->list()};
         },
         {{0, title(CleanupCategory::applicationLogs),
           subtitle(CleanupCategory::applicationLogs) + dot + u"1 item"_s + dot + fileSize(70'000),
           {toggle, u"Collapse"_s}, {}, true},
          {1, u"old.log"_s, fileSize(70'000) + dot + u"Recommended"_s + dot + u"/home/user/Library/Logs"_s,
           {toggle, press}, {}, true}}},
        {"large_files",
         [movie] {
             auto f = std::make_shared<storagescreens::PageFixture<LargeFilesView>>();
             f->model->setLargeFiles({movie});
             // Lets pending events run, so that the list has taken in the model's change before
             // its rows are read.
             storagescreens::settle();
             return Built{f, f->list()};
         },
         {{0, u"holiday.mov"_s,
           fileSize(movie.size) + dot + abbreviatedDate(movie.modifiedAt->toDateTime()) + dot + u"/data/movies"_s,
           {toggle, reveal}, u"Reveal /data/movies/holiday.mov in the file manager"_s, false}}},
        // The set reads as its heading shows it, never as its key.
        {"duplicates",
         [set] {
             auto f = std::make_shared<storagescreens::PageFixture<DuplicateFilesView>>();
             // The set's heading is row 0, so files[n] stands at row n + 1: the expected row 2 is
             // files[1], copy-1.bin.
             f->model->setDuplicateGroups({set});
             storagescreens::settle();
             return Built{f, f->list()};
         },
         {{0, u"3 identical copies, "_s + fileSize(3 * mebibyte) + u" each"_s,
           StorageFileListModel::sizeLine(set), {}},
          {2, u"copy-1.bin"_s,
           fileSize(3 * mebibyte) + dot + abbreviatedDate(set.files[1].modifiedAt->toDateTime()) + dot
               + folderOf(set.files[1].url),
           {toggle, reveal}, u"Reveal /data/set1/copy-1.bin in the file manager"_s, false}}},
        {"applications",
         [] {
             auto f = std::make_shared<uninstallerscreen::ScreenFixture>();
             // The two applications cover two forms of the description: one starts with the
             // version, the other, which has none, with the identifier.
             f->listed({uninstallerscreen::application(u"Atlas"_s, u"com.example.atlas"_s),
                        uninstallerscreen::application(u"Vault"_s, u"com.example.vault"_s, std::nullopt, true,
                                                       false)});
             f->build();
             uninstallerscreen::settle();
             return Built{f, &f->list()};
         },
         {{0, u"Atlas"_s, u"Version 1.0"_s, {press}},
          {1, u"Vault"_s, u"com.example.vault"_s + dot + u"This app\u2019s parent folder is not writable"_s,
           {press}}}},
        {"processes",
         [editor, kernel] {
             // The card refers to the screen's view model. Members are destroyed in reverse order,
             // so with screen declared first the card goes before the model it uses.
             struct Held {
                 performancefixture::Screen screen;
                 std::unique_ptr<ProcessActivityCard> card;
             };
             auto held = std::make_shared<Held>();
             held->card = std::make_unique<ProcessActivityCard>(*held->screen.viewModel);
             // The second argument holds the ids to mark as busy: process 42 gets the note about 3
             // readings, process 2 does not.
             held->card->showProcesses({editor, kernel}, {42});
             // findChild returns null when no child has this name and type, and the test's ASSERT
             // on the list then stops the case.
             return Built{held, held->card->findChild<PaintedListView *>(u"processList"_s)};
         },
         {{0, u"editor"_s,
           u"PID 42"_s + dot + u"CPU "_s + ProcessRow::cpuText(1.5) + dot + u"Memory "_s + fileSize(12 * mebibyte)
               + dot + u"Busy across 3 readings"_s,
           {reveal}, u"Reveal /usr/bin/editor in the file manager"_s},
          {1, u"kthreadd"_s, u"PID 2"_s + dot + u"CPU "_s + ProcessRow::cpuText(0) + dot + u"Memory "_s + fileSize(0),
           {}}}},
        {"startup_items",
         [agent] {
             // The same order as in the processes case, for the same reason: the view must be
             // destroyed before the screen whose view model it uses.
             struct Held {
                 performancefixture::Screen screen;
                 std::unique_ptr<StartupItemsView> view;
             };
             auto held = std::make_shared<Held>();
             held->view = std::make_unique<StartupItemsView>(*held->screen.viewModel);
             // The items have to be in the view model before refresh is called, or there would be
             // nothing to list.
             held->screen.viewModel->setStartupItems({agent});
             held->view->refresh();
             // The group's line, Atlas, takes row 0 and puts the item at row 1. The item's
             // description ends with the executable, while Reveal names the configuration file.
             return Built{held, held->view.get()};
         },
         {{0, u"Atlas"_s, u"1 entry"_s, {}},
          {1, u"sync-agent"_s, u"Runs at login \u00B7 User"_s + dot + *agent.executable, {reveal},
           u"Reveal "_s + agent.configurationURL + u" in the file manager"_s}}},
        {"review_list",
         [] {
             struct Held {
                 RemovalReviewListModel model;
                 std::unique_ptr<RemovalReviewListView> view;
             };
             auto held = std::make_shared<Held>();
             // An empty callback will do: this case reads the label of the reveal action and does
             // not run it.
             held->view = std::make_unique<RemovalReviewListView>([](const QString &) {});
             held->model.setItems({RemovalReviewItem{u"/data/a/copy.bin"_s, u"Selected duplicate copy"_s}});
             // One kept item adds two rows, the heading at 1 and the copy at 2.
             held->model.setKeptItems({RemovalReviewItem{u"/data/b/copy.bin"_s, u"Not selected for removal"_s}});
             held->view->setModel(&held->model);
             return Built{held, held->view.get()};
         },
         // A copy that moves and one that stays differ in their detail: it
         // is read with the path, and the kept copies have their heading.
         {{0, u"copy.bin"_s, u"/data/a/copy.bin"_s + dot + u"Selected duplicate copy"_s, {reveal},
           u"Reveal /data/a/copy.bin in the file manager"_s},
          {1, u"Keep in place \u00B7 1 copy/ies"_s, {}, {}, {}, std::nullopt, QAccessible::Heading},
          {2, u"copy.bin"_s, u"/data/b/copy.bin"_s + dot + u"Not selected for removal"_s, {reveal},
           u"Reveal /data/b/copy.bin in the file manager"_s}}},
    };
}

class PaintedListRowsTest : public ::testing::TestWithParam<RowsCase> {};

} // namespace

TEST_P(PaintedListRowsTest, EveryRowReadsAsTheEyeSeesIt)
{
    const RowsCase &c = GetParam();
    // Stays in scope to the end of the test, because its keep member owns the list that the
    // interfaces below refer to.
    const Built built = c.build();
    ASSERT_NE(built.list, nullptr);
    // Qt owns the interface it returns, so it is not deleted here.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(built.list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_FALSE(list->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(list->state().focusable);
    // One child for each model row, headings included. This equality lets expected.row serve as a
    // child index, so the test stops if it fails.
    ASSERT_EQ(list->childCount(), built.list->model()->rowCount());

    // No row is nameless, and none reads as a key.
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *row = list->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->role() == QAccessible::ListItem || row->role() == QAccessible::Heading) << i;
        EXPECT_FALSE(row->text(QAccessible::Name).isEmpty()) << i;
        // A colon is taken as the sign of an internal key: the names expected in these lists have
        // none.
        EXPECT_FALSE(row->text(QAccessible::Name).contains(u':')) << row->text(QAccessible::Name).toStdString();
        // child and indexOfChild must undo each other, or a reader would lose its place in the
        // list.
        EXPECT_EQ(list->indexOfChild(row), i);
        EXPECT_EQ(row->parent(), list);
        // Asked again, the same row is the same object.
        EXPECT_EQ(list->child(i), row);
    }
    // A case may leave rows out, as the duplicates one does with row 1; the loop above has already
    // made the general checks on those.
    for (const ExpectedRow &expected : c.rows) {
        SCOPED_TRACE(expected.row);
        QAccessibleInterface *row = list->child(expected.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), expected.role);
        EXPECT_EQ(row->text(QAccessible::Name), expected.name);
        EXPECT_EQ(row->text(QAccessible::Description), expected.description);
        // A heading is only read: it offers no actions at all.
        QAccessibleActionInterface *actions = row->actionInterface();
        EXPECT_EQ(actions == nullptr, expected.role == QAccessible::Heading);
        // Compares the order as well as the names. A missing interface counts as an empty list, so
        // a heading goes through the same check without a null pointer being used.
        EXPECT_EQ(actions != nullptr ? actions->actionNames() : QStringList{}, expected.actions);
        if (!expected.revealLabel.isEmpty()) {
            ASSERT_NE(actions, nullptr);
            EXPECT_EQ(actions->localizedActionName(reveal), expected.revealLabel);
            EXPECT_EQ(actions->localizedActionDescription(reveal), expected.revealLabel);
        }
        const QAccessible::State state = row->state();
        // The state flags are one-bit integer fields, hence the conversion before they are
        // compared with a bool.
        EXPECT_EQ(bool(state.checkable), expected.checked.has_value());
        if (expected.checked) {
            EXPECT_EQ(bool(state.checked), *expected.checked);
        }
    }
}

// The last argument names each test after its case, so a failure ends in /large_files, say, and
// not in a bare number.
INSTANTIATE_TEST_SUITE_P(Lists, PaintedListRowsTest, ::testing::ValuesIn(rowsCases()),
                         [](const ::testing::TestParamInfo<RowsCase> &info) { return std::string(info.param.name); });

TEST(PaintedListAccessTest, RowActionsGoThroughTheSameOperationsAsClicks)
{
    cleanupreview::ReviewFixture f;
    const CleanupFinding log = cleanupreview::finding(CleanupCategory::applicationLogs, u"old.log"_s, 70'000);
    f.setFindings({log}, {});
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.list());
    // Child 0 is the section's row, so the single finding is child 1.
    QAccessibleInterface *row = list->child(1);
    ASSERT_NE(row, nullptr);

    // Acts through the reader's interface and then looks in the model, which shows that the action
    // did the real work and did not merely change what the row reports.
    row->actionInterface()->doAction(toggle);
    cleanupreview::settle();
    EXPECT_TRUE(f.model->selectedFindingIDs().contains(log.id));
    EXPECT_TRUE(row->state().checked);
    row->actionInterface()->doAction(press);
    EXPECT_EQ(f.model->inspectedFindingID(), log.id);
    // Selected follows the inspected finding, while the tick shows as checked; the two are
    // separate states of one row.
    EXPECT_TRUE(row->state().selected);

    // Collapsing the section takes the row away; its interface says so.
    QAccessibleInterface *section = list->child(0);
    EXPECT_TRUE(section->state().expanded);
    // The action goes by the name it has while the section is open. Once closed, the section
    // offers Expand in its place, so a caller has to ask for the current names.
    section->actionInterface()->doAction(u"Collapse"_s);
    EXPECT_FALSE(f.list()->isSectionExpanded(CleanupCategory::applicationLogs));
    EXPECT_EQ(list->childCount(), 1);
    EXPECT_TRUE(section->state().collapsed);
    EXPECT_EQ(section->actionInterface()->actionNames(), (QStringList{toggle, u"Expand"_s}));
    // The interface object is still there after its row has gone, so a reader that holds on to it
    // can ask and learn that it no longer stands for anything.
    EXPECT_FALSE(row->isValid());
}

TEST(PaintedListAccessTest, TheRevealActionRevealsTheRowsPath)
{
    QStringList revealed;
    RemovalReviewListModel model;
    model.setItems({RemovalReviewItem{u"/data/a.log"_s, {}}, RemovalReviewItem{u"/data/b.log"_s, {}}});
    // The test's callback takes the place of a file manager and records the path. It captures
    // revealed by reference, so revealed is declared before the view and outlives it.
    RemovalReviewListView view([&](const QString &path) { revealed.append(path); });
    view.setModel(&model);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    // Uses the second row, so a list that revealed its first row whatever was asked would fail.
    list->child(1)->actionInterface()->doAction(reveal);
    EXPECT_EQ(revealed, QStringList{u"/data/b.log"_s});
}

// A list whose rows are a choice selects the row made current, by a key or
// a click, and a reader hears each row as one it can select; a list without
// a selection offers none.
TEST(PaintedListAccessTest, AListThatSelectsSelectsTheCurrentRow)
{
    QStringListModel rows({u"one"_s, u"two"_s, u"three"_s});
    PaintedListView list;
    list.setModel(&rows);
    list.resize(300, 200);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&list);
    // Asks the rows anew at each call, because the selection mode changes between the two checks.
    const auto selectable = [&] {
        QList<bool> flags;
        for (int row = 0; row < rows.rowCount(); ++row) {
            flags.append(reader->child(row)->state().selectable);
        }
        return flags;
    };
    EXPECT_EQ(selectable(), (QList<bool>{false, false, false}));

    list.setSelectionMode(QAbstractItemView::SingleSelection);
    // Key presses need an active window with a focused widget, so the window is activated first
    // and the focus given after that.
    ASSERT_TRUE(keyboard::activate(list));
    list.setFocus(Qt::TabFocusReason);
    keyboard::settle();
    // Taking the focus has made row 0 current, so one Down leads to row 1.
    keyboard::press(Qt::Key_Down);
    EXPECT_EQ(list.selectionModel()->selectedIndexes(), QModelIndexList{rows.index(1)});
    EXPECT_EQ(selectable(), (QList<bool>{true, true, true}));
    EXPECT_TRUE(reader->child(1)->state().selected);

    // visualRect is in the viewport's coordinates, so the click has to go to the viewport and not
    // to the list around it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows.index(2)).center());
    EXPECT_EQ(list.selectionModel()->selectedIndexes(), QModelIndexList{rows.index(2)});
    // Single selection: choosing row 2 must take row 1 out, for the reader as well as for the
    // selection model.
    EXPECT_FALSE(reader->child(1)->state().selected);
    EXPECT_TRUE(reader->child(2)->state().selected);
}

TEST(PaintedListKeyboardTest, KeysMoveTheCurrentRowAndActOnIt)
{
    using cleanupreview::finding;
    cleanupreview::ReviewFixture f;
    const QList<CleanupFinding> findings{
        finding(CleanupCategory::applicationLogs, u"a.log"_s, 3000),
        finding(CleanupCategory::applicationLogs, u"b.log"_s, 2000),
        finding(CleanupCategory::downloadedInstallers, u"setup.dmg"_s, 1000),
    };
    // The empty second argument leaves the findings unticked, so the ticks seen later come from
    // the keys alone.
    f.setFindings(findings, {});
    ASSERT_TRUE(keyboard::activate(*f.view));
    FindingListView *list = f.list();
    list->setFocus(Qt::TabFocusReason);
    keyboard::settle();
    ASSERT_TRUE(list->hasFocus());
    // Rows: logs section, a.log, b.log, installers section, setup.dmg.
    ASSERT_EQ(f.listModel()->rowCount(), 5);
    EXPECT_EQ(list->currentIndex().row(), 0);

    const auto current = [&] { return list->currentIndex().row(); };
    keyboard::press(Qt::Key_End);
    EXPECT_EQ(current(), 4);
    keyboard::press(Qt::Key_Home);
    EXPECT_EQ(current(), 0);
    // The five rows fit on one page, so Page Down goes right to the last row, 4, and Page Up back
    // to 0.
    keyboard::press(Qt::Key_PageDown);
    EXPECT_EQ(current(), 4);
    keyboard::press(Qt::Key_PageUp);
    EXPECT_EQ(current(), 0);
    keyboard::press(Qt::Key_Down);
    EXPECT_EQ(current(), 1);
    // Row 1 of the list is findings[0]: the list counts the section's row, the vector does not.
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(list)->child(1);
    EXPECT_TRUE(row->state().focused);

    // Space ticks the finding, Enter inspects it.
    keyboard::press(Qt::Key_Space);
    EXPECT_EQ(f.model->selectedFindingIDs(), QSet<QUuid>{findings[0].id});
    // A second Space takes the tick off again. The check on the section below relies on starting
    // with nothing ticked.
    keyboard::press(Qt::Key_Space);
    EXPECT_TRUE(f.model->selectedFindingIDs().isEmpty());
    keyboard::press(Qt::Key_Return);
    EXPECT_EQ(f.model->inspectedFindingID(), findings[0].id);

    // On a section, Space ticks all of it, Left closes it and Right opens it.
    keyboard::press(Qt::Key_Up);
    keyboard::press(Qt::Key_Space);
    cleanupreview::settle();
    // findings[2] belongs to the installers section and must stay out of this set.
    EXPECT_EQ(f.model->selectedFindingIDs(), (QSet<QUuid>{findings[0].id, findings[1].id}));
    keyboard::press(Qt::Key_Left);
    EXPECT_FALSE(list->isSectionExpanded(CleanupCategory::applicationLogs));
    // With the logs section closed its two findings have no rows, so a single Down goes from the
    // logs section straight to the installers section.
    keyboard::press(Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().data().toString(), title(CleanupCategory::downloadedInstallers));
    keyboard::press(Qt::Key_Up);
    keyboard::press(Qt::Key_Right);
    EXPECT_TRUE(list->isSectionExpanded(CleanupCategory::applicationLogs));
    // Closing and opening the section changes the rows below it and must leave the current row
    // where it was.
    EXPECT_EQ(current(), 0);

    // Tab leaves the list.
    keyboard::press(Qt::Key_Tab);
    EXPECT_FALSE(list->hasFocus());
}

TEST(PaintedListKeyboardTest, EnterAndTheMenuKeyRevealTheCurrentRow)
{
    QStringList revealed;
    RemovalReviewListModel model;
    model.setItems({RemovalReviewItem{u"/data/a.log"_s, {}}, RemovalReviewItem{u"/data/b.log"_s, {}}});
    RemovalReviewListView view([&](const QString &path) { revealed.append(path); });
    view.setModel(&model);
    view.resize(600, 400);
    ASSERT_TRUE(keyboard::activate(view));
    view.setFocus(Qt::TabFocusReason);
    keyboard::settle();
    // Return acts on row 0, which the focus made current, and the Menu key on row 1 after Down.
    // The different paths show in the recorded list which key revealed which row.
    keyboard::press(Qt::Key_Return);
    keyboard::press(Qt::Key_Down);
    keyboard::press(Qt::Key_Menu);
    EXPECT_EQ(revealed, (QStringList{u"/data/a.log"_s, u"/data/b.log"_s}));
}

TEST(PaintedListKeyboardTest, SpaceOnTheLastCopyIsRefusedAsAClickIs)
{
    storagescreens::PageFixture<DuplicateFilesView> f;
    // Two copies are the smallest set that shows the rule: one may be ticked, and the other is
    // then the last one left.
    const DuplicateFileGroup set = storagescreens::duplicateSet(1, 2, 3 * mebibyte);
    f.model->setDuplicateGroups({set});
    f.model->setDuplicateLastScanDate(storagescreens::scanDate);
    storagescreens::settle();
    ASSERT_TRUE(keyboard::activate(*f.view));
    // A hidden list cannot take the focus, so the keys below would go elsewhere.
    ASSERT_TRUE(f.list()->isVisible());
    f.list()->setFocus(Qt::TabFocusReason);
    keyboard::settle();
    // Row 0 is the set's heading. The first Down and Space tick files[0] at row 1; the second pair
    // reaches files[1] at row 2, where the tick is refused.
    keyboard::press(Qt::Key_Down);
    keyboard::press(Qt::Key_Space);
    keyboard::press(Qt::Key_Down);
    keyboard::press(Qt::Key_Space);
    EXPECT_EQ(f.model->selectedDuplicatePaths(), QSet<QString>{set.files[0].url});
    EXPECT_EQ(f.listModel()->index(2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    QAccessibleInterface *refused = QAccessible::queryAccessibleInterface(f.list())->child(2);
    EXPECT_FALSE(refused->state().checked);

    // The row a reader is on says why, not only the line below the list.
    const std::optional<QString> why = f.model->duplicateMessage();
    ASSERT_TRUE(why.has_value());
    // The row's usual description. After a refusal the message comes before it with a space
    // between, so the usual text is not lost.
    const QString plain = StorageFileListModel::fileDescription(set.files[1]);
    EXPECT_EQ(refused->text(QAccessible::Description), *why + u' ' + plain);
    // Until the focus moves on.
    keyboard::press(Qt::Key_Up);
    EXPECT_EQ(refused->text(QAccessible::Description), plain);
    // The message does not travel with the focus: the row now current reads its usual description.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.list())->child(1)->text(QAccessible::Description),
              StorageFileListModel::fileDescription(set.files[0]));
}

// A refresh lists the processes anew; the focus stays on the process it was
// on, or goes on from the nearest row when that process has ended.
TEST(PaintedListKeyboardTest, TheFocusedProcessKeepsItsRowAcrossARefresh)
{
    performancefixture::Screen screen;
    ProcessActivityCard card(*screen.viewModel);
    // Id, name and CPU use vary; the missing path and the memory figure are the same throughout,
    // as these checks do not depend on them.
    const auto process = [](qint32 id, const QString &name, double cpu) {
        return ResourceProcess{id, name, std::nullopt, cpu, 12 * mebibyte};
    };
    // The lists given to the card are in falling order of CPU use, here 30, 20, 10, so the
    // expected rows hold whether or not the card sorts them itself.
    card.showProcesses({process(10, u"alpha"_s, 30), process(20, u"beta"_s, 20), process(30, u"gamma"_s, 10)}, {});
    card.resize(800, 600);
    ASSERT_TRUE(keyboard::activate(card));
    PaintedListView *list = card.list();
    list->setFocus(Qt::TabFocusReason);
    keyboard::settle();
    keyboard::press(Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().data(Qt::AccessibleTextRole).toString(), u"beta"_s);
    // Fetched once and used across the refreshes: the list's own interface stays while the rows
    // below it change.
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
    // Gives an empty name when no row has the focus, so that a lost focus fails the comparison and
    // no null pointer is used.
    const auto focusedName = [&] {
        QAccessibleInterface *focused = rows->focusChild();
        return focused != nullptr ? focused->text(QAccessible::Name) : QString();
    };

    // New figures move beta to the top: the focus goes with it.
    card.showProcesses({process(20, u"beta"_s, 90), process(10, u"alpha"_s, 30), process(30, u"gamma"_s, 10)}, {});
    // beta had been at row 1, so an index kept by number would now point at alpha.
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(focusedName(), u"beta"_s);

    // beta ends: the row in its place is the current one.
    card.showProcesses({process(10, u"alpha"_s, 30), process(30, u"gamma"_s, 10)}, {});
    ASSERT_TRUE(list->currentIndex().isValid());
    // beta ended at row 0, and alpha has moved up into that row.
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(focusedName(), u"alpha"_s);
    keyboard::press(Qt::Key_Down);
    EXPECT_EQ(focusedName(), u"gamma"_s);
    // The last row ends: its neighbour above takes over.
    card.showProcesses({process(10, u"alpha"_s, 30)}, {});
    // gamma was at row 1 and just row 0 is left, so the row number has to be brought back into
    // range.
    EXPECT_EQ(focusedName(), u"alpha"_s);
}

// The ring shows only while the list has the focus from the keyboard, 3:1 or
// more against the row beneath it, in every theme.
TEST(PaintedListKeyboardTest, TheFocusRingStandsOutAndGoesWithTheFocus)
{
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark, AppTheme::mild}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        storagescreens::PageFixture<LargeFilesView> f;
        f.model->setLargeFiles({storagescreens::fileItem(u"/data/movies/holiday.mov"_s, 150 * mebibyte)});
        f.model->setLargeFileLastScanDate(storagescreens::scanDate);
        storagescreens::settle();
        // Themes this view alone. The application's theme is untouched, so there is nothing to
        // restore afterwards.
        applyTheme(f.view.get(), theme);
        ASSERT_TRUE(keyboard::activate(*f.view));
        keyboard::settle();
        ASSERT_TRUE(f.list()->isVisible());
        QWidget *viewport = f.list()->viewport();
        // Images compare equal only in the same format, so the grabs are converted to one without
        // alpha. This one, taken before the list is given the focus, is the reference for a row
        // without a ring.
        const QImage before = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);

        f.list()->setFocus(Qt::TabFocusReason);
        keyboard::settle();
        ASSERT_EQ(f.list()->currentIndex().row(), 0);
        const QImage focused = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The sampling point is measured from the delegate's content rectangle, which can differ
        // from the item's full rectangle given by visualRect.
        const QRect row = StorageFileListDelegate::contentRect(f.listModel()->index(0),
                                                               f.list()->visualRect(f.listModel()->index(0)));
        // Halfway down the row's leading edge, in the ring's middle.
        const QPoint onRing(row.left() + rowhighlight::focusInset + rowhighlight::focusWidth / 2, row.center().y());
        // Reads the same pixel with and without the ring, so the ratio sets the ring against the
        // very background it covers.
        const double ratio = contrastRatio(focused.pixel(onRing), before.pixel(onRing));
        EXPECT_GE(ratio, 3.0) << QColor(focused.pixel(onRing)).name().toStdString() << " on "
                              << QColor(before.pixel(onRing)).name().toStdString();

        const auto shown = [&] { return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32); };

        // A click on the row's body keeps the focus but not the ring, until
        // the next key.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, row.center());
        keyboard::settle();
        ASSERT_TRUE(f.list()->hasFocus());
        // Compares the whole viewport with the reference, so a stray remnant of the ring at other
        // points would show up too.
        EXPECT_EQ(shown(), before);
        // With one row in the list Home has nowhere to go, so the key can bring back the ring but
        // not move it.
        keyboard::press(Qt::Key_Home);
        EXPECT_EQ(shown(), focused);

        f.view->setFocus(Qt::TabFocusReason);
        keyboard::settle();
        ASSERT_FALSE(f.list()->hasFocus());
        EXPECT_EQ(shown(), before);
    }
}

// A ticked row is marked by a bar at its leading edge over a tint, the
// focused one by a ring: a ticked row has no ring-like border, in any theme.
TEST(PaintedListKeyboardTest, ATickedRowDoesNotLookFocused)
{
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark, AppTheme::mild}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        storagescreens::PageFixture<LargeFilesView> f;
        // Three rows for three looks: the first is ticked, the second gets the focus, and the
        // third stays plain as the measure for both.
        const QList<StorageFileItem> files{
            storagescreens::fileItem(u"/data/movies/a.mov"_s, 300 * mebibyte),
            storagescreens::fileItem(u"/data/movies/b.mov"_s, 200 * mebibyte),
            storagescreens::fileItem(u"/data/movies/c.mov"_s, 100 * mebibyte),
        };
        f.model->setLargeFiles(files);
        f.model->setLargeFileLastScanDate(storagescreens::scanDate);
        // Ticked through the model, so that no key or click has touched the row whose look is
        // examined.
        f.model->setSelectedLargeFilePaths({files[0].url});
        storagescreens::settle();
        applyTheme(f.view.get(), theme);
        ASSERT_TRUE(keyboard::activate(*f.view));
        f.list()->setFocus(Qt::TabFocusReason);
        keyboard::settle();
        // Moves the focus off the ticked row 0; otherwise the tick and the ring would be on the
        // same row and could not be told apart.
        keyboard::press(Qt::Key_Down);
        ASSERT_EQ(f.list()->currentIndex().row(), 1);
        const QImage shown = f.list()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto rowRect = [&](int row) {
            const QModelIndex index = f.listModel()->index(row);
            return StorageFileListDelegate::contentRect(index, f.list()->visualRect(index));
        };
        const QRect ticked = rowRect(0);
        const QRect focused = rowRect(1);
        const QRect plain = rowRect(2);
        // The most a row stands out from the plain one, down its top edge
        // where a ring would be, and at its leading edge halfway down.
        const auto topEdge = [&](const QRect &row) {
            double most = 0;
            // Goes down from the edge through the inset and the full width of a ring, and keeps
            // the strongest contrast. The plain row is read at the same depth, so whatever both
            // rows draw there gives a ratio of 1 and does not count.
            for (int dy = 0; dy <= rowhighlight::focusInset + rowhighlight::focusWidth; ++dy) {
                most = std::max(most, contrastRatio(shown.pixel(row.center().x(), row.top() + dy),
                                                    shown.pixel(plain.center().x(), plain.top() + dy)));
            }
            return most;
        };
        // Samples two pixels in from the side and halfway down, where the bar of a ticked row lies
        // and the rounded corners are far off.
        const auto leadingEdge = [&](const QRect &row) {
            return contrastRatio(shown.pixel(row.left() + 2, row.center().y()),
                                 shown.pixel(plain.left() + 2, plain.center().y()));
        };
        EXPECT_GE(topEdge(focused), 3.0);
        // A bound and not an equality, because the tint may shift the colour along the top edge a
        // little without looking like a ring.
        EXPECT_LT(topEdge(ticked), 3.0);
        EXPECT_GE(leadingEdge(ticked), 3.0);
    }
}

// Controls in the header come before the rows in the tab order, and what
// follows the list in the page after them, whenever the header was set.
TEST(PaintedListKeyboardTest, TheHeadersControlsComeJustBeforeTheRows)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *above = new QPushButton(u"Above"_s);
    column->addWidget(above);
    auto *list = new PaintedListView;
    QStringListModel rows({u"one"_s, u"two"_s});
    list->setModel(&rows);
    column->addWidget(list);
    auto *below = new QPushButton(u"Below"_s);
    column->addWidget(below);

    auto *header = new QWidget;
    auto *controls = new QHBoxLayout(header);
    auto *first = new QPushButton(u"First"_s);
    auto *second = new QPushButton(u"Second"_s);
    controls->addWidget(first);
    controls->addWidget(second);
    // Set after below has joined the page. Qt's default tab order follows the order in which
    // widgets were added, which would put the header's buttons after below, so the list has to
    // place them itself.
    list->setHeader(header);
    page.resize(400, 300);
    ASSERT_TRUE(keyboard::activate(page));
    above->setFocus(Qt::TabFocusReason);

    // Starts with the widget focused now; four presses of Tab add four more, which gives the five
    // entries compared below.
    QList<QWidget *> order{keyboard::focused()};
    for (int i = 0; i < 4; ++i) {
        keyboard::press(Qt::Key_Tab);
        order.append(keyboard::focused());
    }
    EXPECT_EQ(order, (QList<QWidget *>{above, first, second, list, below}));
}
