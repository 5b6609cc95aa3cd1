#pragma once

#include "ui/kit/PaintedListView.h"

#include <functional>

class RemovalReviewDelegate;

// The review sheet's list: every row that moves, then the copies that stay,
// below the sheet's warnings (its header). A press on a path opens it as
// selectable text; a click on "Reveal" shows the item in the file manager.
class RemovalReviewListView final : public PaintedListView {
    Q_OBJECT

public:
    using RevealAction = std::function<void(const QString &path)>;

    explicit RemovalReviewListView(RevealAction reveal, QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // The "Reveal" button of a row, in viewport coordinates.
    QRect revealButtonRect(const QModelIndex &index) const;

    QList<RowAction> rowActions(const QModelIndex &index) const override;
    QAccessible::Role rowRole(const QModelIndex &index) const override;
    QString revealPath(const QModelIndex &index) const override;
    // The rows are laid out again: their texts take the button's room.
    void setRevealShown(bool shown) override;

protected:
    RowAction actionAt(const QModelIndex &index, const QPoint &position) const override;
    QRect focusRect(const QModelIndex &index) const override;
    void revealRow(const QModelIndex &index) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rowsChanged();

    RemovalReviewDelegate *m_delegate;
    RevealAction m_reveal;
    // The path's editor while it holds the mouse for a drag.
    QPointer<QWidget> m_grabbed;
};
