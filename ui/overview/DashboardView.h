#pragma once

#include <QScrollArea>

class AppViewModel;
class MetricCard;
class QPushButton;
class StorageCard;

// The overview: the startup disk, the clean-up totals, the ways into a scan
// and the performance overview, and two fixed sections on the approach. Keeps
// no state of its own; every text follows the state object.
class DashboardView final : public QScrollArea {
    Q_OBJECT

public:
    explicit DashboardView(AppViewModel &viewModel, QWidget *parent = nullptr);

    QPushButton *scanButton() const { return m_scanButton; }
    QPushButton *performanceButton() const { return m_performanceButton; }
    QPushButton *viewPerformanceButton() const { return m_viewPerformanceButton; }
    StorageCard *storageCard() const { return m_storageCard; }
    MetricCard *spaceFoundCard() const { return m_spaceFound; }
    MetricCard *recommendedCard() const { return m_recommended; }
    MetricCard *lastScanCard() const { return m_lastScan; }

private:
    QWidget *makeHeader();
    QWidget *makeMetricGrid();
    QWidget *makeFlowSection();
    QWidget *makeEvidenceSection();
    void refresh();

    AppViewModel &m_viewModel;
    QPushButton *m_scanButton = nullptr;
    QPushButton *m_performanceButton = nullptr;
    QPushButton *m_viewPerformanceButton = nullptr;
    StorageCard *m_storageCard = nullptr;
    MetricCard *m_spaceFound = nullptr;
    MetricCard *m_recommended = nullptr;
    MetricCard *m_lastScan = nullptr;
};
