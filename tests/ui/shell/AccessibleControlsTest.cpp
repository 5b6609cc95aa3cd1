/*
 * Checks what a screen reader is told about the main window's controls, by reading names, roles,
 * states and actions from their QAccessible interfaces and comparing them with the widgets and the
 * view model. Apart from the memory chart, which is tested as a bare card, the tests build a
 * Shell, show its main window, switch to a destination and look controls up below that screen. The
 * window has to be shown before focus or visibility is checked. The last test passes scene
 * factories to a shared helper, each with a control and a function that puts the resulting state
 * into one string.
 */
#include "ui/support/AccessibleActions.h"
#include "ui/support/ShellFixture.h"
#include "app/SettingsWindow.h"
#include "ui/performance/MemoryTrendCard.h"
#include "ui/performance/PerformanceView.h"
#include "ui/setup/SettingsView.h"
#include "ui/setup/ThemeSwatch.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SidebarModel.h"
#include "ui/shell/SidebarView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QListView>
#include <QPushButton>
#include <QChartView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

// EXPECT_NE records a missing interface but does not stop the test, since ASSERT_NE cannot be used
// in a function that returns a value. Null still reaches the caller, so callers that need the
// interface for more checks assert on it themselves.
QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *found = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(found, nullptr);
    return found;
}

} // namespace

// Fields and pickers are named after what the eye reads beside or in them.
// Escape empties a filter field that holds text, as its clear button does,
// and in an empty one goes on to the window.
TEST(AccessibleControlsTest, FieldsAndPickersAreNamedAfterTheirVisibleTextAndEscapeClearsAField)
{
    // `objectName` finds the widget and `name` is what a reader should hear. The two scopePicker
    // rows do not mix, because the search starts at the screen of their destination.
    struct Case {
        SidebarDestination destination;
        const char *objectName;
        QString name;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {SidebarDestination::scan, "filterField", u"Filter results"_s, QAccessible::EditableText},
        {SidebarDestination::uninstall, "applicationSearchField", u"Find an app"_s, QAccessible::EditableText},
        {SidebarDestination::largeFiles, "scopePicker", u"Folders to search"_s, QAccessible::ComboBox},
        {SidebarDestination::duplicates, "scopePicker", u"Folders to search"_s, QAccessible::ComboBox},
        {SidebarDestination::performance, "processSearch", u"Search processes"_s, QAccessible::EditableText},
        {SidebarDestination::performance, "processSort", u"Sort by"_s, QAccessible::ComboBox},
        {SidebarDestination::performance, "startupSearch", u"Filter items"_s, QAccessible::EditableText},
    };
    Shell shell;
    shell.app->showMainWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objectName);
        QWidget *screen = shellfixture::shownScreen(shell, c.destination);
        ASSERT_NE(screen, nullptr);
        auto *control = screen->findChild<QWidget *>(QLatin1String(c.objectName));
        ASSERT_NE(control, nullptr);
        QAccessibleInterface *field = accessible(control);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(QAccessible::Name), c.name);
        EXPECT_EQ(field->role(), c.role);
        // Only text fields pass this cast. A combo box has been checked in full by now, so the
        // loop goes on to the next case.
        auto *text = qobject_cast<QLineEdit *>(control);
        if (text == nullptr) {
            continue;
        }
        // A field's clear button says what it does.
        for (QToolButton *clear : control->findChildren<QToolButton *>()) {
            EXPECT_EQ(accessible(clear)->text(QAccessible::Name), u"Clear text"_s);
        }
        QTest::keyClicks(text, u"atlas"_s);
        // The field must really hold text here, or the first Escape below would find it empty and
        // test the wrong case.
        ASSERT_EQ(text->text(), u"atlas"_s);
        // The event is built and sent by hand because the test needs to read afterwards whether it
        // was accepted, which QTest::keyClick does not report.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(text, &escape);
        EXPECT_TRUE(escape.isAccepted());
        EXPECT_TRUE(text->text().isEmpty());
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(text, &again);
        // Qt offers a key that a widget ignores to its parents, up to the window. Still unaccepted
        // here means that the empty field left the key alone and no parent took it.
        EXPECT_FALSE(again.isAccepted());
    }
}

