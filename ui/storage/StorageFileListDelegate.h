#pragma once

#include <QStyledItemDelegate>

// Paints the rows of a StorageFileListModel. Large files are rounded rows
// 10 pixels apart. A duplicate set is one card, 14 pixels below the one
// before: its heading (copy count, sizes and the "SHA-256 verified" badge)
// over a divider, then its copies with dividers between them inset 54 pixels.
class StorageFileListDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int fileSpacing = 10;
    static constexpr int setSpacing = 14;
    static constexpr int copyDividerInset = 54;

    using QStyledItemDelegate::QStyledItemDelegate;

    static int headingHeight();
    // The height of the item at `index`: its gap above, its content, and a
    // divider or the gap to the next file below where one belongs.
    static int itemHeight(const QModelIndex &index);
    // The part of an item the row or heading occupies, without gap or divider.
    static QRect contentRect(const QModelIndex &index, const QRect &item);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Forgets the row and heading heights kept for the list's layout, which
    // asks every row of a long result for its height.
    void clearHeights();

private:
    mutable int m_rowHeight = -1;
    mutable int m_headingHeight = -1;
};
