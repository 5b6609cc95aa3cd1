/*
 * Describes a button to assistive technology and carries out the actions it asks for. Nothing is
 * cached: role, state, texts and actions are worked out from the button at each call. A menu
 * counts before a checkable state, in the role as in the action names, so the two agree. Whatever
 * is not handled here goes to QAccessibleWidget.
 */
#include "ui/kit/ButtonAccessible.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

// Null for a button without a menu and for one that is not a QPushButton, so callers need a single
// test.
QPushButton *menuButton(QAbstractButton *button)
{
    auto *push = qobject_cast<QPushButton *>(button);
    return push != nullptr && push->menu() != nullptr ? push : nullptr;
}

// A label's text without its mnemonic marks ("&&" stays one "&").
QString withoutMnemonic(const QString &text)
{
    // Each "&" is skipped and the character after it is copied unread: "Save && &Quit" becomes
    // "Save & Quit". A lone "&" at the end has nothing after it and is dropped.
    QString plain;
    plain.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) == u'&') {
            ++at;
            if (at == text.size()) {
                break;
            }
        }
        plain.append(text.at(at));
    }
    return plain;
}

} // namespace

ButtonAccessible::ButtonAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button)
{
}

// The cast holds because the constructor takes only a QAbstractButton.
QAbstractButton *ButtonAccessible::button() const { return static_cast<QAbstractButton *>(widget()); }

QAccessible::Role ButtonAccessible::role() const
{
    // Read each time: a button can be made checkable, or given a menu,
    // after its interface was made.
    if (menuButton(button()) != nullptr) {
        return QAccessible::ButtonMenu;
    }
    if (button()->isCheckable()) {
        // An auto-exclusive button is one choice among its siblings, hence a radio button; other
        // checkable buttons are announced as checkboxes.
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }
    return QAccessible::Button;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const QAbstractButton *own = button();
    state.checkable = own->isCheckable();
    state.checked = own->isChecked();
    if (const auto *box = qobject_cast<const QCheckBox *>(own)) {
        // isChecked() cannot tell a partly checked box from a fully checked one, so the third
        // state is read from the checkbox itself.
        state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
    }
    state.pressed = own->isDown();
    if (const auto *push = qobject_cast<const QPushButton *>(own)) {
        state.defaultButton = push->isDefault();
        state.hasPopup = push->menu() != nullptr;
    }
    return state;
}

QString ButtonAccessible::text(QAccessible::Text kind) const
{
    QString text;
    if (kind == QAccessible::Name) {
        // A name set on the widget wins over the label, which lets a button with a blank or
        // symbolic label still be announced.
        text = widget()->accessibleName();
        if (text.isEmpty()) {
            text = withoutMnemonic(button()->text());
        }
    } else if (kind == QAccessible::Accelerator) {
        text = button()->shortcut().toString(QKeySequence::NativeText);
    }
    // An empty result counts as no answer, so the base class gets to supply its own.
    return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
}

QStringList ButtonAccessible::actionNames() const
{
    QStringList names;
    // A disabled button offers none of its own actions, matching doAction(), which ignores
    // requests then.
    if (widget()->isEnabled()) {
        if (menuButton(button()) != nullptr) {
            names.append(showMenuAction());
        } else if (button()->isCheckable()) {
            names.append(toggleAction());
        } else {
            names.append(pressAction());
        }
    }
    names.append(QAccessibleWidget::actionNames());
    return names;
}

void ButtonAccessible::doAction(const QString &name)
{
    // Checked again here, since the button may have been disabled after its actions were listed.
    if (!widget()->isEnabled()) {
        return;
    }
    // Both names lead to the same place: a press on a button with a menu opens the menu, and a
    // request for a menu on one without is a press.
    if (name == showMenuAction() || name == pressAction()) {
        if (QPushButton *withMenu = menuButton(button())) {
            withMenu->showMenu();
        } else {
            // The release follows on a timer, so `clicked` is sent after this call has returned,
            // whereas the toggle's click() sends it before returning.
            button()->animateClick();
        }
    } else if (name == toggleAction()) {
        // A click, not a toggle: what a screen does on `clicked` happens,
        // and a button that only its screen checks is checked by it.
        button()->click();
    } else {
        QAccessibleWidget::doAction(name);
    }
}

QStringList ButtonAccessible::keyBindingsForAction(const QString &name) const
{
    if (name == pressAction() || name == toggleAction() || name == showMenuAction()) {
        const QKeySequence shortcut = button()->shortcut();
        if (!shortcut.isEmpty()) {
            return {shortcut.toString(QKeySequence::NativeText)};
        }
    }
    return QAccessibleWidget::keyBindingsForAction(name);
}
