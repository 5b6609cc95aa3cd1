/*
 * A press stores the index and part; the next left release compares against them and clears them,
 * so one press completes at most one click.
 */
#include "ui/kit/ItemClick.h"

#include <QMouseEvent>

void ItemClick::press(QMouseEvent *event, const QModelIndex &index, int part)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_index = index;
    m_part = part;
    event->accept();
}

bool ItemClick::release(QMouseEvent *event, const QModelIndex &index, int part)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return false;
    }
    // Without the validity test, a press and release on empty space would match.
    const bool same = index.isValid() && index == m_index && part == m_part;
    m_index = QPersistentModelIndex();
    m_part = 0;
    event->accept();
    return same;
}
