/*
 * Joins two lists into one flat run of rows: the items to move, a heading, and the copies that
 * stay. Nothing is stored per row; kind and item work out from the row number and the list sizes
 * what a row is. With 3 items and 2 kept copies, rows 0 to 2 are items, row 3 is the heading and
 * rows 4 and 5 are copies.
 */
#include "ui/review/RemovalReviewListModel.h"

#include "platform/PathUtils.h"

using namespace Qt::StringLiterals;

RemovalReviewListModel::RemovalReviewListModel(QObject *parent) : QAbstractListModel(parent) {}

void RemovalReviewListModel::setItems(const QList<RemovalReviewItem> &items) { replace(m_items, items); }

void RemovalReviewListModel::setKeptItems(const QList<RemovalReviewItem> &keptItems)
{
    replace(m_keptItems, keptItems);
}

// Resets the whole model, as a new first list also shifts the heading and the copies. Views lose
// their selection and open editors, which is why equal lists return early.
void RemovalReviewListModel::replace(QList<RemovalReviewItem> &rows, const QList<RemovalReviewItem> &with)
{
    // An equal list is no change.
    if (with == rows) {
        return;
    }
    beginResetModel();
    rows = with;
    endResetModel();
}

// Expects a valid index of this model and does not check it; data and flags do so before they
// call.
RemovalReviewListModel::RowKind RemovalReviewListModel::kind(const QModelIndex &index) const
{
    const int row = index.row();
    if (row < m_items.size()) {
        return RowKind::item;
    }
    return row == m_items.size() ? RowKind::keptHeading : RowKind::keptItem;
}

QModelIndex RemovalReviewListModel::keptHeadingIndex() const
{
    return m_keptItems.isEmpty() ? QModelIndex() : index(int(m_items.size()));
}

QString RemovalReviewListModel::keptTitle(qsizetype copies)
{
    return u"Keep in place \u00B7 "_s + QString::number(copies) + u" copy/ies"_s;
}

const RemovalReviewItem *RemovalReviewListModel::item(const QModelIndex &index) const
{
    switch (kind(index)) {
    case RowKind::item:
        return &m_items.at(index.row());
    case RowKind::keptItem:
        // Skips the items and the heading: with 3 items, row 4 is copy 4 - 3 - 1 = 0. The pointer
        // holds only until that list is replaced.
        return &m_keptItems.at(index.row() - m_items.size() - 1);
    case RowKind::keptHeading:
        break;
    }
    return nullptr;
}

int RemovalReviewListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    // The heading counts only when there are copies: 3 items alone give 3 rows, with 2 copies 3 +
    // 1 + 2 = 6.
    return int(m_items.size() + (m_keptItems.isEmpty() ? 0 : 1 + m_keptItems.size()));
}

QVariant RemovalReviewListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    // Answered before the item lookup because the heading has a kind too, although it has no item.
    if (role == KindRole) {
        return int(kind(index));
    }
    const RemovalReviewItem *shown = item(index);
    if (shown == nullptr) {
        // The heading has a title for display and screen readers; its other roles stay empty.
        const bool title = role == Qt::DisplayRole || role == Qt::AccessibleTextRole;
        return title ? QVariant(keptTitle(m_keptItems.size())) : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return PathUtils::lastComponent(shown->url);
    case Qt::EditRole:
    case PathRole:
        return shown->url;
    case Qt::AccessibleDescriptionRole:
        // All the row shows beside its name: what tells a copy that stays
        // from one that moves is in the detail.
        return shown->detail.isEmpty() ? shown->url
                                       : QString(shown->url + RemovalReviewItem::detailSeparator + shown->detail);
    case DetailRole:
        return shown->detail;
    case RevealLabelRole:
        return QString(u"Reveal "_s + shown->url + u" in the file manager"_s);
    default:
        return {};
    }
}

Qt::ItemFlags RemovalReviewListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // The heading can be neither selected nor edited, as it has no path to copy.
    if (kind(index) == RowKind::keptHeading) {
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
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
    names.insert(KindRole, "kind");
    return names;
}
