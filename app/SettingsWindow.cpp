#include "app/SettingsWindow.h"

#include "ui/shell/DestinationScreens.h"

#include <QBoxLayout>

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
