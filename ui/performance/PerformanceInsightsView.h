#pragma once

#include "features/performance/PerformanceModels.h"

#include <QList>
#include <QWidget>

class AdaptiveGridLayout;
class AppViewModel;
class MemoryTrendCard;
class PerformanceMetricCard;
class ProcessActivityCard;
class QVBoxLayout;

// The Insights section: a waiting state until the first reading, then the
// five metric cards, the memory trend, the capture issues (when there are
// any), the recommendations and the process activity.
class PerformanceInsightsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumWidth = 1040;

    explicit PerformanceInsightsView(AppViewModel &viewModel, QWidget *parent = nullptr);

    // Redraws from the published state; each part only when its inputs changed.
    void refresh();

    bool isWaiting() const;
    QList<PerformanceMetricCard *> metricCards() const { return m_cards; }
    AdaptiveGridLayout *grid() const { return m_grid; }
    MemoryTrendCard *trend() const { return m_trend; }
    QWidget *issuesCard() const { return m_issuesCard; }
    QWidget *recommendationsCard() const { return m_recommendationsCard; }
    ProcessActivityCard *processActivity() const { return m_processes; }

private:
    void showIssues(const QStringList &issues);
    void showRecommendations(const QList<PerformanceRecommendation> &recommendations);

    AppViewModel &m_viewModel;
    QWidget *m_waiting;
    QWidget *m_content;
    AdaptiveGridLayout *m_grid;
    QList<PerformanceMetricCard *> m_cards;
    MemoryTrendCard *m_trend;
    QWidget *m_issuesCard;
    QVBoxLayout *m_issueRows;
    QWidget *m_recommendationsCard;
    QVBoxLayout *m_recommendationRows;
    ProcessActivityCard *m_processes;
    // What the parts show now, so a refresh that changes nothing costs nothing.
    QList<MemoryReading> m_shownHistory;
    QStringList m_shownIssues;
    QList<PerformanceRecommendation> m_shownRecommendations;
    bool m_historyShown = false;
};
