#pragma once

#include <QWidget>

class AppViewModel;

// The Settings window: a fixed 560 × 430 frame around the settings screen,
// on the same state object as the main window. Escape and Ctrl+W close it.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize fixedSize{560, 430};

    explicit SettingsWindow(AppViewModel &viewModel, QWidget *parent = nullptr);

    AppViewModel &viewModel() const { return m_viewModel; }
    QWidget *content() const { return m_content; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppViewModel &m_viewModel;
    QWidget *m_content;
};