// The memory chart is nothing to work with: no Tab stop, but named, with
// its readings in words for a screen reader.
TEST(AccessibleControlsTest, TheMemoryChartIsDescribedAndNoTabStop)
{
    MemoryTrendCard card;
    // Makes a reading on one fixed day at 14:`minute`, so at(20, 41) is 41 percent at 14:20. Fixed
    // times keep the expected description the same on every run.
    const auto at = [](int minute, int percent) {
        return MemoryReading{Date::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(14, minute))), percent, {}};
    };
    // The latest value, 58, is neither the lowest nor the highest, and the first, 55, is none of
    // the three. A description that mixed up the readings would therefore not match "lowest 41%,
    // highest 63%, latest 58%". From 14:10 to 14:40 is also the 30 minutes in the name.
    card.setHistory({at(10, 55), at(20, 41), at(30, 63), at(40, 58)});
    ASSERT_TRUE(card.showsChart());
    QWidget *chart = card.chartView();
    // Tests the TabFocus bit and not the whole policy, so StrongFocus, which includes that bit,
    // would fail too, while a policy of clicks only would pass.
    EXPECT_FALSE(chart->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface *described = accessible(chart);
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->text(QAccessible::Name), u"Available memory percentage over the last 30 minutes"_s);
    EXPECT_EQ(described->text(QAccessible::Description),
              u"From 14:10 to 14:40: lowest 41%, highest 63%, latest 58%"_s);
}

// The sidebar is a named list whose headings are headings a reader cannot
// choose, and whose destinations are list items with the selection state.
TEST(AccessibleControlsTest, SidebarHeadingsAreHeadingsAndDestinationsAreChoosableItems)
{
    Shell shell;
    shell.app->showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell.app->mainWindow()));
    SidebarView &sidebar = *shell.app->mainWindow().sidebar();
    QAccessibleInterface *list = accessible(sidebar.list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), u"Sidebar"_s);
    // Headings and gaps count as children too, one for each model row. The loop below relies on
    // this when it uses one number for both child(row) and kind(row).
    ASSERT_EQ(list->childCount(), sidebar.model()->rowCount());

    // The destination is set through the view model and not by a click, so the selection state
    // read below has to follow the model.
    shell.viewModel().setDestination(SidebarDestination::largeFiles);
    sidebar.list()->setFocus();
    const int chosen = sidebar.model()->indexOf(SidebarDestination::largeFiles).row();
    for (int row = 0; row < list->childCount(); ++row) {
        SCOPED_TRACE(row);
        QAccessibleInterface *item = list->child(row);
        ASSERT_NE(item, nullptr);
        // The way back from child to row must agree with the way there, and the parent must be the
        // same list interface.
        EXPECT_EQ(list->indexOfChild(item), row);
        EXPECT_EQ(item->parent(), list);
        const QAccessible::State state = item->state();
        // The row's kind in the model decides what a reader must find: a heading without selection
        // or action, a selectable list item with an action, or a plain separator.
        switch (sidebar.model()->kind(row)) {
        case SidebarModel::RowKind::header:
            EXPECT_EQ(item->role(), QAccessible::Heading);
            EXPECT_FALSE(item->text(QAccessible::Name).isEmpty());
            EXPECT_FALSE(state.selectable);
            EXPECT_FALSE(state.selected);
            EXPECT_EQ(item->actionInterface(), nullptr);
            break;
        case SidebarModel::RowKind::destination:
            EXPECT_EQ(item->role(), QAccessible::ListItem);
            EXPECT_EQ(item->text(QAccessible::Name), sidebar.model()->index(row).data().toString());
            EXPECT_TRUE(state.selectable);
            // State flags are one-bit integers, so bool() turns them into something that compares
            // with a bool. Only the row of largeFiles may be selected.
            EXPECT_EQ(bool(state.selected), row == chosen);
            // Whether the list really has the focus depends on its window being active. Asking
            // hasFocus() lets the check hold either way: without the focus, no row may claim it.
            EXPECT_EQ(bool(state.focused), row == chosen && sidebar.list()->hasFocus());
            EXPECT_NE(item->actionInterface(), nullptr);
            break;
        case SidebarModel::RowKind::gap:
            EXPECT_EQ(item->role(), QAccessible::Separator);
            EXPECT_FALSE(state.selectable);
            break;
        }
    }
    // A reader's press on a destination goes there.
    const int history = sidebar.model()->indexOf(SidebarDestination::history).row();
    // The destination is checked straight afterwards with no events processed between, so the
    // press has to take effect before doAction() returns.
    list->child(history)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(shell.viewModel().destination(), SidebarDestination::history);
}

