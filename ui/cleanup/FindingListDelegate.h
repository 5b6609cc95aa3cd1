#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Paints the findings list (a FindingListModel): each category as a card
// whose header is the section row and whose body is made of its finding
// rows, with the space between two cards above every header but the first.
class FindingListDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The heights the list lays its rows out with, which change while a
    // section opens or closes: an item's now, and a finding row's in full.
    struct Heights {
        std::function<int(const QModelIndex &)> item;
        std::function<int()> findingRow;
    };

    FindingListDelegate(Heights heights, QObject *parent);

    // The header's own rectangle inside a section item.
    static QRect headerRect(const QModelIndex &section, const QRect &item);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Heights m_heights;
};
