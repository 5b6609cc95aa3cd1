#include "ui/storage/StorageFileListView.h"

#include "ui/storage/StorageFileListDelegate.h"
#include "ui/storage/StorageFileRow.h"
#include "ui/kit/EnclosingScroll.h"
#include "ui/kit/ItemClick.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Checkboxes are small; a few pixels around them count too.
constexpr int hitMargin = 4;

} // namespace

StorageFileListView::StorageFileListView(AppViewModel &viewModel, StorageFileListModel::Tool tool,
                                         RevealAction reveal, QWidget *parent)
    : QListView(parent), m_model(new StorageFileListModel(viewModel, tool, this)),
      m_delegate(new StorageFileListDelegate(this)), m_reveal(std::move(reveal))
{
    setObjectName(QStringLiteral("storageFileList"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAutoScroll(false);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(tool == StorageFileListModel::Tool::largeFiles);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(m_delegate);
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateHeight(); });
    updateHeight();
}

int StorageFileListView::contentHeight() const
{
    const int rows = m_model->rowCount();
    if (rows == 0) {
        return 0;
    }
    qint64 total = 0;
    if (m_model->tool() == StorageFileListModel::Tool::largeFiles) {
        // The last file's gap below lies outside the list.
        total = qint64(rows) * StorageFileListDelegate::itemHeight(m_model->index(0))
                - StorageFileListDelegate::fileSpacing;
    } else {
        for (int row = 0; row < rows; ++row) {
            total += StorageFileListDelegate::itemHeight(m_model->index(row));
        }
    }
    return int(qMin<qint64>(total, QWIDGETSIZE_MAX));
}

void StorageFileListView::updateHeight() { setFixedHeight(contentHeight()); }

QRect StorageFileListView::checkboxRect(const QModelIndex &index) const
{
    const QRect content = StorageFileListDelegate::contentRect(index, visualRect(index));
    return StorageFileRow::checkboxRect(content);
}

QRect StorageFileListView::revealButtonRect(const QModelIndex &index) const
{
    return StorageFileRow::revealButtonRect(
        StorageFileListDelegate::contentRect(index, visualRect(index)));
}

std::pair<QModelIndex, StorageFileListView::Target>
StorageFileListView::targetAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (m_model->file(index) == nullptr) {
        return {{}, Target::none};
    }
    const auto near = [&](const QRect &rect, int margin) {
        return rect.adjusted(-margin, -margin, margin, margin).contains(position);
    };
    if (near(checkboxRect(index), hitMargin)) {
        return {index, Target::checkbox};
    }
    if (near(revealButtonRect(index), 0)) {
        return {index, Target::reveal};
    }
    return {index, Target::none};
}

void StorageFileListView::mousePressEvent(QMouseEvent *event)
{
    const auto [index, target] = targetAt(event->position().toPoint());
    m_click.press(event, index, int(target));
}

void StorageFileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click counts as a click of its own.
    mousePressEvent(event);
}

void StorageFileListView::mouseMoveEvent(QMouseEvent *event) { event->accept(); }

void StorageFileListView::mouseReleaseEvent(QMouseEvent *event)
{
    const auto [index, target] = targetAt(event->position().toPoint());
    if (!m_click.release(event, index, int(target))) {
        return;
    }
    if (target == Target::checkbox) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    } else if (target == Target::reveal) {
        if (const StorageFileItem *file = m_model->file(index)) {
            m_reveal(StorageFileItem(*file));
        }
    }
}

void StorageFileListView::wheelEvent(QWheelEvent *event)
{
    // The list never scrolls by itself; the page's scroll view does.
    event->ignore();
}

void StorageFileListView::scrollTo(const QModelIndex &index, ScrollHint)
{
    scrollEnclosingAreaTo(*this, index);
}
