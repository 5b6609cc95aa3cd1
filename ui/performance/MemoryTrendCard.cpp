/*
 * Plots memory readings as a line and switches between that chart and a placeholder. The
 * constructor builds both as pages of one stack and ends with an empty setHistory(), so the card
 * starts on the placeholder. Each later setHistory() replaces the whole series, then derives the
 * time axis through timeTicks() and the chart's accessible description through summary(). The
 * history has to run from oldest to newest, since its first and last entries are taken as the ends
 * of the span. Colours and axis fonts are set apart from the data, in restyle().
 */
#include "ui/performance/MemoryTrendCard.h"

#include "ui/kit/PageSwitch.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/ContentUnavailableView.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QStackedWidget>
#include <QValueAxis>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int chartHeight = 155;
constexpr qint64 secondMsecs = 1'000;
constexpr qint64 minuteMsecs = 60'000;

} // namespace

MemoryTrendCard::MemoryTrendCard(QWidget *parent)
    : QWidget(parent), m_body(new QStackedWidget),
      m_placeholder(new ContentUnavailableView(u"Collecting readings"_s, u"chart.xyaxis.line"_s,
                                               u"A trend appears after the next refresh."_s)),
      m_chart(new QChart), m_series(new QLineSeries), m_xAxis(new QDateTimeAxis), m_yAxis(new QValueAxis)
{
    setObjectName(u"memoryTrendCard"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(makeLabel(u"Memory over time"_s, systemFont(17, QFont::DemiBold)));
    header->addStretch(1);
    header->addWidget(makeLabel(u"Last 30 minutes \u00B7 while Performance is open"_s, systemFont(12),
                                KitColor::secondaryText));
    column->addLayout(header);
    QLabel *explanation = makeLabel(
        u"Available memory reported by the system. Lower readings alone do not mean RAM should be cleared; "
        u"compare sustained changes with swap use and how the computer feels."_s,
        systemFont(13), KitColor::secondaryText);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 4, 0, 0));
    m_chart->setBackgroundRoundness(0);
    m_chart->addSeries(m_series);
    m_yAxis->setRange(0, 100);
    // Five ticks over 0 to 100 fall on 0, 25, 50, 75 and 100, so the whole-number labels are
    // exact.
    m_yAxis->setTickCount(5);
    m_yAxis->setLabelFormat(u"%d"_s);
    m_yAxis->setTitleText(u"Available %"_s);
    // The series and both axes have to belong to the chart before attachAxis() can link them. The
    // chart then owns all three, and the chart view below takes ownership of the chart.
    m_chart->addAxis(m_xAxis, Qt::AlignBottom);
    m_chart->addAxis(m_yAxis, Qt::AlignLeft);
    m_series->attachAxis(m_xAxis);
    m_series->attachAxis(m_yAxis);
    m_chartView = new QChartView(m_chart);
    m_chartView->setObjectName(u"memoryChart"_s);
    m_chartView->setAccessibleName(u"Available memory percentage over the last 30 minutes"_s);
    // Nothing in it to work with; a reader finds it, and what it shows, in
    // the card.
    m_chartView->setFocusPolicy(Qt::NoFocus);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setFrameShape(QFrame::NoFrame);
    m_chartView->setStyleSheet(u"background: transparent"_s);
    m_chartView->setFixedHeight(chartHeight);

    m_placeholder->setObjectName(u"trendPlaceholder"_s);
    m_placeholder->setMinimumHeight(150);
    m_body->addWidget(m_placeholder);
    m_body->addWidget(m_chartView);
    column->addWidget(m_body);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(performanceCard(content, this));
    // The chart is given finished colours, not theme roles, so they have to be set again when the
    // theme changes.
    followTheme(this, [this](QWidget *, AppTheme) { restyle(); });
    setHistory({});
}

