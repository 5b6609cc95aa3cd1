#pragma once

#include <QDialog>

#include <functional>

class AppViewModel;
class QPushButton;

// The first-run sheet in its simplest form: it can only be finished, through
// its own button. Escape and the window's close button do nothing.
class WelcomeSheet final : public QDialog {
public:
    WelcomeSheet(std::function<void()> onFinish, QWidget *parent = nullptr);

    QPushButton *finishButton() const { return m_finish; }

    // Ignored: the sheet refuses to be dismissed interactively.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_finish;
};

// The sheet RootView presents while `showsWelcome` is true; `onFinish` calls
// completeWelcome(). The one place that decides what that sheet is.
QDialog *makeWelcomeSheet(AppViewModel &viewModel, std::function<void()> onFinish,
                          QWidget *parent);
