#pragma once

#include "features/performance/PerformanceModels.h"

#include <QList>
#include <QWidget>

class ContentUnavailableView;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QStackedWidget;
class QValueAxis;

// "Memory over time": the availability readings of the last 30 minutes as a
// green line on a fixed 0–100 scale, or a placeholder until two readings
// exist. In a performance card.
class MemoryTrendCard final : public QWidget {
    Q_OBJECT

public:
    // How the time axis labels a span: its ticks, evenly spread from the
    // first reading to the last, and their time format.
    struct TimeTicks {
        int count = 2;
        QString format;
    };
    // Labels stay distinct when neighbouring ticks lie at least one unit of
    // the format apart: seconds below four minutes (and fewer of these wider
    // labels), minutes from there.
    static TimeTicks timeTicks(qint64 spanMsecs);
    // What the chart shows, in words, for a screen reader: its span, lowest,
    // highest and latest reading.
    static QString summary(const QList<MemoryReading> &history);

    explicit MemoryTrendCard(QWidget *parent = nullptr);

    void setHistory(const QList<MemoryReading> &history);

    bool showsChart() const;
    QChartView *chartView() const { return m_chartView; }
    QLineSeries *series() const { return m_series; }
    QValueAxis *valueAxis() const { return m_yAxis; }
    ContentUnavailableView *placeholder() const { return m_placeholder; }

private:
    void restyle();

    QStackedWidget *m_body;
    ContentUnavailableView *m_placeholder;
    QChartView *m_chartView;
    QChart *m_chart;
    QLineSeries *m_series;
    QDateTimeAxis *m_xAxis;
    QValueAxis *m_yAxis;
};
