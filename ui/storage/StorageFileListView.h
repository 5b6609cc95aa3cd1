#pragma once

#include "ui/kit/PaintedListView.h"
#include "ui/storage/StorageFileListModel.h"

#include <functional>

class StorageFileListDelegate;

// The rows of a storage result, below the page's summary and notices (its
// header). A click on a checkbox asks the state object to change the
// selection, a click on "Reveal" shows the file in the file manager, and a
// file's whole path is its hover help.
class StorageFileListView final : public PaintedListView {
    Q_OBJECT

public:
    using RevealAction = std::function<void(const StorageFileItem &)>;

    StorageFileListView(AppViewModel &viewModel, StorageFileListModel::Tool tool,
                        RevealAction reveal, QWidget *parent = nullptr);

    StorageFileListModel *fileModel() const { return m_model; }
    // The space around header and rows; the gap below the last large file
    // already counts towards the bottom.
    void setInsets(int inset);

    // The geometry the mouse uses, for one file row (tests click through these).
    QRect checkboxRect(const QModelIndex &index) const;
    QRect revealButtonRect(const QModelIndex &index) const;

    QList<RowAction> rowActions(const QModelIndex &index) const override;
    QString revealPath(const QModelIndex &index) const override;
    QVariant rowIdentity(const QModelIndex &index) const override;

protected:
    RowAction actionAt(const QModelIndex &index, const QPoint &position) const override;
    void toggleRow(const QModelIndex &index) override;
    void revealRow(const QModelIndex &index) override;
    QRect focusRect(const QModelIndex &index) const override;
    qreal focusRadius(const QModelIndex &index) const override;

private:
    AppViewModel &m_viewModel;
    StorageFileListModel *m_model;
    StorageFileListDelegate *m_delegate;
    RevealAction m_reveal;
};
