/*
 * Shows the review rows and lets one mouse gesture both open a row's path as text and select in
 * it. Row data comes from the model's roles, while the delegate supplies the geometry inside a
 * row. Whatever can alter a row's height, such as a model signal, a new width or the Reveal
 * setting, goes through rowsChanged(). Revealing an item is left to the callback given at
 * construction.
 */
#include "ui/review/RemovalReviewListView.h"

#include "ui/review/RemovalReviewDelegate.h"
#include "ui/review/RemovalReviewListModel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>

RemovalReviewListView::RemovalReviewListView(RevealAction reveal, QWidget *parent)
    : PaintedListView(parent), m_delegate(new RemovalReviewDelegate(this)), m_reveal(std::move(reveal))
{
    setItemDelegate(m_delegate);
    setAccessibleName(QStringLiteral("Items to review"));
    // The rows take the keyboard as a list view's do: the arrows move
    // between rows, and the edit key opens a row's path as text.
    setFocusPolicy(Qt::WheelFocus);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
}

void RemovalReviewListView::setModel(QAbstractItemModel *model)
{
    // The connections below are made to lambdas, so they are cut by receiver rather than by slot.
    // This has to come before the base call, after which model() no longer returns the old model.
    if (QAbstractItemModel *old = this->model()) {
        disconnect(old, nullptr, this, nullptr);
    }
    PaintedListView::setModel(model);
    if (model != nullptr) {
        const auto changed = [this] { rowsChanged(); };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::rowsMoved, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
    }
    // Runs for a null model too, so heights measured for the old rows are dropped in that case as
    // well.
    rowsChanged();
}

void RemovalReviewListView::rowsChanged()
{
    // The heights go first, so the coming layout has to measure again. That layout is delayed, so
    // a burst of model signals ends in one pass instead of one per signal.
    m_delegate->clearHeights();
    scheduleDelayedItemsLayout();
}

void RemovalReviewListView::resizeEvent(QResizeEvent *event)
{
    PaintedListView::resizeEvent(event);
    // Texts wrap to the width: a new width is a new height for every row.
    if (event->size().width() != event->oldSize().width()) {
        rowsChanged();
    }
}

QRect RemovalReviewListView::revealButtonRect(const QModelIndex &index) const
{
    // The delegate knows the arrangement inside a row but not where the row is, so it gets the
    // row's current rectangle, scrolling included.
    return m_delegate->revealButtonRect(index, visualRect(index));
}

RowAction RemovalReviewListView::actionAt(const QModelIndex &index, const QPoint &position) const
{
    return revealButtonRect(index).contains(position) ? RowAction::reveal : RowAction::none;
}

QList<RowAction> RemovalReviewListView::rowActions(const QModelIndex &index) const
{
    // Follows revealPath(), so a row offers nothing while Reveal is hidden or when it has no path.
    return revealPath(index).isEmpty() ? QList<RowAction>{} : QList<RowAction>{RowAction::reveal};
}

QAccessible::Role RemovalReviewListView::rowRole(const QModelIndex &index) const
{
    return index.data(RemovalReviewListModel::KindRole).toInt() == int(RemovalReviewListModel::RowKind::keptHeading)
        ? QAccessible::Heading
        : QAccessible::ListItem;
}

QString RemovalReviewListView::revealPath(const QModelIndex &index) const
{
    return revealShown() ? index.data(RemovalReviewListModel::PathRole).toString() : QString();
}

void RemovalReviewListView::setRevealShown(bool shown)
{
    PaintedListView::setRevealShown(shown);
    rowsChanged();
}

QRect RemovalReviewListView::focusRect(const QModelIndex &index) const
{
    // Above the divider that closes the row.
    return visualRect(index).adjusted(0, 0, 0, -1);
}

void RemovalReviewListView::revealRow(const QModelIndex &index)
{
    // Reads the role directly, so revealShown() plays no part here. Calling an empty std::function
    // would throw, hence the test of m_reveal.
    const QString path = index.data(RemovalReviewListModel::PathRole).toString();
    if (!path.isEmpty() && m_reveal) {
        m_reveal(path);
    }
}

void RemovalReviewListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() != Qt::LeftButton || !index.isValid()
        || !m_delegate->pathRect(index, visualRect(index)).contains(position)) {
        PaintedListView::mousePressEvent(event);
        return;
    }
    // A press on a path opens it as selectable text and hands the press on,
    // so the same drag already selects.
    setCurrentIndex(index);
    // An explicit edit() opens the editor even though the edit key is the only trigger set in the
    // constructor.
    edit(index);
    auto *editor = qobject_cast<QPlainTextEdit *>(indexWidget(index));
    if (editor == nullptr) {
        return;
    }
    QWidget *target = editor->viewport();
    // The text edit takes mouse input on its viewport, so the point is mapped from the list's
    // viewport to that one. The global position stays as it was.
    QMouseEvent press(QEvent::MouseButtonPress, target->mapFrom(viewport(), position),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers());
    QCoreApplication::sendEvent(target, &press);
    target->installEventFilter(this);
    // Qt would go on sending the drag to the list, which received the real press. The grab
    // redirects it to the editor until eventFilter() sees the release.
    target->grabMouse();
    m_grabbed = target;
}

bool RemovalReviewListView::eventFilter(QObject *watched, QEvent *event)
{
    // If the editor is destroyed during the drag, the QPointer turns null and nothing matches. The
    // release itself is only observed and still reaches the editor.
    if (watched == m_grabbed && event->type() == QEvent::MouseButtonRelease) {
        m_grabbed->releaseMouse();
        m_grabbed->removeEventFilter(this);
        m_grabbed = nullptr;
    }
    return PaintedListView::eventFilter(watched, event);
}
