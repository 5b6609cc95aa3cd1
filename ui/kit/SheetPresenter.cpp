#include "ui/kit/SheetPresenter.h"

#include <QDialog>
#include <QWidget>

void presentSheet(QDialog &sheet, QWidget &over)
{
    const QWidget *window = over.window();
    sheet.adjustSize();
    // Centred on the window's client area; moved explicitly, since QDialog
    // centres itself only when the parent's frame is known by then.
    const QRect area = window->geometry();
    sheet.move(area.center() - sheet.rect().center());
    sheet.open();
    sheet.raise();
    sheet.activateWindow();
}
