/*
 * Recomputes a layout's side margins at each resize of the watched widget, and once on
 * construction for the width it already has. The object is the widget's child and is deleted with
 * it.
 */
#include "ui/kit/CentringMargins.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

CentringMargins::CentringMargins(QWidget *widget, QLayout *layout, int width, int minimumSide)
    : QObject(widget), m_layout(layout), m_width(width), m_minimumSide(minimumSide)
{
    widget->installEventFilter(this);
    apply(widget->width());
}

bool CentringMargins::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        apply(static_cast<QWidget *>(watched)->width());
    }
    return false;
}

void CentringMargins::apply(int widgetWidth)
{
    // With a limit of 420 and a minimum of 12, a width of 600 gives 90 a side; a width of 400
    // gives -10, so 12 is used.
    const int side = qMax(m_minimumSide, (widgetWidth - m_width) / 2);
    // Top and bottom margins are read back and kept.
    QMargins margins = m_layout->contentsMargins();
    if (margins.left() != side || margins.right() != side) {
        margins.setLeft(side);
        margins.setRight(side);
        m_layout->setContentsMargins(margins);
    }
}
