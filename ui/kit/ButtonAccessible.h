#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

// What an assistive technology sees of a push button, a checkbox or a radio
// button (put in place by kitaccessibility::install()), as Qt shows it,
// except that the toggle action clicks the button.
// Qt's own toggles the checked state and sends no click, so a control whose
// screen acts on `clicked` (a swatch, a segment of a button group) was shown
// chosen while nothing was. Tool buttons keep Qt's own interface.
class ButtonAccessible final : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton *button);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    QStringList actionNames() const override;
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &name) const override;

private:
    QAbstractButton *button() const;
};
