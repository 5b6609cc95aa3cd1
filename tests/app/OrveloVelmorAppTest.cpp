#include "app/SettingsWindow.h"
#include "gallery/AccessibleSweep.h"
#include "ui/support/ShellFixture.h"
#include "ui/kit/KitColor.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SidebarModel.h"
#include "ui/shell/SidebarView.h"
#include "ui/setup/SettingsView.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/setup/OnboardingView.h"
#include "ui/support/KeyboardDriver.h"

#include <gtest/gtest.h>

#include "support/Gate.h"
#include "support/PrivateBus.h"
#include "support/ReleaseGuard.h"
#include "support/SteadyProcesses.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QJsonValue>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

// Compared at 8 bits a channel, as painted.
QRgb pixelAt(QWidget *widget, QPoint point)
{
    return widget->grab().toImage().pixel(point);
}

QWidget *screenArea(const Shell &shell)
{
    return shell.app->mainWindow().findChild<QWidget *>(u"screenArea"_s);
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
    Q_OBJECT

public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return false;
    }
};

} // namespace

TEST(OrveloVelmorAppTest, StoredThemeTextNamesTheThemeOrFallsBackToLight)
{
    struct Case {
        QJsonValue stored;
        AppTheme expected;
    };
    const Case cases[] = {
        {u"light"_s, AppTheme::light}, {u"mild"_s, AppTheme::mild},
        {u"dark"_s, AppTheme::dark},   {u"Dark"_s, AppTheme::light},
        {u""_s, AppTheme::light},      {u"sepia"_s, AppTheme::light},
        {QJsonValue(true), AppTheme::light}, {QJsonValue(QJsonValue::Null), AppTheme::light},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toVariant().toString().toStdString());
        Shell shell;
        shell.fixture.defaults.setValue(OrveloVelmorApp::themeKey, c.stored);
        EXPECT_EQ(shell.app->theme(), c.expected);
        // The appearance and the roles both follow: the palette is light or
        // dark, and the screen area paints the theme's canvas.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window),
                  kitColor(KitColor::windowBackground, c.expected));
        shell.app->showMainWindow();
        EXPECT_EQ(pixelAt(screenArea(shell), {2, 2}), canvas(c.expected).rgb());
        // The stored text itself is never rewritten.
        EXPECT_EQ(shell.fixture.defaults.value(OrveloVelmorApp::themeKey), c.stored);
    }
}

TEST(OrveloVelmorAppTest, NothingStoredStartsLight)
{
    testsupport::AppFixture fixture;
    OrveloVelmorApp app(fixture.defaults, fixture.environment());
    EXPECT_EQ(app.themeName(), u"light"_s);
    EXPECT_EQ(app.theme(), AppTheme::light);
    applyTheme(*qApp, AppTheme::light);
}

TEST(OrveloVelmorAppTest, ThemeChangeRepaintsBothWindowsAtOnce)
{
    Shell shell(u"light"_s);
    shell.app->showMainWindow();
    shell.app->showSettingsWindow();
    QWidget *settings = &shell.app->settingsWindow();
    QWidget *sidebarView = shell.app->mainWindow().sidebar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell.app->mainWindow()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    QApplication::processEvents();

    for (const AppTheme theme : {AppTheme::dark, AppTheme::mild, AppTheme::light}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        PaintCounter mainPaints(screenArea(shell));
        PaintCounter settingsPaints(shell.app->settingsWindow().content());
        shell.fixture.defaults.setString(OrveloVelmorApp::themeKey, rawValue(theme));
        QApplication::processEvents();
        // Mild shares light's palette, so only a repaint from the roles shows it.
        EXPECT_GT(mainPaints.count, 0);
        EXPECT_GT(settingsPaints.count, 0);
        EXPECT_EQ(pixelAt(screenArea(shell), {2, 2}), canvas(theme).rgb());
        EXPECT_EQ(pixelAt(sidebarView, {2, sidebarView->height() / 2}), sidebar(theme).rgb());
        EXPECT_EQ(pixelAt(settings, {2, settings->height() - 2}), canvas(theme).rgb());
        EXPECT_EQ(settings->palette().color(QPalette::WindowText),
                  kitColor(KitColor::primaryText, theme));
    }
}