// The theme and the performance section are one choice among several:
// radio buttons, exactly one checked, and the arrow keys change the choice.
TEST(AccessibleControlsTest, ThemeAndSectionChoicesAreExclusiveRadioButtons)
{
    Shell shell;
    shell.app->showMainWindow();

    auto *settings = dynamic_cast<SettingsView *>(shellfixture::shownScreen(shell, SidebarDestination::settings));
    ASSERT_NE(settings, nullptr);
    const QList<ThemeSwatch *> swatches = settings->swatches();
    // The indexes 0 and 1 used below depend on this size, and on the list keeping the order in
    // which the arrow keys move.
    ASSERT_EQ(swatches.size(), 3);
    for (ThemeSwatch *swatch : swatches) {
        QAccessibleInterface *choice = accessible(swatch);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->role(), QAccessible::RadioButton);
        EXPECT_TRUE(choice->state().checkable);
        // A fresh Shell starts on the light theme, so exactly that swatch reports itself checked.
        EXPECT_EQ(bool(choice->state().checked), swatch->theme() == AppTheme::light);
        EXPECT_EQ(choice->text(QAccessible::Name), title(swatch->theme()) + u" appearance"_s);
    }
    swatches[0]->setFocus();
    // Right on the first swatch both moves to the second and chooses it: the stored name becomes
    // "mild" with no further key.
    QTest::keyClick(swatches[0], Qt::Key_Right);
    EXPECT_EQ(shell.viewModel().storedThemeName(), u"mild"_s);
    // state() returns a copy, so both swatches are asked again after the key. One must gain the
    // check and the other lose it, or the choice would not be exclusive.
    EXPECT_TRUE(accessible(swatches[1])->state().checked);
    EXPECT_FALSE(accessible(swatches[0])->state().checked);

    QWidget *performance = shellfixture::shownScreen(shell, SidebarDestination::performance);
    ASSERT_NE(performance, nullptr);
    auto *insights = performance->findChild<QPushButton *>(u"section.Insights"_s);
    auto *startup = performance->findChild<QPushButton *>(u"section.Startup Items"_s);
    ASSERT_NE(insights, nullptr);
    ASSERT_NE(startup, nullptr);
    for (QPushButton *segment : {insights, startup}) {
        EXPECT_EQ(accessible(segment)->role(), QAccessible::RadioButton);
    }
    // Insights is the section shown at first. This has to hold for the later check, that choosing
    // Startup Items unchecks it, to mean anything.
    EXPECT_TRUE(accessible(insights)->state().checked);
    startup->setFocus();
    QTest::keyClick(startup, Qt::Key_Space);
    EXPECT_TRUE(accessible(startup)->state().checked);
    EXPECT_FALSE(accessible(insights)->state().checked);
}

