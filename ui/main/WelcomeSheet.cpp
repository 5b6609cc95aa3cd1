/*
 * Shows a window-modal, fixed-size dialog whose finish button runs the callback given at
 * construction. Interactive ways out are blocked in two places: reject() is empty, and
 * closeEvent() ignores closes that come from the window system. A close from code ends the dialog
 * through done().
 */
#include "ui/main/WelcomeSheet.h"

#include "app/AppTheme.h"
#include "ui/kit/AppBrandIcon.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

WelcomeSheet::WelcomeSheet(std::function<void()> onFinish, QWidget *parent)
    : QDialog(parent), m_finish(new QPushButton(u"Open Orvelo"_s, this))
{
    setObjectName(u"welcomeSheet"_s);
    setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new AppBrandIcon(42, this));
    header->addWidget(makeLabel(u"Orvelo setup"_s, textStyleFont(TextStyle::headline),
                                KitColor::primaryText, this));
    header->addStretch(1);
    column->addLayout(header);

    styleButton(m_finish, ButtonStyle::prominent);
    m_finish->setDefault(true);
    // The click only runs the callback and does not close the dialog, so whoever supplies onFinish
    // has to take the sheet down. An empty function is allowed and makes the click do nothing.
    connect(m_finish, &QPushButton::clicked, this, [onFinish = std::move(onFinish)] {
        if (onFinish) {
            onFinish();
        }
    });
    column->addWidget(m_finish, 0, Qt::AlignRight);
    // The hint decides the size, but the width is at least 360: a hint of 300 by 140 gives 360 by
    // 140.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void WelcomeSheet::reject() {}

void WelcomeSheet::closeEvent(QCloseEvent *event)
{
    // The window system's close button is refused; a close from code (the
    // application quitting) goes through. Not QDialog::closeEvent(): it asks
    // reject(), which refuses too, and a refused close cancels the quit.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // Called directly because reject(), the usual way to this result, does nothing in this class.
    done(QDialog::Rejected);
    event->accept();
}

void WelcomeSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), canvas(appTheme(this)));
}

QDialog *makeWelcomeSheet(AppViewModel &, std::function<void()> onFinish, QWidget *parent)
{
    return new WelcomeSheet(std::move(onFinish), parent);
}
