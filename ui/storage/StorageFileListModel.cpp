/*
 * Turns the view model's storage results into flat rows and passes checkbox changes back to it. A
 * change of the results rebuilds the rows from fresh copies of the lists, while a change of the
 * selection just announces new check states. The selection is not stored here: reads go to the
 * view model, and setData asks it for a change whose effect returns through its changed signal.
 * Rows hold indexes into the copied lists, so rows and lists are replaced together inside one
 * model reset.
 */
#include "ui/storage/StorageFileListModel.h"

#include "core/Formatting.h"
#include "state/AppViewModel.h"

using namespace Qt::StringLiterals;

using Member = AppViewModel::Member;

StorageFileListModel::StorageFileListModel(AppViewModel &viewModel, Tool tool, QObject *parent)
    : QAbstractListModel(parent), m_viewModel(viewModel), m_tool(tool)
{
    const Member results = tool == Tool::largeFiles ? Member::largeFiles : Member::duplicateGroups;
    const Member selected =
        tool == Tool::largeFiles ? Member::selectedLargeFilePaths : Member::selectedDuplicatePaths;
    // The handler reacts to the two members that belong to this tool and ignores the rest, so a
    // large-file list is not reset by a duplicate scan.
    connect(&m_viewModel, &AppViewModel::changed, this, [this, results, selected](Member member) {
        if (member == results) {
            rebuild();
        } else if (member == selected && !m_rows.isEmpty()) {
            // Only the rows on screen repaint.
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::CheckStateRole});
        }
    });
    // The signal reports later changes; results that exist already are picked up here.
    rebuild();
}

void StorageFileListModel::rebuild()
{
    // The reset makes views drop their indexes. Pointers handed out by file(), set() and row() are
    // stale from here on as well.
    beginResetModel();
    m_rows.clear();
    if (m_tool == Tool::largeFiles) {
        m_files = m_viewModel.largeFiles();
        m_sets.clear();
        m_rows.reserve(m_files.size());
        for (int file = 0; file < m_files.size(); ++file) {
            m_rows.append(Row{RowKind::file, -1, file, true});
        }
    } else {
        m_files.clear();
        m_sets = m_viewModel.duplicateGroups();
        // Sets of 2 and 3 copies give 7 rows: headings at 0 and 3, copies at 1, 2 and 4 to 6, with
        // cardEnds on rows 2 and 6. A set without copies has just its heading, which then ends the
        // card.
        for (int set = 0; set < m_sets.size(); ++set) {
            const qsizetype copies = m_sets[set].files.size();
            m_rows.append(Row{RowKind::setHeading, set, 0, copies == 0});
            for (int file = 0; file < copies; ++file) {
                m_rows.append(Row{RowKind::file, set, file, file == copies - 1});
            }
        }
    }
    endResetModel();
}

const QSet<QString> &StorageFileListModel::selection() const
{
    return m_tool == Tool::largeFiles ? m_viewModel.selectedLargeFilePaths()
                                      : m_viewModel.selectedDuplicatePaths();
}

// Null for a heading, an invalid index or a row past the end, so callers also use it to ask
// whether a row is a file. A set of -1 selects the large files.
const StorageFileItem *StorageFileListModel::file(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return nullptr;
    }
    const Row &row = m_rows[index.row()];
    if (row.kind != RowKind::file) {
        return nullptr;
    }
    return row.set < 0 ? &m_files[row.file] : &m_sets[row.set].files[row.file];
}

// Answers for a copy as well as for its heading, so a caller that means the heading must rule out
// a file first, as data() does.
const DuplicateFileGroup *StorageFileListModel::set(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || m_rows[index.row()].set < 0) {
        return nullptr;
    }
    return &m_sets[m_rows[index.row()].set];
}

bool StorageFileListModel::isSelected(const StorageFileItem &file) const
{
    return selection().contains(file.id());
}

// Walks the rows from the top and returns the first match; headings drop out because file() is
// null for them.
QModelIndex StorageFileListModel::fileIndex(const QString &path) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const StorageFileItem *item = file(index(row));
        if (item != nullptr && item->id() == path) {
            return index(row);
        }
    }
    return {};
}

// A flat list has no children, so a valid parent has 0 rows.
int StorageFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StorageFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row &row = m_rows[index.row()];
    const StorageFileItem *item = file(index);
    switch (role) {
    case Qt::DisplayRole:
        if (item != nullptr) {
            return item->displayName();
        }
        return set(index) != nullptr ? set(index)->id() : QVariant();
    case Qt::AccessibleTextRole:
        if (item != nullptr) {
            return item->displayName();
        }
        // The heading as it reads, never the set's key.
        return set(index) != nullptr ? headingText(*set(index)) : QVariant();
    case Qt::AccessibleDescriptionRole:
        if (item != nullptr) {
            return fileDescription(*item);
        }
        return set(index) != nullptr ? QVariant(sizeLine(*set(index))) : QVariant();
    case Qt::ToolTipRole:
        // The row shortens the folder in the middle; the hover help gives
        // the whole path.
        return item != nullptr ? QVariant(item->url) : QVariant();
    case Qt::CheckStateRole:
        if (item == nullptr) {
            return {};
        }
        return isSelected(*item) ? Qt::Checked : Qt::Unchecked;
    case KindRole:
        return int(row.kind);
    case PathRole:
        return item != nullptr ? QVariant(item->id()) : QVariant();
    case CopyCountRole:
        return row.kind == RowKind::setHeading ? QVariant(int(m_sets[row.set].files.size()))
                                               : QVariant();
    case CardEndsRole:
        return row.cardEnds;
    default:
        return {};
    }
}

QString StorageFileListModel::copyCountLine(qsizetype copies)
{
    return QString::number(copies) + u" identical copies"_s;
}

QString StorageFileListModel::sizeLine(const DuplicateFileGroup &set)
{
    return fileSize(set.fileSize()) + u" each \u2022 "_s + fileSize(set.reclaimableBytes())
           + u" reclaimable while keeping one"_s;
}

QString StorageFileListModel::headingText(const DuplicateFileGroup &set)
{
    return copyCountLine(set.files.size()) + u", "_s + fileSize(set.fileSize()) + u" each"_s;
}

QString StorageFileListModel::fileDescription(const StorageFileItem &file)
{
    QString text = fileSize(file.size);
    if (file.modifiedAt) {
        // Without a modification date the text goes straight from size to folder, with one dot
        // between them.
        text += u" \u00B7 "_s + abbreviatedDate(file.modifiedAt->toDateTime());
    }
    return text + u" \u00B7 "_s + containingFolder(file.url);
}

bool StorageFileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const StorageFileItem *item = file(index);
    if (role != Qt::CheckStateRole || item == nullptr) {
        return false;
    }
    // A copy: the state object's answer may rebuild the rows.
    const StorageFileItem chosen = *item;
    // The value has to be Qt::Checked itself, which is 2: a plain true converts to 1 and would
    // count as deselecting.
    const bool selected = value.toInt() == Qt::Checked;
    if (m_tool == Tool::largeFiles) {
        m_viewModel.setLargeFile(chosen, selected);
    } else {
        m_viewModel.setDuplicateFile(chosen, selected);
    }
    // True means the request was passed on, not that the selection changed. Callers have to read
    // the check state again to learn the outcome.
    return true;
}

// Rows are not selectable in Qt's sense; what the user chooses is the check state. Headings are
// enabled but cannot be checked.
Qt::ItemFlags StorageFileListModel::flags(const QModelIndex &index) const
{
    if (file(index) == nullptr) {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}
