#pragma once

#include "core/Models.h"

#include <QAbstractListModel>
#include <QList>

// The rows of one review list. Rows are editable only so that a view can open
// a read-only editor in which the path can be selected and copied.
class RemovalReviewListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PathRole,
        DetailRole,
        RevealLabelRole,
    };

    explicit RemovalReviewListModel(QObject *parent = nullptr);

    const QList<RemovalReviewItem> &items() const { return m_items; }
    void setItems(const QList<RemovalReviewItem> &items);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<RemovalReviewItem> m_items;
};
