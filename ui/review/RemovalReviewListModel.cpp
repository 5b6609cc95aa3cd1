#include "ui/review/RemovalReviewListModel.h"

#include "platform/PathUtils.h"

using namespace Qt::StringLiterals;

RemovalReviewListModel::RemovalReviewListModel(QObject *parent) : QAbstractListModel(parent) {}

void RemovalReviewListModel::setItems(const QList<RemovalReviewItem> &items)
{
    if (items == m_items) {
        return;
    }
    beginResetModel();
    m_items = items;
    endResetModel();
}

int RemovalReviewListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant RemovalReviewListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const RemovalReviewItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return PathUtils::lastComponent(item.url);
    case Qt::EditRole:
    case PathRole:
    case Qt::AccessibleDescriptionRole:
        return item.url;
    case DetailRole:
        return item.detail;
    case RevealLabelRole:
        return QString(u"Reveal "_s + item.url + u" in the file manager"_s);
    default:
        return {};
    }
}

Qt::ItemFlags RemovalReviewListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> RemovalReviewListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(PathRole, "path");
    names.insert(DetailRole, "detail");
    names.insert(RevealLabelRole, "revealLabel");
    return names;
}
