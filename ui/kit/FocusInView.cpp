#include "ui/kit/FocusInView.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/PaintedListView.h"

#include <QAbstractItemView>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// What of `widget` must show, in its own coordinates: the current row of an
// item view (the rest of a long list may stay out of sight), else all of it.
QRect wantedRect(const QWidget *widget)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
        const QModelIndex current = view->currentIndex();
        if (current.isValid()) {
            const QRect row = view->visualRect(current);
            if (!row.isEmpty()) {
                const QRect shown =
                    QRect(view->viewport()->mapTo(widget, row.topLeft()), row.size()).intersected(widget->rect());
                if (!shown.isEmpty()) {
                    return shown;
                }
            }
        }
    }
    return widget->rect();
}

// Moves `bar` the least that shows [first, last] in `room` pixels, the
// start first when it does not fit.
void showRange(QScrollBar *bar, int first, int last, int room)
{
    int value = bar->value();
    if (last > value + room - 1) {
        value = last - room + 1;
    }
    bar->setValue(qMin(value, first));
}

void showIn(QScrollArea *area, QWidget *widget)
{
    const int m = focusring::margin;
    const QRect wanted = wantedRect(widget);
    // In the content's coordinates, which the bars' values count.
    const QRect shown =
        QRect(widget->mapTo(area->widget(), wanted.topLeft()), wanted.size()).adjusted(-m, -m, m, m);
    showRange(area->verticalScrollBar(), shown.top(), shown.bottom(), area->viewport()->height());
    showRange(area->horizontalScrollBar(), shown.left(), shown.right(), area->viewport()->width());
}

} // namespace

namespace focusinview {

void followFocus(QWidget *widget, Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        show(widget);
        break;
    default:
        break;
    }
}

void show(QWidget *widget)
{
    PaintedListView::showHeaderPart(widget);
    // Inner areas first: an outer one then shows the part the inner one
    // brought forward.
    for (QWidget *up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(widget)) {
            showIn(area, widget);
        }
    }
}

} // namespace focusinview
