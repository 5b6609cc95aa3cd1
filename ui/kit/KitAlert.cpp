/*
 * Builds a message box and hands it back unopened. makeAlert() sets the texts, symbol and widths;
 * addCancelAndDestructive() then adds the two buttons to that box and returns the destructive one
 * for the caller to connect. The symbol follows the theme, while label fonts and widths are set
 * once.
 */
#include "ui/kit/KitAlert.h"

#include "ui/kit/KitAccessibility.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"

#include "ui/kit/KitButton.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int symbolSize = 48;
// QMessageBox sizes itself to its text, which made short alerts so narrow
// that window managers cut their titles, and long ones a tall column.
constexpr int messageWidth = 380;

} // namespace

QMessageBox *makeAlert(QWidget *parent, const AlertText &text)
{
    auto *alert = new QMessageBox(parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    kitaccessibility::markAsModal(alert);
    alert->setWindowTitle(text.title);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(text.title);
    if (!text.message.isEmpty()) {
        alert->setInformativeText(text.message);
    }
    // The pixmap has its colour baked in, so it is drawn again for the theme the callback is
    // given.
    if (text.warning) {
        followTheme(alert, [](QWidget *widget, AppTheme theme) {
            static_cast<QMessageBox *>(widget)->setIconPixmap(
                symbolPixmap(u"exclamationmark.triangle.fill", symbolSize, kitColor(KitColor::orange, theme),
                             widget->devicePixelRatioF()));
        });
    }
    // QMessageBox offers no access to its labels, so they are looked up by Qt's internal object
    // names. If a name does not match, the alert still works, only without this font and width.
    if (auto *title = alert->findChild<QLabel *>(u"qt_msgbox_label"_s)) {
        title->setFont(textStyleFont(TextStyle::headline));
        title->setMinimumWidth(messageWidth);
    }
    // This label exists only after setInformativeText() was given some text, so the lookup has to
    // come after it.
    if (auto *message = alert->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s)) {
        message->setTextFormat(Qt::PlainText);
        message->setMinimumWidth(messageWidth);
    }
    return alert;
}

QPushButton *addCancelAndDestructive(QMessageBox *alert, const QString &action)
{
    QPushButton *cancel = alert->addButton(u"Cancel"_s, QMessageBox::RejectRole);
    QPushButton *destructive = alert->addButton(action, QMessageBox::DestructiveRole);
    styleButton(destructive, ButtonStyle::prominent, true);
    alert->setEscapeButton(cancel);
    // Return keeps everything in place; only a deliberate click goes ahead.
    alert->setDefaultButton(cancel);
    return destructive;
}
