/*
 * Connects the storage rows to the mouse, the keyboard focus and the state object, on top of
 * PaintedListView. The hit rectangles are derived from the delegate's content rectangle and
 * StorageFileRow's geometry, the same sources the painting uses, so clicks land where things are
 * drawn. A toggle goes through the base class to the model, and the check state is then read back
 * to notice a refusal. Headings offer no actions.
 */
#include "ui/storage/StorageFileListView.h"

#include "ui/storage/StorageFileListDelegate.h"
#include "ui/storage/StorageFileRow.h"
#include "state/AppViewModel.h"

namespace {

// Checkboxes are small; a few pixels around them count too.
constexpr int hitMargin = 4;

} // namespace

StorageFileListView::StorageFileListView(AppViewModel &viewModel, StorageFileListModel::Tool tool,
                                         RevealAction reveal, QWidget *parent)
    : PaintedListView(parent), m_viewModel(viewModel), m_model(new StorageFileListModel(viewModel, tool, this)),
      m_delegate(new StorageFileListDelegate(this)), m_reveal(std::move(reveal))
{
    setObjectName(QStringLiteral("storageFileList"));
    setAccessibleName(tool == StorageFileListModel::Tool::largeFiles ? QStringLiteral("Large files")
                                                                      : QStringLiteral("Duplicate sets"));
    // Every large file is a row with its gap below: the view need not ask
    // each of them for its height.
    setUniformItemSizes(tool == StorageFileListModel::Tool::largeFiles);
    setItemDelegate(m_delegate);
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::modelReset, m_delegate, &StorageFileListDelegate::clearHeights);
}

void StorageFileListView::setInsets(int inset)
{
    // With an inset of 20, large files get a bottom margin of 10, and the 10 pixel gap below the
    // last file makes up the rest.
    const int trailingGap =
        m_model->tool() == StorageFileListModel::Tool::largeFiles ? StorageFileListDelegate::fileSpacing : 0;
    setContentMargins(QMargins(inset, inset, inset, inset - trailingGap));
}

QRect StorageFileListView::checkboxRect(const QModelIndex &index) const
{
    const QRect content = StorageFileListDelegate::contentRect(index, visualRect(index));
    return StorageFileRow::checkboxRect(content);
}

QRect StorageFileListView::revealButtonRect(const QModelIndex &index) const
{
    // The empty rectangle contains no point, so actionAt cannot report a reveal while the button
    // is hidden.
    if (!revealShown()) {
        return {};
    }
    return StorageFileRow::revealButtonRect(
        StorageFileListDelegate::contentRect(index, visualRect(index)));
}

RowAction StorageFileListView::actionAt(const QModelIndex &index, const QPoint &position) const
{
    if (m_model->file(index) == nullptr) {
        return RowAction::none;
    }
    // The checkbox is tested first, with 4 extra pixels on each side, so it wins wherever the two
    // areas might meet.
    if (checkboxRect(index).adjusted(-hitMargin, -hitMargin, hitMargin, hitMargin).contains(position)) {
        return RowAction::toggle;
    }
    return revealButtonRect(index).contains(position) ? RowAction::reveal : RowAction::none;
}

void StorageFileListView::toggleRow(const QModelIndex &index)
{
    // The row number and the wanted state are taken before the toggle, because the toggle may
    // rebuild the model and leave the index stale.
    const int row = index.row();
    const bool wanted = index.data(Qt::CheckStateRole).toInt() != Qt::Checked;
    PaintedListView::toggleRow(index);
    // The state object may refuse (the last copy of a set stays): the
    // sentence that says why shows below the list, and a reader hears it
    // with the row.
    const QModelIndex now = m_model->index(row);
    const bool refused = (now.data(Qt::CheckStateRole).toInt() == Qt::Checked) != wanted;
    const StorageToolId tool =
        m_model->tool() == StorageFileListModel::Tool::largeFiles ? StorageToolId::largeFiles : StorageToolId::duplicates;
    const std::optional<QString> &why = m_viewModel.storageStatus(tool).message;
    // A notice needs both a refusal and a message; a message present after a successful toggle is
    // not attached to the row.
    if (refused && why) {
        setRowNotice(now, *why);
    }
}

void StorageFileListView::revealRow(const QModelIndex &index)
{
    if (const StorageFileItem *file = m_model->file(index)) {
        // The callback gets a copy, so a rebuild it sets off cannot pull the file away from under
        // it.
        m_reveal(StorageFileItem(*file));
    }
}

// Has to offer the same actions that actionAt can report for a file.
QList<RowAction> StorageFileListView::rowActions(const QModelIndex &index) const
{
    if (m_model->file(index) == nullptr) {
        return {};
    }
    return revealShown() ? QList<RowAction>{RowAction::toggle, RowAction::reveal} : QList<RowAction>{RowAction::toggle};
}

QString StorageFileListView::revealPath(const QModelIndex &index) const
{
    const StorageFileItem *file = m_model->file(index);
    return file != nullptr && revealShown() ? file->url : QString();
}

// A path still names the same file after a rebuild has shifted the row numbers. Headings give an
// empty value.
QVariant StorageFileListView::rowIdentity(const QModelIndex &index) const
{
    return index.data(StorageFileListModel::PathRole);
}

QRect StorageFileListView::focusRect(const QModelIndex &index) const
{
    return StorageFileListDelegate::contentRect(index, visualRect(index));
}

qreal StorageFileListView::focusRadius(const QModelIndex &index) const
{
    // 11 is the corner radius StorageFileRow paints with; headings use 12.
    return m_model->file(index) != nullptr ? 11 : 12;
}
