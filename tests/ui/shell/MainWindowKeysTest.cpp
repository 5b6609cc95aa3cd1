#include "ui/support/KeyboardDriver.h"
#include "ui/support/ShellFixture.h"

#include "gallery/UiAudit.h"
#include "ui/cleanup/CleanupReviewView.h"
#include "ui/kit/KitColor.h"
#include "ui/performance/PerformanceView.h"
#include "ui/setup/SettingsView.h"
#include "ui/setup/ThemeSwatch.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SidebarDelegate.h"
#include "ui/shell/SidebarModel.h"
#include "ui/shell/SidebarView.h"
#include "ui/uninstaller/UninstallerView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

bool showActiveMainWindow(Shell &shell)
{
    shell.app->showMainWindow();
    return keyboard::activate(shell.app->mainWindow());
}

} // namespace

// Return presses the focused button in the main window as in a sheet, and
// leaves a toggle (a segment, a checkbox) to Space.
TEST(MainWindowKeysTest, ReturnPressesTheFocusedButton)
{
    Shell shell;
    ASSERT_TRUE(showActiveMainWindow(shell));
    auto *review = dynamic_cast<CleanupReviewView *>(shellfixture::shownScreen(shell, SidebarDestination::scan));
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(keyboard::tabTo(review->startScanButton()));
    // A scan of the empty home may end before the key's events settle: its
    // date, which no scan has set yet, tells that Return started one.
    ASSERT_FALSE(shell.viewModel().lastScanDate().has_value());
    keyboard::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.viewModel().lastScanDate().has_value(); }, 20'000));
    keyboard::settle();

    QWidget *performance = shellfixture::shownScreen(shell, SidebarDestination::performance);
    ASSERT_NE(performance, nullptr);
    auto *startup = performance->findChild<QPushButton *>(u"section.Startup Items"_s);
    ASSERT_NE(startup, nullptr);
    QTest::keyClick(startup, Qt::Key_Return);
    EXPECT_FALSE(startup->isChecked());
    QTest::keyClick(startup, Qt::Key_Space);
    EXPECT_TRUE(startup->isChecked());
}

// Tab into the appearance choice lands on the theme in force, and the next
// Tab leaves it: one stop, whichever theme is chosen.
TEST(MainWindowKeysTest, TabEntersTheThemeChoiceOnTheChosenTheme)
{
    for (const AppTheme chosen : {AppTheme::light, AppTheme::mild, AppTheme::dark}) {
        SCOPED_TRACE(rawValue(chosen).toStdString());
        Shell shell(rawValue(chosen));
        ASSERT_TRUE(showActiveMainWindow(shell));
        auto *settings = dynamic_cast<SettingsView *>(shellfixture::shownScreen(shell, SidebarDestination::settings));
        ASSERT_NE(settings, nullptr);
        ThemeSwatch *selected = nullptr;
        for (ThemeSwatch *swatch : settings->swatches()) {
            if (swatch->theme() == chosen) {
                selected = swatch;
            }
        }
        ASSERT_NE(selected, nullptr);
        shell.app->mainWindow().sidebar()->list()->setFocus(Qt::TabFocusReason);
        QList<ThemeSwatch *> reached;
        for (int i = 0; i < 40; ++i) {
            keyboard::press(Qt::Key_Tab);
            if (auto *swatch = qobject_cast<ThemeSwatch *>(keyboard::focused())) {
                reached.append(swatch);
            }
        }
        ASSERT_FALSE(reached.isEmpty());
        EXPECT_EQ(reached.first(), selected);
        EXPECT_EQ(reached.count(selected), reached.size());

        // The arrows choose another, which is then the stop.
        ASSERT_TRUE(keyboard::tabTo(selected));
        keyboard::press(chosen == AppTheme::dark ? Qt::Key_Left : Qt::Key_Right);
        auto *next = qobject_cast<ThemeSwatch *>(keyboard::focused());
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, selected);
        EXPECT_TRUE(next->isChecked());
        EXPECT_TRUE(next->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(selected->focusPolicy() & Qt::TabFocus);
    }
}

// The current page stands out from the other rows at 3:1 while the focus
// is elsewhere, by the lists' accent bar along its leading edge.
TEST(MainWindowKeysTest, TheSidebarMarksTheCurrentPageWithoutTheFocus)
{
    for (const AppTheme theme : {AppTheme::light, AppTheme::mild, AppTheme::dark}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        Shell shell(rawValue(theme));
        ASSERT_TRUE(showActiveMainWindow(shell));
        SidebarView &sidebar = *shell.app->mainWindow().sidebar();
        shell.viewModel().setDestination(SidebarDestination::largeFiles);
        keyboard::settle();
        if (sidebar.list()->hasFocus()) {
            keyboard::press(Qt::Key_Tab);
        }
        ASSERT_FALSE(sidebar.list()->hasFocus());
        QListView *list = sidebar.list();
        const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect current = list->visualRect(sidebar.model()->indexOf(SidebarDestination::largeFiles));
        const QRect other = list->visualRect(sidebar.model()->indexOf(SidebarDestination::duplicates));
        const int edge = SidebarDelegate::highlightInset + 1;
        const QRgb mark = shown.pixel(edge, current.center().y());
        const QRgb plain = shown.pixel(edge, other.center().y());
        EXPECT_GE(contrastRatio(mark, plain), 3.0)
            << QColor(mark).name().toStdString() << " on " << QColor(plain).name().toStdString();
    }
}
