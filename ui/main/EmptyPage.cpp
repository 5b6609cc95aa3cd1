#include "ui/main/EmptyPage.h"

#include "app/AppTheme.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

EmptyPage::EmptyPage(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    auto *heading = pageTitle(title, this);
    heading->setObjectName(QStringLiteral("pageTitle"));
    column->addWidget(heading);
    column->addStretch(1);
}

// Painted here as well as by the main window's screen area, because the
// Settings window shows this page on its own.
void EmptyPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), canvas(appTheme(this)));
}
