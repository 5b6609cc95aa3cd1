#pragma once

#include "features/performance/PerformanceModels.h"
#include "ui/performance/ProcessRow.h"
#include "ui/performance/ProcessSort.h"

#include <QSet>
#include <QWidget>

class AppViewModel;
class QComboBox;
class QLabel;
class QLineEdit;
class RevealListView;

// "Process activity": the latest capture's processes, searched and sorted,
// at most 30 rows with the busy badge, each with its reveal button.
class ProcessActivityCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowLimit = 30;

    explicit ProcessActivityCard(AppViewModel &viewModel, QWidget *parent = nullptr);

    // The screen state this card reads and writes.
    QString processSearch() const;
    void setProcessSearch(const QString &search);
    ProcessSort processSort() const { return m_sort; }
    void setProcessSort(ProcessSort sort);

    // Re-reads the published processes and busy set.
    void showProcesses(const QList<ResourceProcess> &processes, const QSet<qint32> &busy);

    // The searched and sorted list, before the row limit.
    const QList<ResourceProcess> &filteredProcesses() const { return m_filtered; }
    RevealListView *list() const { return m_list; }
    ProcessRow::Model *rows() const { return m_rows; }

private:
    void refilter(bool rowsChanged);

    AppViewModel &m_viewModel;
    QList<ResourceProcess> m_processes;
    QList<ResourceProcess> m_filtered;
    QSet<qint32> m_busy;
    ProcessSort m_sort = ProcessSort::cpu;
    QLineEdit *m_search;
    QComboBox *m_sortPicker;
    QLabel *m_count;
    QLabel *m_unavailable;
    QLabel *m_noMatch;
    QWidget *m_table;
    ProcessRow *m_delegate;
    ProcessRow::Model *m_rows;
    RevealListView *m_list;
    QLabel *m_footnote;
};