TEST(OrveloVelmorAppTest, BothWindowsShareOneStateObject)
{
    Shell shell;
    AppViewModel &state = shell.viewModel();
    EXPECT_EQ(&shell.app->mainWindow().viewModel(), &state);
    EXPECT_EQ(&shell.app->settingsWindow().viewModel(), &state);
    // The settings window is built once and kept.
    EXPECT_EQ(&shell.app->settingsWindow(), &shell.app->settingsWindow());
    state.setDestination(SidebarDestination::history);
    EXPECT_EQ(shell.app->mainWindow().sidebar()->model()->current(), SidebarDestination::history);
}

TEST(OrveloVelmorAppTest, WindowsHaveTheirSizesTitleAndShortcut)
{
    Shell shell;
    RootView &main = shell.app->mainWindow();
    shell.app->showMainWindow();
    EXPECT_EQ(main.size(), QSize(1240, 820));
    EXPECT_EQ(main.minimumSize(), QSize(960, 700));
    EXPECT_EQ(main.windowTitle(), u"Orvelo Velmor"_s);
    EXPECT_EQ(main.sidebar()->width(), 236);

    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_Comma, Qt::ControlModifier);
    SettingsWindow &settings = shell.app->settingsWindow();
    EXPECT_TRUE(settings.isVisible());
    EXPECT_EQ(settings.size(), QSize(560, 430));
    EXPECT_EQ(settings.minimumSize(), settings.maximumSize());
    EXPECT_NE(dynamic_cast<SettingsView *>(settings.content()), nullptr);
}

namespace {

// Counts the quits the application is asked for: closing its last window
// posts one, as its quit sends one.
class QuitCounter final : public QObject {
    Q_OBJECT

public:
    QuitCounter() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit) {
            ++count;
        }
        return false;
    }
};

// Runs the application's event loop, as the program does, with `act` done
// once it runs. Returns the loop's exit code, or -1 when nothing ended it
// within half a minute.
int runLoopWith(const std::function<void()> &act)
{
    QTimer::singleShot(0, qApp, act);
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    stuck.start(30'000);
    return QApplication::exec();
}

// Makes `window` the active one and sends a key to its focused control.
void pressIn(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.focusWidget() != nullptr ? window.focusWidget() : &window, key, modifiers);
}

void pressCtrlQ(QWidget &window) { pressIn(window, Qt::Key_Q, Qt::ControlModifier); }

