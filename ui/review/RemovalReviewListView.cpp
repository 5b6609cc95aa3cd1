#include "ui/review/RemovalReviewListView.h"

#include "ui/kit/EnclosingScroll.h"
#include "ui/review/RemovalReviewDelegate.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollArea>

RemovalReviewListView::RemovalReviewListView(RevealAction reveal, QWidget *parent)
    : QListView(parent), m_delegate(new RemovalReviewDelegate(this, std::move(reveal)))
{
    setItemDelegate(m_delegate);
    // The rows lie on the sheet itself, not on a list background.
    setUpEmbeddedList(*this);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setFixedHeight(0);
}

void RemovalReviewListView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model()) {
        disconnect(old, nullptr, this, nullptr);
    }
    QListView::setModel(model);
    if (model != nullptr) {
        const auto changed = [this] { rowsChanged(); };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::rowsMoved, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
    }
    rowsChanged();
}

int RemovalReviewListView::contentHeight() const
{
    const QAbstractItemModel *rows = model();
    if (rows == nullptr) {
        return 0;
    }
    const int width = viewport()->width();
    qint64 total = 0;
    for (int row = 0, count = rows->rowCount(); row < count; ++row) {
        total += m_delegate->rowHeight(rows->index(row, 0), width);
    }
    return int(qMin<qint64>(total, QWIDGETSIZE_MAX));
}

void RemovalReviewListView::rowsChanged()
{
    m_delegate->clearHeights();
    updateHeight();
}

void RemovalReviewListView::updateHeight()
{
    // Hidden lists wait for their real width: laying out thousands of rows
    // for a width that is about to change is wasted work.
    if (!isVisible()) {
        return;
    }
    const int height = contentHeight();
    if (height != this->height()) {
        setFixedHeight(height);
    }
    doItemsLayout();
}

void RemovalReviewListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        m_delegate->clearHeights();
        updateHeight();
    }
}

void RemovalReviewListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    updateHeight();
}

void RemovalReviewListView::scrollTo(const QModelIndex &index, ScrollHint)
{
    scrollEnclosingAreaTo(*this, index);
}

void RemovalReviewListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() != Qt::LeftButton || !index.isValid()
        || !m_delegate->pathRect(index, visualRect(index)).contains(position)) {
        QListView::mousePressEvent(event);
        return;
    }
    // A press on a path opens it as selectable text and hands the press on,
    // so the same drag already selects.
    setCurrentIndex(index);
    edit(index);
    auto *editor = qobject_cast<QPlainTextEdit *>(indexWidget(index));
    if (editor == nullptr) {
        return;
    }
    QWidget *target = editor->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, target->mapFrom(viewport(), position),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers());
    QCoreApplication::sendEvent(target, &press);
    target->installEventFilter(this);
    target->grabMouse();
}

void RemovalReviewListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    m_delegate->cancelPress();
}

bool RemovalReviewListView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto *target = qobject_cast<QWidget *>(watched)) {
            target->releaseMouse();
            target->removeEventFilter(this);
        }
    }
    return QListView::eventFilter(watched, event);
}
