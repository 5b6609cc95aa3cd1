#include "app/SettingsWindow.h"

#include "app/StandardKeys.h"
#include "ui/kit/SheetPresenter.h"
#include "ui/shell/DestinationScreens.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>

SettingsWindow::SettingsWindow(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent, Qt::Window), m_viewModel(viewModel),
      m_content(makeSettingsView(viewModel, this))
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(fixedSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);

    // Ctrl+W closes it as any document window; Escape as a dialog (below).
    auto *closeWindow = new QAction(this);
    closeWindow->setShortcuts(standardKeysWith(QKeySequence::Close, Qt::CTRL | Qt::Key_W));
    closeWindow->setShortcutContext(Qt::WindowShortcut);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);
}

void SettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // Return presses the focused button, as in the main window. Escape
    // reaches the window when no control wanted it, as in a dialog.
    if (pressFocusedButton(*this, event)) {
        return;
    }
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
