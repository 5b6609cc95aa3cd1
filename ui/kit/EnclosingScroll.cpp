/*
 * Lets lists at full height sit inside a page that scrolls as a whole. The list gives up its own
 * scroll bars, and bringing a row into view is handed to the nearest scroll area around it.
 */
#include "ui/kit/EnclosingScroll.h"

#include <QAbstractItemView>
#include <QScrollArea>

void setUpEmbeddedList(QAbstractItemView &view)
{
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view.setAutoFillBackground(false);
    view.viewport()->setAutoFillBackground(false);
}

bool scrollEnclosingAreaTo(QAbstractItemView &view, const QModelIndex &index)
{
    // The innermost enclosing area is used and the search stops there; areas further out are not
    // moved.
    for (QWidget *ancestor = view.parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor)) {
            const QRect rect = view.visualRect(index);
            // visualRect() is in the viewport's coordinates, while ensureVisible() expects those
            // of the area's content widget.
            const QPoint centre = view.viewport()->mapTo(area->widget(), rect.center());
            // Half the row on each side of its centre shows the row whole: for one 40 high, the
            // margin is 21, the extra pixel covering rounding.
            area->ensureVisible(centre.x(), centre.y(), rect.width() / 2, rect.height() / 2 + 1);
            return true;
        }
    }
    return false;
}

QScrollArea *verticalScrollArea(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which matters because there is no horizontal
    // scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);
    // Set after setWidget(), which turns it on: the page beneath shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}
