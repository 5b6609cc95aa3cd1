/*
 * Turns a line edit into a filter field with a prompt, an Escape key that clears it and, if asked
 * for, a clear button. The key is handled by an event filter that the field owns.
 */
#include "ui/kit/FilterField.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class EscapeClears final : public QObject {
    Q_OBJECT

public:
    explicit EscapeClears(QLineEdit *field) : QObject(field), m_field(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Escape on an editable field with text is taken. Otherwise it passes on, so
        // a second Escape can still reach the field and, say, close a dialog.
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
            || m_field->text().isEmpty() || m_field->isReadOnly()) {
            return false;
        }
        m_field->clear();
        // Consumes the key, so one press does not both clear the field and act elsewhere.
        return true;
    }

private:
    QLineEdit *m_field;
};

} // namespace

void makeFilterField(QLineEdit *field, const QString &prompt, bool withClearButton)
{
    field->setPlaceholderText(prompt);
    field->setAccessibleName(prompt);
    new EscapeClears(field);
    if (!withClearButton) {
        return;
    }
    // Must come before the search below, since this call creates the button.
    field->setClearButtonEnabled(true);
    // The field's own button, which Qt leaves unnamed.
    for (QToolButton *clear : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        clear->setAccessibleName(u"Clear text"_s);
        clear->setToolTip(clear->accessibleName());
    }
}

#include "FilterField.moc"
