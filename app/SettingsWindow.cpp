#include "app/SettingsWindow.h"

#include "ui/kit/SheetPresenter.h"
#include "ui/shell/DestinationScreens.h"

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
}

void SettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // Return presses the focused button, as in the main window.
    if (!pressFocusedButton(*this, event)) {
        QWidget::keyPressEvent(event);
    }
}
