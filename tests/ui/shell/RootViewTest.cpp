#include "app/SettingsWindow.h"
#include "ui/support/ShellFixture.h"
#include "ui/performance/PerformanceView.h"
#include "ui/storage/DuplicateFilesView.h"
#include "ui/storage/LargeFilesView.h"
#include "ui/uninstaller/UninstallerView.h"
#include "ui/cleanup/CleanupReviewView.h"
#include "ui/overview/DashboardView.h"
#include "ui/shell/RootView.h"
#include "ui/setup/HistoryView.h"
#include "ui/setup/OnboardingView.h"
#include "ui/setup/SettingsView.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <qtestspontaneevent.h>

#include <map>
#include <typeinfo>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(RootViewTest, EachDestinationShowsItsOwnScreen)
{
    Shell shell;
    RootView &root = shell.app->mainWindow();
    const std::map<SidebarDestination, const std::type_info *> screens{
        {SidebarDestination::overview, &typeid(DashboardView)},
        {SidebarDestination::scan, &typeid(CleanupReviewView)},
        {SidebarDestination::largeFiles, &typeid(LargeFilesView)},
        {SidebarDestination::duplicates, &typeid(DuplicateFilesView)},
        {SidebarDestination::uninstall, &typeid(UninstallerView)},
        {SidebarDestination::performance, &typeid(PerformanceView)},
        {SidebarDestination::history, &typeid(HistoryView)},
        {SidebarDestination::settings, &typeid(SettingsView)},
    };
    for (const SidebarDestination destination : allCases<SidebarDestination>()) {
        SCOPED_TRACE(rawValue(destination).toStdString());
        shell.viewModel().setDestination(destination);
        QWidget *screen = root.currentScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(typeid(*screen), *screens.at(destination));
        // Settings shows what the Settings window shows.
        if (destination == SidebarDestination::settings) {
            QWidget *windowContent = shell.app->settingsWindow().content();
            EXPECT_EQ(typeid(*screen), typeid(*windowContent));
            EXPECT_NE(screen, windowContent);
        }
    }
}

TEST(RootViewTest, ReenteringADestinationBuildsItsScreenAfreshWhileTheStateStays)
{
    Shell shell;
    shell.app->showMainWindow();
    RootView &root = shell.app->mainWindow();
    AppViewModel &state = shell.viewModel();
    const QList<CleanupFinding> findings = shellfixture::sampleFindings(shell.fixture.homePath());
    shellfixture::publishScanResult(state, findings);
    state.setSearchText(u"log"_s);
    const QSet<QUuid> selection = state.selectedFindingIDs();

    QPointer<QWidget> first = root.currentScreen();
    auto *dashboard = dynamic_cast<DashboardView *>(first.data());
    ASSERT_NE(dashboard, nullptr);
    // Leaving from a button of the screen itself must not pull it from under
    // the click.
    dashboard->performanceButton()->click();
    EXPECT_EQ(state.destination(), SidebarDestination::performance);
    runDeferredDeletes();
    EXPECT_TRUE(first.isNull());

    state.setDestination(SidebarDestination::overview);
    QPointer<QWidget> second = root.currentScreen();
    ASSERT_NE(dynamic_cast<DashboardView *>(second.data()), nullptr);
    state.setDestination(SidebarDestination::history);
    state.setDestination(SidebarDestination::overview);
    runDeferredDeletes();
    EXPECT_TRUE(second.isNull());
    EXPECT_NE(root.currentScreen(), nullptr);

    EXPECT_EQ(state.findings(), findings);
    EXPECT_EQ(state.selectedFindingIDs(), selection);
    EXPECT_EQ(state.searchText(), u"log"_s);
}

TEST(RootViewTest, FirstRunSheetLeavesOnlyThroughItsOwnButton)
{
    Shell shell(u"light"_s, false);
    AppViewModel &state = shell.viewModel();
    ASSERT_TRUE(state.showsWelcome());
    shell.app->showMainWindow();
    RootView &root = shell.app->mainWindow();
    QPointer<QDialog> sheet = root.welcomeSheet();
    ASSERT_FALSE(sheet.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &root);

    // Escape and the window's close button (a close from the window system)
    // do nothing.
    QTest::keyClick(sheet, Qt::Key_Escape);
    QCloseEvent closeButton;
    QSpontaneKeyEvent::setSpontaneous(&closeButton);
    // notify(), as QTest does: sendEvent() would clear the flag.
    qApp->notify(sheet, &closeButton);
    EXPECT_FALSE(closeButton.isAccepted());
    QCoreApplication::processEvents();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(state.showsWelcome());

    auto *setup = dynamic_cast<OnboardingView *>(sheet.data());
    ASSERT_NE(setup, nullptr);
    setup->finish(DiagnosticOutcome::skipped);
    EXPECT_FALSE(state.showsWelcome());
    EXPECT_TRUE(shell.fixture.defaults.boolValue(u"orvelo.folderAccessSetup.v2"_s));
    runDeferredDeletes();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(root.welcomeSheet(), nullptr);

    // Set again by another operation, the sheet comes back.
    state.setShowsWelcome(true);
    ASSERT_NE(root.welcomeSheet(), nullptr);
    EXPECT_TRUE(root.welcomeSheet()->isVisible());
}

// Opened from the window's show event, the sheet was shown before the window
// was raised, and ended up behind it without a window manager.
TEST(RootViewTest, FirstRunSheetIsPresentedOverTheShownWindowAndCentredOnIt)
{
    Shell shell(u"light"_s, false);
    RootView &root = shell.app->mainWindow();
    root.move(100, 80);
    root.show();
    // Not from inside show(): whoever shows the window raises it next.
    EXPECT_EQ(root.welcomeSheet(), nullptr);
    QCoreApplication::processEvents();
    QDialog *sheet = root.welcomeSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->parentWidget(), &root);
    const QPoint offset = sheet->geometry().center() - root.geometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();

    // A window manager places the window after it is shown: the sheet follows.
    root.move(300, 200);
    QCoreApplication::processEvents();
    const QPoint moved = sheet->geometry().center() - root.geometry().center();
    EXPECT_LE(moved.manhattanLength(), 4) << moved.x() << "," << moved.y();

    // The app's own way in presents it at once, after raising the window.
    Shell other(u"light"_s, false);
    other.app->showMainWindow();
    ASSERT_NE(other.app->mainWindow().welcomeSheet(), nullptr);
    EXPECT_TRUE(other.app->mainWindow().welcomeSheet()->isVisible());
}

TEST(RootViewTest, QuittingStillWorksWhileTheSheetIsUp)
{
    Shell shell(u"light"_s, false);
    shell.app->showMainWindow();
    ASSERT_NE(shell.app->mainWindow().welcomeSheet(), nullptr);
    QObject scope;
    QTimer::singleShot(0, &scope, &QCoreApplication::quit);
    // A quit refused by the sheet would leave exec() running until this fires.
    QTimer::singleShot(3000, &scope, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
}
