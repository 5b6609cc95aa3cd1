#include "ui/kit/KitAccessibility.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

constexpr char modalProperty[] = "orveloModalSheet";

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

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    auto *dialog = qobject_cast<QDialog *>(object);
    // Asked for each class of the object, most derived first: answering for
    // the most derived one comes before Qt's own QDialog interface.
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

} // namespace kitaccessibility
