#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

class AppViewModel;
class FocusScope;
class QVBoxLayout;
class SidebarView;

// The main window's content: the sidebar, a divider and the screen of the
// current destination on the theme's canvas, with the first-run sheet over it
// while `showsWelcome` is true.
class RootView final : public QWidget {
    Q_OBJECT

public:
    explicit RootView(AppViewModel &viewModel, QWidget *parent = nullptr);

    AppViewModel &viewModel() const { return m_viewModel; }
    SidebarView *sidebar() const { return m_sidebar; }
    // The screen shown now; replaced by a new one whenever the destination changes.
    QWidget *currentScreen() const { return m_screen; }
    // The first-run sheet while it is shown.
    QDialog *welcomeSheet() const { return m_welcomeSheet; }

    // Opens or closes the first-run sheet as `showsWelcome` says. Called once
    // the window is shown and raised: a sheet opened before the window is
    // raised ends up behind it when no window manager keeps it on top.
    void followWelcome();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showScreen();

    AppViewModel &m_viewModel;
    SidebarView *m_sidebar;
    QWidget *m_screenArea;
    FocusScope *m_screenScope;
    QVBoxLayout *m_screenLayout;
    QPointer<QWidget> m_screen;
    QPointer<QDialog> m_welcomeSheet;
};
