#pragma once

#include <QStyledItemDelegate>

// Paints the sidebar's rows: a destination's symbol in an 18-wide frame and
// its title, 9 apart, on a rounded highlight when selected; section headings
// in small secondary text; the gap as nothing.
class SidebarDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;
    static constexpr int headerHeight = 28;
    static constexpr int gapHeight = 10;
    // The highlight's inset from the list's sides, and the content's from it.
    static constexpr int highlightInset = 10;
    static constexpr int contentInset = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
