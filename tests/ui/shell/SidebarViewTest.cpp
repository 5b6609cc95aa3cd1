/*
 * Checks that the sidebar's list and the app's current destination stay in step. The first test
 * reads a bare SidebarModel row by row; the others build a whole Shell, show its main window and
 * drive it by mouse, by key or through the view model. A change made at one end, in the list or in
 * the view model's destination, is then read back at the other. The last test also listens to the
 * accessibility events the list sends, which depend on whether it has the focus.
 */
#include "ui/support/AccessibleEvents.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/support/ShellFixture.h"
#include "ui/overview/DashboardView.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SidebarModel.h"
#include "ui/shell/SidebarView.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

void clickRow(QListView *list, const QModelIndex &index)
{
    // visualRect() gives viewport coordinates, and an item view takes its mouse events on the
    // viewport, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// Gives nullopt when no row or more than one row is selected, so comparing the result with a
// destination also proves that the selection is a single row.
std::optional<SidebarDestination> selectedDestination(const SidebarView &sidebar)
{
    const QModelIndexList selected = sidebar.list()->selectionModel()->selectedIndexes();
    if (selected.size() != 1) {
        return std::nullopt;
    }
    return sidebar.model()->destination(selected.first());
}

} // namespace

TEST(SidebarViewTest, RowsFollowTheSectionsInOrder)
{
    SidebarModel model;
    // Watches the model for breaches of the item model contract while the test reads it; in Fatal
    // mode a breach aborts the run instead of failing one expectation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    using Kind = SidebarModel::RowKind;
    const std::pair<Kind, QString> expected[] = {
        {Kind::destination, u"Overview"_s},      {Kind::header, u"Cleanup & Storage"_s},
        {Kind::destination, u"Cleanup Review"_s}, {Kind::destination, u"Large Files"_s},
        {Kind::destination, u"Duplicate Files"_s}, {Kind::destination, u"App Uninstaller"_s},
        {Kind::header, u"Velmor"_s},             {Kind::destination, u"Performance"_s},
        {Kind::gap, QString()},                  {Kind::destination, u"History"_s},
        {Kind::destination, u"Settings"_s},
    };
    // An assertion, since the loop below indexes the expected rows by the model's own row count
    // and would read past their end if the model had more.
    ASSERT_EQ(model.rowCount(), int(std::size(expected)));
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        EXPECT_EQ(model.kind(row), expected[row].first) << row;
        // The gap matches whether its data is an empty string or no value at all, as toString()
        // gives an empty string for both.
        EXPECT_EQ(index.data().toString(), expected[row].second) << row;
        EXPECT_EQ(model.flags(index).testFlag(Qt::ItemIsSelectable),
                  expected[row].first == Kind::destination)
            << row;
    }
    // Every destination has exactly one row, in the order of the enumeration.
    int previous = -1;
    for (const SidebarDestination destination : allCases<SidebarDestination>()) {
        const QModelIndex index = model.indexOf(destination);
        ASSERT_TRUE(index.isValid());
        // Starting from -1 lets Overview pass at row 0. The rows then rise 0, 2, 3, 4, 5, 7, 9,
        // 10, and a strict comparison also rejects two destinations that share a row.
        EXPECT_GT(index.row(), previous);
        previous = index.row();
        EXPECT_EQ(index.data(SidebarModel::SymbolRole).toString(), symbol(destination));
    }
}

