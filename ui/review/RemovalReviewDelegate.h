#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class QAbstractItemView;

// Paints one review row: name, full path and detail on the left (each wrapping
// as far as it needs, so nothing is cut off), a "Reveal" button on the right
// and a divider below. The path's editor is a read-only text box, so that a
// path can be selected and copied without one widget per row.
class RemovalReviewDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using RevealAction = std::function<void(const QString &path)>;

    RemovalReviewDelegate(QAbstractItemView *view, RevealAction reveal);
    ~RemovalReviewDelegate() override;

    // Row heights depend on the width; the view clears them when either changes.
    void clearHeights();
    int rowHeight(const QModelIndex &index, int width) const;
    // Where the path is drawn inside the row at `rowRect`.
    QRect pathRect(const QModelIndex &index, const QRect &rowRect) const;
    // Lets go of a pressed "Reveal" button whose release landed elsewhere.
    void cancelPress();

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
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    class RowText;
    struct RowTexts;
    struct RowLayout;
    const RowTexts &rowTexts() const;
    RowLayout layoutRow(const QModelIndex &index, const QRect &rowRect) const;
    QSize buttonSize() const;

    QAbstractItemView *m_view;
    RevealAction m_reveal;
    QPersistentModelIndex m_pressed;
    mutable std::unique_ptr<RowTexts> m_texts;
    mutable QHash<int, int> m_heights;
    mutable int m_heightsWidth = -1;
};
