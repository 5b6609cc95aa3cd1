#include "ui/kit/SheetPresenter.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QWidget>

namespace {

void centre(QDialog &sheet, const QWidget &window)
{
    sheet.move(window.geometry().center() - sheet.rect().center());
}

// Keeps a sheet centred over its window: a window manager places the window
// after it is shown, so the first centring may be over where it no longer is.
class SheetAnchor final : public QObject {
    Q_OBJECT

public:
    SheetAnchor(QDialog &sheet, QWidget &window) : QObject(&sheet), m_sheet(sheet), m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            && m_sheet.isVisible()) {
            centre(m_sheet, m_window);
        }
        return false;
    }

private:
    QDialog &m_sheet;
    QWidget &m_window;
};

} // namespace

void presentSheet(QDialog &sheet, QWidget &over)
{
    QWidget *window = over.window();
    // Moved explicitly: QDialog centres itself only when the parent's frame
    // is known by then.
    centre(sheet, *window);
    new SheetAnchor(sheet, *window);
    sheet.open();
    sheet.raise();
    sheet.activateWindow();
}

bool pressFocusedButton(QWidget &window, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return false;
    }
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    // A checkbox keeps Space alone, as everywhere.
    auto *button = qobject_cast<QAbstractButton *>(window.focusWidget());
    if (button == nullptr || button->isCheckable() || button->window() != &window
        || !button->isVisible() || !button->isEnabled()) {
        return false;
    }
    event->accept();
    button->click();
    return true;
}

#include "SheetPresenter.moc"
