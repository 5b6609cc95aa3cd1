#pragma once

#include <QListView>

class AppViewModel;
class ApplicationIconCache;
class ApplicationListModel;

// The uninstaller's list of applications: one painted row per application
// the search lets through, 12 pixels of inset around them and 4 between
// them. A click on a row inspects its application, except while an analysis
// runs. The list returns to its first row whenever the search changes.
class ApplicationListView final : public QListView {
public:
    static constexpr int inset = 12;
    static constexpr int rowSpacing = 4;

    ApplicationListView(AppViewModel &viewModel, ApplicationIconCache &icons, QWidget *parent = nullptr);

    ApplicationListModel *applicationModel() const { return m_model; }
    // The painted row inside an item (the item also holds the gaps).
    QRect rowRect(const QModelIndex &index) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    AppViewModel &m_viewModel;
    ApplicationIconCache &m_icons;
    ApplicationListModel *m_model;
    QPersistentModelIndex m_pressed;
};
