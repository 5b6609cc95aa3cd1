#pragma once

#include "ui/kit/ItemClick.h"
#include "ui/storage/StorageFileListModel.h"

#include <QListView>

#include <functional>

class StorageFileListDelegate;

// The rows of a storage result. It is as tall as its content and scrolls
// with the page around it; only the rows on screen are painted. A click on
// a checkbox asks the state object to change the selection, a click on
// "Reveal" shows the file in the file manager.
class StorageFileListView final : public QListView {
public:
    using RevealAction = std::function<void(const StorageFileItem &)>;

    StorageFileListView(AppViewModel &viewModel, StorageFileListModel::Tool tool,
                        RevealAction reveal, QWidget *parent = nullptr);

    StorageFileListModel *fileModel() const { return m_model; }
    int contentHeight() const;

    // The geometry the mouse uses, for one file row (tests click through these).
    QRect checkboxRect(const QModelIndex &index) const;
    QRect revealButtonRect(const QModelIndex &index) const;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Target { none, checkbox, reveal };

    std::pair<QModelIndex, Target> targetAt(const QPoint &position) const;
    void updateHeight();

    StorageFileListModel *m_model;
    StorageFileListDelegate *m_delegate;
    RevealAction m_reveal;
    ItemClick m_click;
};