// A reader's action on a theme swatch or a section segment does what a click
// does: the theme is stored and shown in both windows, the section shown.
TEST(AccessibleControlsTest, AReadersActionOnAChoiceDoesWhatAClickDoes)
{
    using accessibleactions::Scene;
    // Lists the accessible names of the checked buttons. An exclusive choice gives a single name;
    // two checked at once would give both, parted by a comma, and so show up in the compared
    // state. The const_cast is there because queryAccessibleInterface() takes a non-const object.
    const auto checkedNames = [](const QList<QAbstractButton *> &buttons) {
        QStringList names;
        for (const QAbstractButton *button : buttons) {
            if (button->isChecked()) {
                names.append(QAccessible::queryAccessibleInterface(const_cast<QAbstractButton *>(button))
                                 ->text(QAccessible::Name));
            }
        }
        return names.join(u", "_s);
    };
    // Copies the swatches one by one, because a QList of ThemeSwatch pointers does not convert to
    // a QList of QAbstractButton pointers.
    const auto swatchButtons = [](const QWidget *root) {
        QList<QAbstractButton *> buttons;
        for (ThemeSwatch *swatch : root->findChildren<ThemeSwatch *>()) {
            buttons.append(swatch);
        }
        return buttons;
    };
    {
        SCOPED_TRACE("Dark appearance");
        // Each call of the factory builds a new Shell, so no scene starts with a theme that was
        // chosen in another.
        accessibleactions::expectActionsDoWhatAClickDoes([&] {
            // Shared, because both the Scene and the function inside it hold the Shell. The raw
            // pointers to the page, the window and the swatch point into it and are good only
            // while it lives.
            auto shell = std::make_shared<Shell>();
            shell->app->showMainWindow();
            QWidget *page = shellfixture::shownScreen(*shell, SidebarDestination::settings);
            QWidget *window = &shell->app->settingsWindow();
            ThemeSwatch *dark = nullptr;
            for (ThemeSwatch *swatch : page->findChildren<ThemeSwatch *>()) {
                dark = swatch->theme() == AppTheme::dark ? swatch : dark;
            }
            // The state has four parts: the stored theme, the theme the main window shows, and the
            // checked swatch on the page and in the settings window. An action that stored the
            // theme but left one window behind would give a different string. The function
            // captures by value, since it outlives the factory's locals.
            return Scene{shell, dark, [=] {
                             return QStringList{shell->viewModel().storedThemeName(),
                                                rawValue(appTheme(&shell->app->mainWindow())),
                                                checkedNames(swatchButtons(page)),
                                                checkedNames(swatchButtons(window))}
                                 .join(u" | "_s);
                         }};
        });
    }
    {
        SCOPED_TRACE("Startup Items");
        accessibleactions::expectActionsDoWhatAClickDoes([&] {
            auto shell = std::make_shared<Shell>();
            // isVisible() is true only when every parent is shown as well, so the state below
            // could not tell the two sections apart without a shown window.
            shell->app->showMainWindow();
            auto *performance =
                dynamic_cast<PerformanceView *>(shellfixture::shownScreen(*shell, SidebarDestination::performance));
            QList<QAbstractButton *> segments;
            // The order matters: segments[1] below has to be Startup Items, the control that the
            // scene acts on.
            for (const char *name : {"section.Insights", "section.Startup Items"}) {
                segments.append(performance != nullptr ? performance->findChild<QPushButton *>(QLatin1String(name))
                                                       : nullptr);
            }
            // The state joins the section the view reports, the content really visible and the
            // checked segment, so an action that only checked the button without changing the page
            // would not match a click.
            return Scene{shell, segments[1], [=] {
                             return QStringList{rawValue(performance->section()),
                                                performance->startupItems()->isVisible() ? u"startup shown"_s
                                                                                         : u"insights shown"_s,
                                                checkedNames(segments)}
                                 .join(u" | "_s);
                         }};
        });
    }
}
