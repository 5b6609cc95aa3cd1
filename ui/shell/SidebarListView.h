#pragma once

#include <QListView>

// The sidebar's list. Its accessible interface tells the section headings
// (headings, never selectable) from the destinations (selectable list
// items), which Qt's list interface reads all alike as list items.
class SidebarListView final : public QListView {
    Q_OBJECT

public:
    explicit SidebarListView(QWidget *parent = nullptr);
};
