#pragma once

#include <QWidget>

class AppViewModel;
class QListView;
class SidebarModel;

// The main window's sidebar: the brand header, the destinations in their
// sections with the selection bound both ways to the state object's
// `destination`, and the "Local by design" box.
class SidebarView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 236;

    explicit SidebarView(AppViewModel &viewModel, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    SidebarModel *model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeInformationBox();
    void showDestination();
    void selectionChanged();

    AppViewModel &m_viewModel;
    SidebarModel *m_model;
    QListView *m_list;
};
