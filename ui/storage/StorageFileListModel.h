#pragma once

#include "features/storage/StorageModels.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

class AppViewModel;

// The rows of a storage result as one flat list: for large files one row
// per file; for duplicates each set's heading followed by its copies. A
// file's check state is the state object's selection, and setting it only
// asks the state object, which may refuse. A file's tooltip is its full path.
class StorageFileListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum class Tool { largeFiles, duplicates };

    enum Role {
        KindRole = Qt::UserRole + 1, // a RowKind
        PathRole,                    // a file's path
        CopyCountRole,               // a heading's number of copies
        CardEndsRole,                // the last row of a set
    };

    enum class RowKind { file, setHeading };

    struct Row {
        RowKind kind = RowKind::file;
        int set = -1;  // index in the sets; -1 for large files
        int file = 0;  // index in the set, or in the large files
        bool cardEnds = false;
    };

    StorageFileListModel(AppViewModel &viewModel, Tool tool, QObject *parent = nullptr);

    Tool tool() const { return m_tool; }
    const Row &row(int index) const { return m_rows[index]; }
    const StorageFileItem *file(const QModelIndex &index) const;
    const DuplicateFileGroup *set(const QModelIndex &index) const;
    bool isSelected(const StorageFileItem &file) const;
    // The row of the file with that path, or an invalid index.
    QModelIndex fileIndex(const QString &path) const;

    // The texts of the rows, for the painter and for a screen reader alike.
    // A set's heading shows its copy count over its size line; a reader
    // hears "3 identical copies, 3 MB each", and a file's size, date and
    // folder beside its name.
    static QString copyCountLine(qsizetype copies);
    static QString sizeLine(const DuplicateFileGroup &set);
    static QString headingText(const DuplicateFileGroup &set);
    static QString fileDescription(const StorageFileItem &file);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void rebuild();
    const QSet<QString> &selection() const;

    AppViewModel &m_viewModel;
    Tool m_tool;
    // What the rows point into, kept as published at the last rebuild.
    QList<StorageFileItem> m_files;
    QList<DuplicateFileGroup> m_sets;
    QList<Row> m_rows;
};
