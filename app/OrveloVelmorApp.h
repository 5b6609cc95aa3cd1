#pragma once

#include "core/AppTheme.h"
#include "state/AppViewModel.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

class QAction;
class RootView;
class SettingsWindow;
class UserDefaults;

// The application: the stored theme, the one state object, and its two
// windows — the main window and the Settings window, which Ctrl+, opens.
// Ctrl+Q quits from either, also once the main window is closed.
class OrveloVelmorApp final : public QObject {
    Q_OBJECT

public:
    static inline const QString themeKey = QStringLiteral("appTheme");
    static constexpr QSize mainWindowSize{1240, 820};
    static constexpr QSize mainWindowMinimumSize{960, 700};

    // The program: a QApplication, the settings file at its standard place,
    // the real services, the main window shown. Returns the exit code. When
    // another copy already runs for this user, it is brought forward instead
    // and this one returns 0 at once.
    static int exec(int &argc, char **argv);

    // Keeps Qt's own messages off standard output: warnings, critical and
    // fatal messages go to standard error in every build, debug and info
    // messages in debug builds only.
    static void installMessageHandler();

    // The application's quit, the one closing its last window starts: every
    // window closes and the event loop ends; exec() then lets running work
    // settle and saves its receipts. Ctrl+Q and the quit signals come here.
    static void quit();

    // `defaults` holds "appTheme" and is the state object's folder defaults
    // (`environment.folderDefaults`). Needs a QApplication.
    OrveloVelmorApp(UserDefaults &defaults, AppEnvironment environment, QObject *parent = nullptr);
    ~OrveloVelmorApp() override;

    // The stored text and the theme it names; anything else is light.
    QString themeName() const;
    AppTheme theme() const;

    AppViewModel &viewModel() const { return *m_viewModel; }
    RootView &mainWindow() const { return *m_mainWindow; }
    // Built the first time it is asked for.
    SettingsWindow &settingsWindow();

    void showMainWindow();
    // A later start asked for the window: shown, restored and raised.
    void bringForward();
    void showSettingsWindow();

private:
    void applyStoredTheme();

    UserDefaults &m_defaults;
    std::unique_ptr<AppViewModel> m_viewModel;
    // The windows go before the state object they show.
    std::unique_ptr<RootView> m_mainWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    // Ctrl+Q, in every window.
    QAction *m_quitAction = nullptr;
};
