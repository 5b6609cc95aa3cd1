#pragma once

#include <QWidget>

class AppViewModel;
class QLabel;
class QProgressBar;
class StorageRing;

// The dashboard's card of the startup disk: the ring, the disk's name (the
// root file system's label, else "File System"), what is
// available of the total, a bar of the used part and the used amount. Shows
// the snapshot the state object last took and follows its changes.
class StorageCard final : public QWidget {
    Q_OBJECT

public:
    explicit StorageCard(AppViewModel &viewModel, QWidget *parent = nullptr);

    const StorageRing *ring() const { return m_ring; }
    const QProgressBar *bar() const { return m_bar; }
    QString nameText() const;
    QString capacityText() const;
    QString usedText() const;

private:
    void refresh();

    AppViewModel &m_viewModel;
    StorageRing *m_ring;
    QLabel *m_name;
    QLabel *m_capacity;
    QProgressBar *m_bar;
    QLabel *m_used;
};
