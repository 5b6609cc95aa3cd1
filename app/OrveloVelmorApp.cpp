#include "app/OrveloVelmorApp.h"

#include "app/SettingsWindow.h"
#include "app/StandardKeys.h"
#include "state/BackgroundTask.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/StandardLocations.h"
#include "platform/UserDefaults.h"
#include "ui/kit/KitAccessibility.h"
#include "ui/kit/KitTheme.h"
#include "ui/shell/RootView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a large removal to finish and save its receipt.
constexpr int quitGraceMilliseconds = 10'000;

// Nothing reaches standard output. Warnings and worse go to standard error
// in every build (a fatal message is the last thing the process says);
// debug and info messages only in debug builds.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
#ifdef NDEBUG
    if (type == QtDebugMsg || type == QtInfoMsg) {
        return;
    }
#else
    Q_UNUSED(type);
#endif
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
}

// SIGTERM (a logout), SIGINT and SIGHUP end the application by its quit,
// so running work settles and its receipts are saved. Should a window
// refuse to close, the loop ends all the same.
void quitOnSignals(const QuitSignals &quitSignals)
{
    QObject::connect(&quitSignals, &QuitSignals::received, qApp, [] {
        OrveloVelmorApp::quit();
        QCoreApplication::exit(0);
    });
}

// An action of the main window that answers `keys` in every window of the
// application while the main window shows. Qt holds it while a sheet over
// the main window waits for an answer, as it holds the window's close
// button then.
QAction *addApplicationAction(QWidget &window, const QList<QKeySequence> &keys, const std::function<void()> &run)
{
    auto *action = new QAction(&window);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(action, &QAction::triggered, &window, run);
    window.addAction(action);
    return action;
}

// Whether a sheet or an alert over `window` waits for an answer.
bool sheetWaitsOver(const QWidget &window)
{
    const QList<QDialog *> dialogs = window.findChildren<QDialog *>();
    return std::any_of(dialogs.cbegin(), dialogs.cend(), [](const QDialog *dialog) {
        return dialog->isVisible() && dialog->windowModality() != Qt::NonModal;
    });
}

} // namespace

int OrveloVelmorApp::exec(int &argc, char **argv)
{
    installMessageHandler();
    // Decided before any window or settings file exists: a second copy
    // would save its own receipt lists over the first one's. A copy that
    // only asks the first to come forward needs no display either.
    const QString service = QStringLiteral(ORVELO_BUNDLE_IDENTIFIER);
    const QString dataFolder =
        StandardLocations::applicationSupport().value_or(StandardLocations::homeDirectory()) + u"/Orvelo Velmor"_s;
    SingleInstance instance(service, SingleInstance::lockPath(service, dataFolder));
    switch (instance.role()) {
    case SingleInstance::Role::primary:
        break;
    case SingleInstance::Role::secondary:
        if (!instance.activate()) {
            qWarning("Orvelo Velmor is already running; its window could not be brought forward.");
        }
        return 0;
    case SingleInstance::Role::undecided:
        qCritical("Orvelo Velmor did not start: without a session bus only its lock file tells whether it is"
                  " already running, and the lock could not be made (%s).",
                  qPrintable(instance.lockError()->description));
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Orvelo Velmor"_s);
    QApplication::setApplicationVersion(QStringLiteral(ORVELO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(ORVELO_BUNDLE_IDENTIFIER));

    const QuitSignals quitSignals;
    quitOnSignals(quitSignals);

    int status = 0;
    {
        FileUserDefaults defaults(FileUserDefaults::standardPath());
        AppEnvironment environment = AppEnvironment::standard(&defaults);
        OrveloVelmorApp app(defaults, std::move(environment));
        if (!quitSignals.hasReceived()) {
            QObject::connect(&instance, &SingleInstance::activationRequested, &app,
                             &OrveloVelmorApp::bringForward);
            app.showMainWindow();
            status = QApplication::exec();
        }
        app.viewModel().settleBeforeQuit(quitGraceMilliseconds);
    }
    // Cancelled scans notice within moments; only work stuck longer (a
    // folder on a stalled mount) is cut.
    return background::endAtQuit(status, 0);
}

void OrveloVelmorApp::installMessageHandler() { qInstallMessageHandler(&messageHandler); }

void OrveloVelmorApp::quit() { QCoreApplication::quit(); }

OrveloVelmorApp::OrveloVelmorApp(UserDefaults &defaults, AppEnvironment environment,
                                 QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    // Before any window: Qt keeps the interface it made first for a widget.
    kitaccessibility::install();
    applyStoredTheme();
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == themeKey) {
            applyStoredTheme();
        }
    });

    m_viewModel = std::make_unique<AppViewModel>(std::move(environment));
    m_mainWindow = std::make_unique<RootView>(*m_viewModel);
    m_mainWindow->resize(mainWindowSize);
    m_mainWindow->setMinimumSize(mainWindowMinimumSize);

    addApplicationAction(*m_mainWindow, standardKeysWith(QKeySequence::Preferences, Qt::CTRL | Qt::Key_Comma),
                         [this] { showSettingsWindow(); });
    m_quitAction = addApplicationAction(*m_mainWindow, standardKeysWith(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q),
                                        [this] {
                                            // Answered by the Settings window too, which no sheet
                                            // of the main window holds.
                                            if (!sheetWaitsOver(*m_mainWindow)) {
                                                quit();
                                            }
                                        });
}

OrveloVelmorApp::~OrveloVelmorApp() = default;

QString OrveloVelmorApp::themeName() const
{
    return m_defaults.stringValue(themeKey).value_or(u"light"_s);
}

AppTheme OrveloVelmorApp::theme() const { return appThemeFromStoredText(themeName()); }

SettingsWindow &OrveloVelmorApp::settingsWindow()
{
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsWindow>(*m_viewModel);
        // Qt answers an action only while a window it belongs to shows: the
        // quit belongs to this one too, for when the main window is closed.
        m_settingsWindow->addAction(m_quitAction);
    }
    return *m_settingsWindow;
}

void OrveloVelmorApp::showMainWindow()
{
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    m_mainWindow->followWelcome();
}

void OrveloVelmorApp::bringForward()
{
    m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    showMainWindow();
}

void OrveloVelmorApp::showSettingsWindow()
{
    SettingsWindow &window = settingsWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

// Both windows repaint at once: the palette is the application's, and the
// theme roles are read when they paint.
void OrveloVelmorApp::applyStoredTheme() { applyTheme(*qApp, theme()); }
