#pragma once

#include <QStyledItemDelegate>

class FindingListView;

// Paints the findings list: each category as a card whose header is the
// section row and whose body is made of its finding rows, with the space
// between two cards above every header but the first.
class FindingListDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit FindingListDelegate(FindingListView *view);

    // The header's own rectangle inside a section item.
    static QRect headerRect(const QModelIndex &section, const QRect &item);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    FindingListView *m_view;
};