MemoryTrendCard::TimeTicks MemoryTrendCard::timeTicks(qint64 spanMsecs)
{
    const bool seconds = spanMsecs < 4 * minuteMsecs;
    const qint64 unit = seconds ? secondMsecs : minuteMsecs;
    const qint64 mostIntervals = seconds ? 3 : 4;
    // Dividing rounds down, so ticks never lie closer than one unit. A span of 2.5 s gives 2
    // intervals of 1.25 s, and 90 s is held to 3 intervals of 30 s. At 240 s the unit becomes the
    // minute: 4 intervals, 5 ticks. The lower bound of 1 keeps a tick at both ends of a very short
    // span.
    const qint64 intervals = std::clamp<qint64>(spanMsecs / unit, 1, mostIntervals);
    return {int(intervals + 1), seconds ? u"h:mm:ss"_s : u"h:mm"_s};
}

QString MemoryTrendCard::summary(const QList<MemoryReading> &history)
{
    // Without readings the search below would return end iterators, which must not be
    // dereferenced.
    if (history.isEmpty()) {
        return {};
    }
    const auto [lowest, highest] = std::minmax_element(
        history.cbegin(), history.cend(),
        [](const MemoryReading &a, const MemoryReading &b) { return a.availablePercent < b.availablePercent; });
    const auto time = [](const MemoryReading &reading) {
        return reading.capturedAt.toDateTime().toLocalTime().toString(u"h:mm"_s);
    };
    // The two times fill %1 and %2 together; each later arg() fills the lowest marker left, so the
    // order lowest, highest, latest matters.
    return u"From %1 to %2: lowest %3%, highest %4%, latest %5%"_s.arg(time(history.constFirst()),
                                                                      time(history.constLast()))
        .arg(lowest->availablePercent)
        .arg(highest->availablePercent)
        .arg(history.constLast().availablePercent);
}

bool MemoryTrendCard::showsChart() const { return m_body->currentWidget() == m_chartView; }

void MemoryTrendCard::setHistory(const QList<MemoryReading> &history)
{
    // A line needs two points. With fewer, the series is emptied so that no earlier readings stay
    // in the hidden chart.
    if (history.size() < 2) {
        m_series->clear();
        switchPage(m_body, m_placeholder);
        // The stack's height follows the page on show: 150 here, 155 for the chart.
        m_body->setFixedHeight(m_placeholder->minimumHeight());
        return;
    }
    QList<QPointF> points;
    points.reserve(history.size());
    for (const MemoryReading &reading : history) {
        // QDateTimeAxis places values by milliseconds since the epoch, so x uses that unit.
        points.append(QPointF(qreal(reading.capturedAt.toDateTime().toMSecsSinceEpoch()),
                              reading.availablePercent));
    }
    m_series->replace(points);
    m_chartView->setAccessibleDescription(summary(history));
    // Readings less than a second apart still get a second's room, so the
    // two labels differ.
    const QDateTime first = history.constFirst().capturedAt.toDateTime().toLocalTime();
    // Readings 400 ms apart move the axis end to 1,000 ms after the first, which gives one
    // interval and two ticks.
    const QDateTime last = std::max(history.constLast().capturedAt.toDateTime().toLocalTime(),
                                    first.addMSecs(secondMsecs));
    const TimeTicks ticks = timeTicks(first.msecsTo(last));
    m_xAxis->setTickCount(ticks.count);
    m_xAxis->setFormat(ticks.format);
    m_xAxis->setRange(first, last);
    // Whatever the readings, the scale stays 0–100.
    m_yAxis->setRange(0, 100);
    switchPage(m_body, m_chartView);
    m_body->setFixedHeight(chartHeight);
}

void MemoryTrendCard::restyle()
{
    const AppTheme theme = appTheme(this);
    QPen line(kitColor(KitColor::green, theme), 2);
    m_series->setPen(line);
    const QColor labels = kitColor(KitColor::secondaryText, theme);
    const QColor grid = kitColor(KitColor::separator, theme);
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(m_xAxis), static_cast<QAbstractAxis *>(m_yAxis)}) {
        axis->setLabelsColor(labels);
        axis->setLabelsFont(systemFont(11));
        axis->setTitleBrush(labels);
        axis->setTitleFont(systemFont(11));
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
    }
}
