#pragma once

#include "core/Models.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the review list: what moves to the Trash, then, when there
// are copies that stay, a heading row and those copies. Rows are editable
// only so that a view can open a read-only editor in which the path can be
// selected and copied.
class RemovalReviewListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PathRole,
        DetailRole,
        RevealLabelRole,
        KindRole, // a RowKind
    };

    enum class RowKind { item, keptHeading, keptItem };

    explicit RemovalReviewListModel(QObject *parent = nullptr);

    const QList<RemovalReviewItem> &items() const { return m_items; }
    const QList<RemovalReviewItem> &keptItems() const { return m_keptItems; }
    void setItems(const QList<RemovalReviewItem> &items);
    void setKeptItems(const QList<RemovalReviewItem> &keptItems);

    RowKind kind(const QModelIndex &index) const;
    // The heading over the kept copies; invalid when there are none.
    QModelIndex keptHeadingIndex() const;
    // "Keep in place · 2 copy/ies".
    static QString keptTitle(qsizetype copies);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const RemovalReviewItem *item(const QModelIndex &index) const;
    void replace(QList<RemovalReviewItem> &rows, const QList<RemovalReviewItem> &with);

    QList<RemovalReviewItem> m_items;
    QList<RemovalReviewItem> m_keptItems;
};