TEST(SidebarViewTest, SelectionAndDestinationFollowEachOther)
{
    Shell shell;
    shell.app->showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell.app->mainWindow()));
    SidebarView &sidebar = *shell.app->mainWindow().sidebar();
    AppViewModel &state = shell.viewModel();
    EXPECT_EQ(selectedDestination(sidebar), SidebarDestination::overview);

    // The list sets the destination.
    clickRow(sidebar.list(), sidebar.model()->indexOf(SidebarDestination::history));
    EXPECT_EQ(state.destination(), SidebarDestination::history);

    // A heading cannot be chosen: the selection stays where it was.
    clickRow(sidebar.list(), sidebar.model()->index(1));
    // Row 1 is the "Cleanup & Storage" heading, so the click just made must change neither the
    // destination nor the selection.
    EXPECT_EQ(state.destination(), SidebarDestination::history);
    EXPECT_EQ(selectedDestination(sidebar), SidebarDestination::history);

    // The arrow keys pass over headings and the gap.
    state.setDestination(SidebarDestination::overview);
    sidebar.list()->setFocus();
    QTest::keyClick(sidebar.list(), Qt::Key_Down);
    // Overview is row 0 and row 1 a heading, so one Down lands on row 2, Cleanup Review.
    EXPECT_EQ(state.destination(), SidebarDestination::scan);
    state.setDestination(SidebarDestination::performance);
    QTest::keyClick(sidebar.list(), Qt::Key_Down);
    // From Performance at row 7, one Down skips the gap at row 8 and reaches History at row 9.
    EXPECT_EQ(state.destination(), SidebarDestination::history);
    // End goes to the last destination; Space and Return keep it.
    QTest::keyClick(sidebar.list(), Qt::Key_End);
    EXPECT_EQ(state.destination(), SidebarDestination::settings);
    QTest::keyClick(sidebar.list(), Qt::Key_Space);
    QTest::keyClick(sidebar.list(), Qt::Key_Return);
    EXPECT_EQ(state.destination(), SidebarDestination::settings);
    EXPECT_EQ(selectedDestination(sidebar), SidebarDestination::settings);

    // The destination moves the selection, and only the current row is semibold.
    state.setDestination(SidebarDestination::largeFiles);
    EXPECT_EQ(selectedDestination(sidebar), SidebarDestination::largeFiles);
    for (const SidebarDestination destination : allCases<SidebarDestination>()) {
        const QFont font = sidebar.model()->indexOf(destination).data(Qt::FontRole).value<QFont>();
        EXPECT_EQ(font.weight(), destination == SidebarDestination::largeFiles ? QFont::DemiBold
                                                                               : QFont::Normal);
        // The size holds for the current row and the others alike; pixelSize() would return -1 for
        // a font set in points.
        EXPECT_EQ(font.pixelSize(), 14);
    }
}

TEST(SidebarViewTest, ScanFromTheDashboardSelectsTheReview)
{
    Shell shell;
    shell.app->showMainWindow();
    AppViewModel &state = shell.viewModel();
    auto *dashboard = dynamic_cast<DashboardView *>(shell.app->mainWindow().currentScreen());
    ASSERT_NE(dashboard, nullptr);
    dashboard->scanButton()->click();
    // click() runs the button's handlers before it returns, so the destination is checked without
    // waiting, whether or not the scan has ended.
    EXPECT_EQ(state.destination(), SidebarDestination::scan);
    SidebarView &sidebar = *shell.app->mainWindow().sidebar();
    EXPECT_EQ(selectedDestination(sidebar), SidebarDestination::scan);
    EXPECT_TRUE(sidebar.model()->indexOf(SidebarDestination::scan).data(SidebarModel::CurrentRole).toBool());
    // The scan of the empty temporary home ends on its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.activity() == AppActivity::idle; }, 10'000));
}

// The sidebar follows a destination chosen on a page without a word to a
// reader, whose focus stays on the page; with the focus, its new current
// row is announced as focused.
TEST(SidebarViewTest, ANewCurrentRowIsAnnouncedOnlyWhileTheListHasTheFocus)
{
    Shell shell;
    shell.app->showMainWindow();
    RootView &window = shell.app->mainWindow();
    ASSERT_TRUE(keyboard::activate(window));
    auto *dashboard = dynamic_cast<DashboardView *>(window.currentScreen());
    ASSERT_NE(dashboard, nullptr);
    QListView *list = window.sidebar()->list();
    dashboard->scanButton()->setFocus(Qt::TabFocusReason);
    testsupport::settle();
    ASSERT_FALSE(list->hasFocus());

    // Created once the focus rests on the dashboard's button, to keep the events of the setup out
    // of the check below.
    AccessibleEvents events;
    shell.viewModel().setDestination(SidebarDestination::history);
    testsupport::settle();
    // The selection must really have moved, or the absence of focus events below would prove
    // nothing.
    ASSERT_EQ(selectedDestination(*window.sidebar()), SidebarDestination::history);
    EXPECT_TRUE(events.about(list, QAccessible::Focus).isEmpty());

    list->setFocus(Qt::TabFocusReason);
    testsupport::settle();
    // Drops what giving the list the focus announced, leaving only the events that the Up key
    // causes.
    events.clear();
    keyboard::press(Qt::Key_Up);
    testsupport::settle();
    const QList<AccessibleEvents::Event> focused = events.about(list, QAccessible::Focus);
    ASSERT_FALSE(focused.isEmpty());
    // The list has one column and no headers, so an accessible child's index equals its row. The
    // last event counts, as more than one may arrive before the focus settles.
    EXPECT_EQ(focused.last().child, list->currentIndex().row());
}
