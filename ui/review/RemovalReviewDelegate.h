#pragma once

#include <QHash>
#include <QStyledItemDelegate>

#include <memory>

class PaintedListView;

// Paints one review row: name, full path and detail on the left (each wrapping
// as far as it needs, so nothing is cut off), a "Reveal" button on the right
// and a divider below; and the heading over the copies that stay. The path's
// editor is a read-only text box, so that a path can be selected and copied
// without one widget per row.
class RemovalReviewDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Room beside a row's content for the focus ring, which is drawn just
    // inside the row: the texts and the button begin this far in.
    static constexpr int focusGutter = 8;

    explicit RemovalReviewDelegate(PaintedListView *view);
    ~RemovalReviewDelegate() override;

    // Row heights depend on the width; the view clears them when either changes.
    void clearHeights();
    int rowHeight(const QModelIndex &index, int width) const;
    // Where the path and the "Reveal" button are drawn inside the row at
    // `rowRect`; empty for the heading.
    QRect pathRect(const QModelIndex &index, const QRect &rowRect) const;
    QRect revealButtonRect(const QModelIndex &index, const QRect &rowRect) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    class RowText;
    struct RowTexts;
    struct RowLayout;
    const RowTexts &rowTexts() const;
    RowLayout layoutRow(const QModelIndex &index, const QRect &rowRect) const;
    QSize buttonSize() const;

    static bool isHeading(const QModelIndex &index);
    int headingHeight() const;

    PaintedListView *m_view;
    mutable std::unique_ptr<RowTexts> m_texts;
    mutable QHash<int, int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable QSize m_buttonSize;
};
