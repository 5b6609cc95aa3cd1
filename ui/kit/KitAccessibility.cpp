#include "ui/kit/KitAccessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr char modalProperty[] = "orveloModalSheet";
constexpr char namedComboProperty[] = "orveloNamedComboBox";

class ModalWindowInterface final : public QAccessibleWidget {
public:
    explicit ModalWindowInterface(QDialog *dialog)
        : QAccessibleWidget(dialog, qobject_cast<QMessageBox *>(dialog) != nullptr
                                        ? QAccessible::AlertMessage
                                        : QAccessible::Dialog)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->isModal() || widget()->windowModality() != Qt::NonModal;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString own = QAccessibleWidget::text(kind);
        if (!own.isEmpty()) {
            return own;
        }
        if (kind == QAccessible::Name) {
            return widget()->windowTitle();
        }
        if (const auto *alert = qobject_cast<const QMessageBox *>(widget());
            alert != nullptr && kind == QAccessible::Description) {
            return QStringList{alert->text(), alert->informativeText()}.join(u"\n\n"_s).trimmed();
        }
        return own;
    }
};

// A named picker: its name, its choice as the value, its list as the one
// child, and the actions that open it.
class NamedComboBoxInterface final : public QAccessibleWidget {
public:
    explicit NamedComboBoxInterface(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value) {
            return box()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child != nullptr && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            box()->showPopup();
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

// The handler that stood before clearFocusQuietly() put its own in place.
QAccessible::UpdateHandler passedOn = nullptr;

void dropFocusEvents(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus) {
        return;
    }
    if (passedOn != nullptr) {
        passedOn(event);
        return;
    }
    // No handler stood there: the event goes to the platform, which only
    // updateAccessibility() reaches.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&dropFocusEvents);
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (auto *box = qobject_cast<QComboBox *>(object);
        box != nullptr && box->property(namedComboProperty).toBool()
        && className == QLatin1String(object->metaObject()->className())) {
        return new NamedComboBoxInterface(box);
    }
    auto *dialog = qobject_cast<QDialog *>(object);
    // Asked for each class of the object, most derived first, and before
    // Qt's own factory: answering for the most derived class is enough.
    if (dialog == nullptr || !dialog->property(modalProperty).toBool()
        || className != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    return new ModalWindowInterface(dialog);
}

} // namespace

namespace kitaccessibility {

void markAsModal(QDialog *sheet)
{
    // Installing twice does nothing.
    QAccessible::installFactory(&factory);
    sheet->setProperty(modalProperty, true);
}

void nameComboBox(QComboBox *box, const QString &name)
{
    QAccessible::installFactory(&factory);
    box->setProperty(namedComboProperty, true);
    box->setAccessibleName(name);
}

void clearFocusQuietly(QWidget *widget)
{
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&dropFocusEvents);
    if (before == &dropFocusEvents) {
        // Already quiet: a focus taken while another one is.
        widget->clearFocus();
        return;
    }
    passedOn = before;
    widget->clearFocus();
    QAccessible::installUpdateHandler(passedOn);
    passedOn = nullptr;
}

} // namespace kitaccessibility
