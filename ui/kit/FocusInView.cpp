#include "ui/kit/FocusInView.h"

#include "ui/kit/CoalescedCall.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/FocusScope.h"
#include "ui/kit/PaintedListView.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The current row of an item view, in the view's own coordinates (it may
// lie outside the view); invalid for any other widget or without one.
QRect currentRowRect(const QWidget *widget)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(widget);
    const QModelIndex current = view != nullptr ? view->currentIndex() : QModelIndex();
    if (!current.isValid()) {
        return {};
    }
    const QRect row = view->visualRect(current);
    return row.isEmpty() ? QRect() : QRect(view->viewport()->mapTo(widget, row.topLeft()), row.size());
}

// What of `widget` must show, in its own coordinates: the current row of an
// item view (the rest of a long list may stay out of sight), else all of it.
QRect wantedRect(const QWidget *widget)
{
    const QRect row = currentRowRect(widget);
    const QRect shown = row.intersected(widget->rect());
    return shown.isEmpty() ? widget->rect() : shown;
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

// The scroll areas that scroll `widget`, innermost first: those around it,
// an item view for its rows, and the list whose header holds it.
QList<QAbstractScrollArea *> scrollingAreas(QWidget *widget)
{
    QList<QAbstractScrollArea *> areas;
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        areas.append(view);
    }
    for (QWidget *up = widget->parentWidget(); up != nullptr && !up->isWindow(); up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        if (area != nullptr && area->viewport()->isAncestorOf(widget)) {
            areas.append(area);
        }
    }
    if (PaintedListView *list = PaintedListView::headerListOf(widget)) {
        areas.append(list);
    }
    return areas;
}

// The first Tab stop of `area`'s content that shows whole in its viewport.
QWidget *firstTabStopShown(QAbstractScrollArea *area)
{
    const QRect room = area->viewport()->rect();
    QWidget *first = nullptr;
    for (QWidget *w = nextTabStop(area, area->viewport()); w != nullptr && w != first;
         w = nextTabStop(w, area->viewport())) {
        if (room.contains(QRect(w->mapTo(area->viewport(), QPoint()), w->size()))) {
            return w;
        }
        if (first == nullptr) {
            first = w;
        }
    }
    return nullptr;
}

// Where the focus lies on its page, and whether any of it shows.
struct Placement final {
    // Its rect (an item view's current row) in the window, less every
    // scroll: a scroll leaves it alone, a change of layout moves it.
    QRect onPage;
    QSize window;
    bool shown = false;
};

Placement placementOf(QWidget *widget)
{
    const QRect row = currentRowRect(widget);
    const QRect own = row.isValid() ? row : widget->rect();
    QPoint scrolled;
    for (const QAbstractScrollArea *area : scrollingAreas(widget)) {
        scrolled += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    }
    QRegion visible = widget->visibleRegion().intersected(own);
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
        visible = visible.intersected(view->viewport()->geometry());
    }
    return {QRect(widget->mapTo(widget->window(), own.topLeft()), own.size()).translated(scrolled),
            widget->window()->size(), !visible.isEmpty()};
}

// Follows the focused control, and after each change around it shows it
// again if it showed before and the change moved it on its page.
class Keeper final : public QObject {
    Q_OBJECT

public:
    void follow(QWidget *focus)
    {
        if (focus == m_focus) {
            m_last = placementOf(focus);
            return;
        }
        for (const QMetaObject::Connection &connection : std::as_const(m_connections)) {
            disconnect(connection);
        }
        m_connections.clear();
        for (const QPointer<QWidget> &widget : std::as_const(m_watched)) {
            if (widget) {
                widget->removeEventFilter(this);
            }
        }
        m_watched.clear();
        m_focus = focus;
        watch(focus);
        m_last = placementOf(focus);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            m_check.schedule();
        }
        return false;
    }

private:
    void watch(QWidget *focus)
    {
        for (QWidget *w = focus; w != nullptr; w = w->parentWidget()) {
            w->installEventFilter(this);
            m_watched.append(w);
            if (w->isWindow()) {
                break;
            }
        }
        const auto check = [this] { m_check.schedule(); };
        for (QAbstractScrollArea *area : scrollingAreas(focus)) {
            for (QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
                m_connections.append(connect(bar, &QScrollBar::valueChanged, this, check));
            }
        }
        auto *view = qobject_cast<QAbstractItemView *>(focus);
        if (view == nullptr || view->model() == nullptr) {
            return;
        }
        // Rows listed anew or moved move the current row without a widget
        // moving.
        const QAbstractItemModel *model = view->model();
        m_connections.append(connect(model, &QAbstractItemModel::modelReset, this, check));
        m_connections.append(connect(model, &QAbstractItemModel::layoutChanged, this, check));
        m_connections.append(connect(model, &QAbstractItemModel::rowsInserted, this, check));
        m_connections.append(connect(model, &QAbstractItemModel::rowsRemoved, this, check));
        m_connections.append(connect(model, &QAbstractItemModel::rowsMoved, this, check));
        if (view->selectionModel() != nullptr) {
            m_connections.append(connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, check));
        }
    }

    void check()
    {
        QWidget *focus = m_focus;
        if (focus == nullptr || focus->window()->focusWidget() != focus || !focus->isVisible()) {
            return;
        }
        Placement now = placementOf(focus);
        const bool scrolledAway = m_last.shown && !now.shown && now.onPage == m_last.onPage
            && now.window == m_last.window && qobject_cast<QAbstractItemView *>(focus) == nullptr;
        if (QAbstractScrollArea *area = scrolledAway ? scrollingAreas(focus).value(0) : nullptr) {
            // The page scrolled it out of sight (Page Down, the wheel):
            // Space would press a control nobody sees. The focus follows
            // into the view, to its first control or else the page.
            QWidget *shown = firstTabStopShown(area);
            (shown != nullptr ? shown : area)->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (m_last.shown && (now.onPage != m_last.onPage || now.window != m_last.window)) {
            if (auto *view = qobject_cast<QAbstractItemView *>(focus); view != nullptr && view->currentIndex().isValid()) {
                view->scrollTo(view->currentIndex());
            }
            focusinview::show(focus);
            now = placementOf(focus);
        }
        m_last = now;
    }

    QPointer<QWidget> m_focus;
    Placement m_last;
    QList<QPointer<QWidget>> m_watched;
    QList<QMetaObject::Connection> m_connections;
    CoalescedCall m_check{this, [this] { check(); }};
};

Keeper &keeper()
{
    static Keeper *instance = new Keeper;
    return *instance;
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
    keeper().follow(widget);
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

#include "FocusInView.moc"
