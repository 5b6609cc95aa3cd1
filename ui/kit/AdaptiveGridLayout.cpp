/*
 * Lays items out in equal columns whose number follows from the width. arrange() does the work for
 * both measuring and placing, so the height promised to the parent is the height used. Column
 * widths, row heights and gaps count only the visible part of an item; the outsets are added back
 * when its rectangle is set.
 */
#include "ui/kit/AdaptiveGridLayout.h"

#include <QWidget>

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int horizontalSpacing,
                                       int verticalSpacing, QMargins itemOutsets, QWidget *parent)
    : QLayout(parent), m_minimumColumnWidth(minimumColumnWidth),
      m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing),
      m_outsets(itemOutsets)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and QLayout does not delete them for a subclass. takeAt(0) returns
// null once the list is empty, which ends the loop.
AdaptiveGridLayout::~AdaptiveGridLayout()
{
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

// n columns have n - 1 gaps, so one gap is added to the width before dividing: 700 pixels with
// columns of 200 and gaps of 20 give 720 / 220, so three. There is at least one column, however
// narrow the layout, and the divisor cannot be zero.
int AdaptiveGridLayout::columnCount(int width) const
{
    const int visible = width - m_outsets.left() - m_outsets.right();
    const int step = m_minimumColumnWidth + m_horizontalSpacing;
    return qMax(1, (visible + m_horizontalSpacing) / qMax(1, step));
}

void AdaptiveGridLayout::addItem(QLayoutItem *item) { m_items.append(item); }

int AdaptiveGridLayout::count() const { return int(m_items.size()); }

QLayoutItem *AdaptiveGridLayout::itemAt(int index) const
{
    // Qt walks a layout by index until it gets null, so an index past the end must return it.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *AdaptiveGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize AdaptiveGridLayout::sizeHint() const
{
    // Three columns at their minimum: what the dashboard asks for by default.
    const int columns = qMax(1, qMin(int(m_items.size()), 3));
    const int width = columns * m_minimumColumnWidth + (columns - 1) * m_horizontalSpacing
        + m_outsets.left() + m_outsets.right();
    return {width, heightForWidth(width)};
}

// One column is the narrowest form, so the height is that of all items stacked.
QSize AdaptiveGridLayout::minimumSize() const
{
    const int width = m_minimumColumnWidth + m_outsets.left() + m_outsets.right();
    return {width, heightForWidth(width)};
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    // The height of the rectangle plays no part in arranging, so zero will do.
    return arrange(QRect(0, 0, width, 0), false);
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Each row is measured in full before its items are placed, as centring needs the tallest one. An
// empty layout returns zero at once, without outsets.
int AdaptiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    if (m_items.isEmpty()) {
        return 0;
    }
    const int outsetWidth = m_outsets.left() + m_outsets.right();
    const int outsetHeight = m_outsets.top() + m_outsets.bottom();
    const int columns = columnCount(rect.width());
    const int visibleWidth = rect.width() - outsetWidth;
    // Kept as a fraction: 400 visible pixels in three columns with gaps of 10 give 126.67 each,
    // and placing them makes columns of 127, 126 and 127 pixels that end exactly at 400.
    const qreal columnWidth =
        qMax<qreal>(0, (visibleWidth - qreal(columns - 1) * m_horizontalSpacing) / columns);
    // Rounded down, so that the last column never passes the right edge.
    const int itemWidth = int(columnWidth) + outsetWidth;

    const auto itemHeight = [itemWidth](QLayoutItem *item) {
        return item->hasHeightForWidth() ? item->heightForWidth(itemWidth)
                                         : item->sizeHint().height();
    };

    int top = rect.y();
    for (qsizetype first = 0; first < m_items.size(); first += columns) {
        const qsizetype last = qMin<qsizetype>(first + columns, m_items.size());
        int rowHeight = 0;
        for (qsizetype i = first; i < last; ++i) {
            rowHeight = qMax(rowHeight, itemHeight(m_items.at(i)) - outsetHeight);
        }
        if (apply) {
            for (qsizetype i = first; i < last; ++i) {
                QLayoutItem *item = m_items.at(i);
                const int height = itemHeight(item);
                const int column = int(i - first);
                // Both edges rounded from the exact column, so the last
                // column never ends a pixel past the layout.
                const qreal left = column * (columnWidth + m_horizontalSpacing);
                const int x = rect.x() + qRound(left);
                const int right = rect.x() + qRound(left + columnWidth) + outsetWidth;
                // Centres the visible parts. In a row 100 high, an item of 100 with 20 of outsets
                // shows 80 and starts 10 below the row's top.
                const int y = top + (rowHeight - (height - outsetHeight)) / 2;
                item->setGeometry(QRect(x, y, right - x, height));
            }
        }
        // Rows advance by visible heights, so the outsets of neighbouring rows may overlap in the
        // gap.
        top += rowHeight + m_verticalSpacing;
    }
    // The last row adds no spacing below, only the items' outsets.
    return top - m_verticalSpacing - rect.y() + outsetHeight;
}
