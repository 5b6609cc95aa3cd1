#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QStyledItemDelegate>

// Stands between a list and its delegate and counts the rows the list
// paints: one frame is a repaint of the viewport.
class PaintCounter final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PaintCounter(QAbstractItemView &view) : m_view(&view), m_inner(view.itemDelegate())
    {
        view.setItemDelegate(this);
        view.doItemsLayout();
    }
    ~PaintCounter() override
    {
        if (m_view != nullptr) {
            m_view->setItemDelegate(m_inner);
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++m_painted;
        m_inner->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_inner->sizeHint(option, index);
    }

    // Repaints the list's viewport now and says how many rows it painted.
    int paintedInFrame()
    {
        m_painted = 0;
        m_view->viewport()->repaint();
        return m_painted;
    }

private:
    QPointer<QAbstractItemView> m_view;
    QAbstractItemDelegate *m_inner;
    mutable int m_painted = 0;
};
