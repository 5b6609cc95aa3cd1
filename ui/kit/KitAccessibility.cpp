#include "ui/kit/KitAccessibility.h"

#include "ui/kit/ButtonAccessible.h"
#include "ui/kit/PaintedListAccessible.h"
#include "ui/kit/PaintedListView.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QScrollBar>
#include <QToolButton>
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
        return kitaccessibility::childInRange(
            index, childCount(), [this](int) { return QAccessible::queryAccessibleInterface(box()->view()); });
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

// A scroll area as Qt presents it: its viewport, the bars that show and
// the corner widget. Qt's own interface reads past that list for an index
// beyond it, which brought the application down when a reader walked a
// window as it closed.
class ScrollAreaInterface final : public QAccessibleWidget {
public:
    explicit ScrollAreaInterface(QAbstractScrollArea *area) : QAccessibleWidget(area, QAccessible::Client) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport() != nullptr; }

    int childCount() const override { return int(parts().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QWidgetList shown = parts();
        return kitaccessibility::childInRange(index, int(shown.size()), [&shown](int at) {
            return QAccessible::queryAccessibleInterface(shown.at(at));
        });
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        auto *part = child != nullptr ? qobject_cast<QWidget *>(child->object()) : nullptr;
        return part != nullptr ? int(parts().indexOf(part)) : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!area()->isVisible()) {
            return nullptr;
        }
        const QWidgetList shown = parts();
        for (QWidget *part : shown) {
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y)) {
                return QAccessible::queryAccessibleInterface(part);
            }
        }
        return nullptr;
    }

private:
    QAbstractScrollArea *area() const { return static_cast<QAbstractScrollArea *>(widget()); }

    QWidgetList parts() const
    {
        QWidgetList shown;
        if (QWidget *viewport = area()->viewport()) {
            shown.append(viewport);
        }
        // A bar shows in a container of its own, which is the child.
        for (const QScrollBar *bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()}) {
            if (bar != nullptr && bar->isVisible()) {
                shown.append(bar->parentWidget());
            }
        }
        if (QWidget *corner = area()->cornerWidget(); corner != nullptr && corner->isVisible()) {
            shown.append(corner);
        }
        return shown;
    }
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
    // Asked for each class of the object, most derived first, and before
    // Qt's own factory.
    const bool mostDerived = className == QLatin1String(object->metaObject()->className());
    if (auto *list = qobject_cast<PaintedListView *>(object); list != nullptr && mostDerived) {
        return new PaintedListAccessible(list);
    }
    if (auto *button = qobject_cast<QAbstractButton *>(object);
        button != nullptr && mostDerived && qobject_cast<QToolButton *>(object) == nullptr) {
        return new ButtonAccessible(button);
    }
    // Where Qt's factory would answer with its scroll area: a text edit or
    // an item view has its own interface, met first on the way up.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(object);
        area != nullptr
        && (className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea"))) {
        return new ScrollAreaInterface(area);
    }
    if (auto *box = qobject_cast<QComboBox *>(object);
        box != nullptr && box->property(namedComboProperty).toBool() && mostDerived) {
        return new NamedComboBoxInterface(box);
    }
    auto *dialog = qobject_cast<QDialog *>(object);
    if (dialog == nullptr || !dialog->property(modalProperty).toBool() || !mostDerived) {
        return nullptr;
    }
    return new ModalWindowInterface(dialog);
}

} // namespace

namespace kitaccessibility {

// Installing twice does nothing.
void install() { QAccessible::installFactory(&factory); }

void markAsModal(QDialog *sheet)
{
    install();
    sheet->setProperty(modalProperty, true);
}

void nameComboBox(QComboBox *box, const QString &name)
{
    install();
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