QDialog *shownSheet(const QWidget &window)
{
    for (QDialog *dialog : window.findChildren<QDialog *>()) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

// Ctrl+Q, whichever window has it, is the quit closing the last window
// starts: one quit, every window closed, the loop ended with 0 (after which
// the program settles running work and saves its receipts). The Settings
// window answers it also once the main window is closed.
TEST(OrveloVelmorAppTest, CtrlQQuitsFromEitherWindowAsClosingTheLastWindowDoes)
{
    struct Case {
        const char *name;
        bool settingsShown;
        std::function<void(Shell &)> act;
    };
    const Case cases[] = {
        {"closing the main window", false, [](Shell &shell) { shell.app->mainWindow().close(); }},
        {"Ctrl+Q in the main window", false, [](Shell &shell) { pressCtrlQ(shell.app->mainWindow()); }},
        {"Ctrl+Q in the Settings window", true, [](Shell &shell) { pressCtrlQ(shell.app->settingsWindow()); }},
        {"Ctrl+Q in the Settings window, the main window closed", true,
         [](Shell &shell) {
             shell.app->mainWindow().close();
             QCoreApplication::processEvents();
             EXPECT_TRUE(shell.app->settingsWindow().isVisible());
             pressCtrlQ(shell.app->settingsWindow());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        shell.app->showMainWindow();
        if (c.settingsShown) {
            shell.app->showSettingsWindow();
        }
        QuitCounter quits;
        EXPECT_EQ(runLoopWith([&] { c.act(shell); }), 0);
        EXPECT_EQ(quits.count, 1);
        EXPECT_FALSE(shell.app->mainWindow().isVisible());
        EXPECT_FALSE(shell.app->settingsWindow().isVisible());
    }
}

// While a sheet over the main window waits for an answer, the window's close
// button does nothing (the window system's close of a window a sheet holds
// is refused); nor does Ctrl+Q, from that sheet or from the Settings
// window. Once the sheet is answered, Ctrl+Q quits.
TEST(OrveloVelmorAppTest, CtrlQWaitsForTheSheetOverTheMainWindow)
{
    struct Case {
        const char *name;
        bool setupDone;
        std::function<void(Shell &)> present;
        std::function<void(QDialog &)> answer;
    };
    const Case cases[] = {
        {"first-run setup", false, [](Shell &) {},
         [](QDialog &sheet) { sheet.findChild<QPushButton *>(u"secondaryButton"_s)->click(); }},
        {"removal review", true,
         [](Shell &shell) {
             AppViewModel &state = shell.viewModel();
             state.setDestination(SidebarDestination::scan);
             shellfixture::publishScanResult(state, shellfixture::sampleFindings(shell.fixture.homePath()));
             state.setShowsCleanupConfirmation(true);
         },
         [](QDialog &sheet) { pressIn(sheet, Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell(u"light"_s, c.setupDone);
        shell.app->showMainWindow();
        shell.app->showSettingsWindow();
        QuitCounter quits;
        const int code = runLoopWith([&] {
            c.present(shell);
            QCoreApplication::processEvents();
            QPointer<QDialog> sheet = shownSheet(shell.app->mainWindow());
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(sheet->isVisible());
            pressCtrlQ(*sheet);
            pressCtrlQ(shell.app->settingsWindow());
            QCoreApplication::processEvents();
            EXPECT_EQ(quits.count, 0);
            // A sheet that Ctrl+Q closed may be gone: one failure, not a crash.
            ASSERT_FALSE(sheet.isNull());
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_TRUE(shell.app->mainWindow().isVisible());
            EXPECT_TRUE(shell.app->settingsWindow().isVisible());

            c.answer(*sheet);
            QCoreApplication::processEvents();
            ASSERT_TRUE(sheet.isNull() || !sheet->isVisible());
            pressCtrlQ(shell.app->mainWindow());
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(quits.count, 1);
        EXPECT_FALSE(shell.app->mainWindow().isVisible());
    }
}

namespace {

// The keys that close the Settings window.
const struct SettingsCloseKey {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
} settingsCloseKeys[] = {
    {"Escape", Qt::Key_Escape, Qt::NoModifier},
    {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
};

// The main window shown, and the Settings window over it.
SettingsWindow &showSettingsOverMainWindow(Shell &shell)
{
    shell.app->showMainWindow();
    shell.app->showSettingsWindow();
    return shell.app->settingsWindow();
}

} // namespace

// The Settings window closes by Escape, as a dialog, and by Ctrl+W; the
// main window stays.
TEST(OrveloVelmorAppTest, EscapeAndCtrlWCloseTheSettingsWindow)
{
    for (const SettingsCloseKey &c : settingsCloseKeys) {
        SCOPED_TRACE(c.name);
        Shell shell;
        SettingsWindow &settings = showSettingsOverMainWindow(shell);
        pressIn(settings, c.key, c.modifiers);
        EXPECT_FALSE(settings.isVisible());
        EXPECT_TRUE(shell.app->mainWindow().isVisible());
        // Shown again, it answers the same key again.
        shell.app->showSettingsWindow();
        pressIn(settings, c.key, c.modifiers);
        EXPECT_FALSE(settings.isVisible());
    }
}

TEST(OrveloVelmorAppTest, QtMessagesGoToStandardErrorFromWarningsUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OrveloVelmorApp::installMessageHandler();
            qWarning("a warning of Qt's");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "a warning of Qt's");
    EXPECT_DEATH(
        {
            OrveloVelmorApp::installMessageHandler();
            qFatal("a fatal message of Qt's");
        },
        "a fatal message of Qt's");
#ifdef NDEBUG
    EXPECT_EXIT(
        {
            OrveloVelmorApp::installMessageHandler();
            qDebug("a debug message");
            qInfo("an info message");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
#endif
}

namespace {

// The real program on a temporary home and runtime folder, offscreen, on
// `bus` or on no session bus at all.
std::unique_ptr<QProcess> startProgram(const testsupport::TempHome &home, const QString &bus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    }
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    if (!bus.isEmpty()) {
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus);
    }
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment);
    program->start(QStringLiteral(ORVELO_PROGRAM), {});
    return program;
}

bool ended(const QProcess &program) { return program.state() == QProcess::NotRunning; }

// What stands where the program looks for its runtime folder and its lock.
enum class Setting { runtimeFolder, noRuntimeFolder, readOnlyRuntimeFolder, noPlaceForTheLock };

void prepare(const testsupport::TempHome &home, Setting setting)
{
    const QString runtime = home.filePath(u"XDG_RUNTIME_DIR"_s);
    switch (setting) {
    case Setting::runtimeFolder:
    case Setting::readOnlyRuntimeFolder:
        ASSERT_TRUE(QDir(home.path()).mkpath(u"XDG_RUNTIME_DIR"_s));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::ExeOwner
                                           | (setting == Setting::runtimeFolder ? QFile::WriteOwner
                                                                                : QFile::Permissions()));
        break;
    case Setting::noRuntimeFolder:
        break;
    case Setting::noPlaceForTheLock:
        // A file where the program's data folder belongs.
        testsupport::makeTree(home.path(), {{.path = u"XDG_DATA_HOME/Orvelo Velmor"_s, .content = "x"}});
        break;
    }
}

} // namespace

TEST(OrveloVelmorAppTest, OneInstanceRunsWhateverTheRuntimeFolderAndTheOthersEnd)
{
    testsupport::PrivateBus privateBus;
    struct Case {
        Setting setting;
        const char *name;
    };
    const Case cases[] = {
        {Setting::runtimeFolder, "runtime folder"},
        // The toolkit makes the runtime folder while the first copy starts.
        {Setting::noRuntimeFolder, "no runtime folder"},
        // Refused to a user; root writes there all the same, but no copy
        // should care either way.
        {Setting::readOnlyRuntimeFolder, "read-only runtime folder"},
        {Setting::noPlaceForTheLock, "no place for the lock"},
    };
    const QDBusConnection observer = privateBus.connect(u"observer"_s);
    const auto nameIsOwned = [&] {
        return observer.interface()->isServiceRegistered(u"com.orvelo.velmor"_s).value();
    };
    // With a session bus the name decides and the later start asks the
    // first to come forward; without one the lock alone decides.
    for (const QString &bus : {QString(), privateBus.address()}) {
        if (!bus.isEmpty() && !privateBus.isAvailable()) {
            continue;
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(bus.toStdString() + " " + c.name);
            testsupport::TempHome home;
            prepare(home, c.setting);
            auto first = startProgram(home, bus);
            auto second = startProgram(home, bus);
            ASSERT_TRUE(QTest::qWaitFor([&] { return ended(*first) || ended(*second); }, 60'000));
            QProcess &later = ended(*first) ? *first : *second;
            QProcess &running = ended(*first) ? *second : *first;

            if (bus.isEmpty() && c.setting == Setting::noPlaceForTheLock) {
                // Nothing can tell which copy is first: none starts, and
                // each says why.
                ASSERT_TRUE(ended(running) || running.waitForFinished(60'000));
                for (QProcess *program : {&later, &running}) {
                    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
                    EXPECT_EQ(program->exitCode(), 1);
                    EXPECT_TRUE(program->readAllStandardError().contains("Orvelo Velmor did not start"));
                }
                continue;
            }
            EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(later.exitCode(), 0);
            // The one instance answers on the bus for later starts.
            if (!bus.isEmpty()) {
                EXPECT_TRUE(nameIsOwned());
            }
            // Every further start ends too, while the one instance stays.
            auto third = startProgram(home, bus);
            ASSERT_TRUE(QTest::qWaitFor([&] { return ended(*third); }, 60'000));
            EXPECT_EQ(third->exitCode(), 0);
            EXPECT_FALSE(ended(running));

            // Killed outright, the one instance stops no later start: the
            // system drops its lock, and the bus its name, as it ends.
            running.kill();
            ASSERT_TRUE(running.waitForFinished(30'000));
            if (!bus.isEmpty()) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !nameIsOwned(); }, 30'000));
            }
            auto next = startProgram(home, bus);
            // A copy that runs takes over the quit signals; one that ends
            // never does.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return ended(*next) || testsupport::catchesSignals(next->processId(), {SIGTERM}); },
                60'000));
            EXPECT_FALSE(ended(*next));
            next->terminate();
            ASSERT_TRUE(next->waitForFinished(30'000));
        }
    }
}

// A screen reader walks the Settings window as Escape or Ctrl+W closes it,
// with the counts it read before: the scroll area's bar goes with the
// window, and asking for the child it had is answered with none, as is any
// index outside a list, and the application runs on.
TEST(OrveloVelmorAppTest, ReaderWalkingTheSettingsWindowAsItClosesFindsNothingPastAList)
{
    for (const SettingsCloseKey &c : settingsCloseKeys) {
        SCOPED_TRACE(c.name);
        Shell shell;
        SettingsWindow &settings = showSettingsOverMainWindow(shell);
        testsupport::settle();
        auto *page = settings.findChild<QScrollArea *>();
        ASSERT_NE(page, nullptr);
        QAccessibleInterface *scrolled = QAccessible::queryAccessibleInterface(page);
        ASSERT_NE(scrolled, nullptr);
        // The viewport and the bar's container.
        EXPECT_EQ(scrolled->childCount(), 2);

        AccessibleSweep reader;
        reader.sweepShownWindows();
        pressIn(settings, c.key, c.modifiers);
        ASSERT_FALSE(settings.isVisible());
        EXPECT_EQ(scrolled->childCount(), 1);
        reader.askAgain();
        reader.sweepShownWindows();

        EXPECT_GT(reader.interfacesMet(), 100);
        EXPECT_EQ(reader.faults(), QStringList());
    }
}

// Back from the Settings window while a refresh runs, the main window's
// focus is at once on the control that had it, unavailable until the
// refresh ends: the window would otherwise have no focus meanwhile, for a
// reader to announce or a key to reach.
TEST(OrveloVelmorAppTest, BackFromSettingsTheFocusIsWhereItWasWhileARefreshRuns)
{
    for (const bool startedInSettings : {true, false}) {
        SCOPED_TRACE(startedInSettings ? "refresh started from the Settings window" : "refresh started before");
        auto gate = std::make_shared<testsupport::Gate>(testsupport::Gate::State::open);
        Shell shell(u"light"_s, true, [&gate](AppEnvironment &environment) {
            PerformanceService::Sources sources;
            sources.readProcessTable = testsupport::steadyProcessTables({{12, u"alpha"_s, 3.0, 100 * 1024}});
            sources.waitBetweenReadings = [gate](std::stop_token) {
                gate->pass();
                return true;
            };
            sources.readMemoryInformation = [] { return std::optional(u"MemTotal: 16000000 kB\n"_s); };
            environment.performanceService = PerformanceService(std::move(sources));
        });
        const testsupport::ReleaseGuard release([&gate] { gate->open(); });
        AppViewModel &viewModel = shell.viewModel();
        QWidget &main = shell.app->mainWindow();
        shell.app->showMainWindow();
        ASSERT_TRUE(keyboard::activate(main));
        QWidget *screen = shellfixture::shownScreen(shell, SidebarDestination::performance);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !viewModel.isRefreshingPerformance(); }, 20'000));
        testsupport::settle();
        auto *refresh = screen->findChild<QPushButton *>(u"refreshButton"_s);
        ASSERT_NE(refresh, nullptr);
        ASSERT_TRUE(keyboard::tabTo(refresh));

        gate->close();
        if (!startedInSettings) {
            viewModel.refreshPerformance();
            testsupport::settle();
        }
        shell.app->showSettingsWindow();
        SettingsWindow &settings = shell.app->settingsWindow();
        ASSERT_TRUE(keyboard::activate(settings));
        if (startedInSettings) {
            viewModel.refreshPerformance();
            testsupport::settle();
        }
        pressIn(settings, Qt::Key_Escape);
        ASSERT_FALSE(settings.isVisible());
        ASSERT_TRUE(keyboard::activate(main));
        ASSERT_TRUE(viewModel.isRefreshingPerformance());
        EXPECT_EQ(QApplication::focusWidget(), refresh);
        EXPECT_FALSE(refresh->isEnabled());

        gate->open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !viewModel.isRefreshingPerformance(); }, 20'000));
        testsupport::settle();
        EXPECT_EQ(QApplication::focusWidget(), refresh);
        EXPECT_TRUE(refresh->isEnabled());
    }
}

#include "OrveloVelmorAppTest.moc"
