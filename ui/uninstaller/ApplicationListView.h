#pragma once

#include "ui/kit/PaintedListView.h"

class AppViewModel;
class ApplicationIconCache;
class ApplicationListModel;

// The uninstaller's list of applications: one painted row per application
// the search lets through, 12 pixels of inset around them and 4 between
// them. A click on a row inspects its application, except while an analysis
// runs. The list returns to its first row whenever the search changes.
class ApplicationListView final : public PaintedListView {
    Q_OBJECT

public:
    static constexpr int inset = 12;
    static constexpr int rowSpacing = 4;

    ApplicationListView(AppViewModel &viewModel, ApplicationIconCache &icons, QWidget *parent = nullptr);

    ApplicationListModel *applicationModel() const { return m_model; }
    // The painted row inside an item (the item also holds the gaps).
    QRect rowRect(const QModelIndex &index) const;

    QList<RowAction> rowActions(const QModelIndex &index) const override;
    bool isRowSelected(const QModelIndex &index) const override;

protected:
    RowAction actionAt(const QModelIndex &index, const QPoint &position) const override;
    QRect focusRect(const QModelIndex &index) const override;
    qreal focusRadius(const QModelIndex &index) const override;
    void activateRow(const QModelIndex &index) override;
    RowHelp helpAt(const QModelIndex &index, const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    AppViewModel &m_viewModel;
    ApplicationIconCache &m_icons;
    ApplicationListModel *m_model;
};
