/*
 * Builds the whole section once in the constructor and afterwards changes it through refresh().
 * That method reads the view model's snapshot; while its capture time is the distant past, it
 * shows the waiting page and stops. Otherwise it fills the metric cards by position, then passes
 * the history, issues, recommendations and processes to their parts. Copies of the history, issues
 * and recommendations last shown let it skip work when they are equal. The class subscribes to no
 * change signal itself, so its owner has to call refresh() when the state changes.
 */
#include "ui/performance/PerformanceInsightsView.h"

#include "state/AppViewModel.h"
#include "core/Formatting.h"
#include "ui/performance/MemoryTrendCard.h"
#include "ui/performance/PerformanceMetricCard.h"
#include "ui/performance/ProcessActivityCard.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/AdaptiveGridLayout.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

constexpr int sectionSpacing = 18;
constexpr int sideInset = 28;

// Holds plain UTF-16 pointers, which the constructor turns into strings. The order of the table's
// entries is a contract: refresh() addresses the cards as 0 to 4, so moving an entry means
// changing the indexes there.
struct MetricEntry {
    const char16_t *title;
    const char16_t *detail;
    const char16_t *symbol;
    KitColor color;
};

// The grid's cards in order; the memory card's colour follows the reading.
const MetricEntry metricTable[] = {
    {u"Memory availability", u"Reusable capacity reported by the system", u"memorychip", KitColor::secondaryText},
    {u"Installed memory", u"Physical RAM\u2014not space to clean", u"rectangle.stack.badge.person.crop",
     KitColor::purple},
    {u"Swap used", u"Disk space currently used for swapped memory", u"internaldrive", KitColor::indigo},
    {u"System uptime", u"Since the most recent startup", u"clock.arrow.2.circlepath", KitColor::blue},
    {u"Active processors", u"Logical processors currently available", u"cpu", KitColor::orange},
};

QString unavailable() { return u"Unavailable"_s; }

KitColor toneColor(PerformanceRecommendationTone tone)
{
    switch (tone) {
    case PerformanceRecommendationTone::good:
        return KitColor::green;
    case PerformanceRecommendationTone::information:
        return KitColor::blue;
    case PerformanceRecommendationTone::attention:
        return KitColor::orange;
    }
    // Covers a value that none of the cases names, with the same blue as information.
    return KitColor::blue;
}

QWidget *waitingState()
{
    auto *page = new QWidget;
    page->setObjectName(u"readingSystemActivity"_s);
    page->setMinimumHeight(280);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *spinner = new QProgressBar;
    // A range of 0 to 0 puts the bar into its busy state, as there is no progress to measure.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(makeLabel(u"Reading system activity\u2026"_s, systemFont(13), KitColor::secondaryText), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// A card whose content is a column with `spacing`, returned with that column.
std::pair<QWidget *, QVBoxLayout *> columnCard(int spacing, const QString &name)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    QWidget *card = performanceCard(content);
    card->setObjectName(name);
    return {card, column};
}

// Removes everything from index `keep` on and leaves the rows before it. With five items and
// `keep` 2, the item at index 2 is taken three times, as the rest move up after each removal.
void clearRows(QVBoxLayout *rows, int keep)
{
    while (rows->count() > keep) {
        QLayoutItem *item = rows->takeAt(keep);
        // A layout item does not own its widget, so both are deleted; freeing only the item would
        // leave the row on the card.
        delete item->widget();
        delete item;
    }
}

QWidget *recommendationRow(const PerformanceRecommendation &recommendation)
{
    auto *row = new QWidget;
    row->setObjectName(u"recommendation."_s + recommendation.id);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    line->setSpacing(12);
    auto *icon = new SymbolView(symbol(recommendation.tone), 17, toneColor(recommendation.tone));
    icon->setFrame(QSize(24, 20));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(makeLabel(recommendation.title, systemFont(14, QFont::DemiBold)));
    QLabel *detail = makeLabel(recommendation.detail, systemFont(13), KitColor::secondaryText);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    return row;
}

} // namespace

PerformanceInsightsView::PerformanceInsightsView(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_waiting(waitingState()), m_content(new QWidget)
{
    setObjectName(u"insights"_s);
    // The limit applies to the content, so both insets come on top: 1040 + 2 × 28 = 1096.
    setMaximumWidth(maximumWidth + 2 * sideInset);
    auto *outer = new QVBoxLayout(this);
    // The cards' shadows lie inside the insets.
    const QMargins shadow = AppCardStyle::shadowMargins();
    // Each shadow margin is taken off the inset, so the visible card edge, not the shadow, lands
    // at 28. A left shadow of 10, for example, would leave a layout margin of 18.
    outer->setContentsMargins(sideInset - shadow.left(), 0, sideInset - shadow.right(),
                              sideInset - shadow.bottom());
    outer->setSpacing(0);
    outer->addWidget(m_waiting);
    outer->addWidget(m_content);
    outer->addStretch(1);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    // Between two cards lie the bottom shadow of one and the top shadow of the next. Taking both
    // off keeps 18 between the visible edges; with shadows of 8 and 6 the spacing would be 4.
    column->setSpacing(sectionSpacing - shadow.top() - shadow.bottom());

    auto *gridHolder = new QWidget;
    gridHolder->setObjectName(u"resourceCards"_s);
    m_grid = new AdaptiveGridLayout(235, 14, 14, AppCardStyle::shadowMargins(), gridHolder);
    for (const MetricEntry &entry : metricTable) {
        auto *card = new PerformanceMetricCard(QString::fromUtf16(entry.title), QString::fromUtf16(entry.detail),
                                               QString::fromUtf16(entry.symbol), entry.color);
        m_grid->addWidget(card);
        m_cards.append(card);
    }
    column->addWidget(gridHolder);

    m_trend = new MemoryTrendCard;
    column->addWidget(m_trend);

    std::tie(m_issuesCard, m_issueRows) = columnCard(8, u"issuesCard"_s);
    column->addWidget(m_issuesCard);

    std::tie(m_recommendationsCard, m_recommendationRows) = columnCard(12, u"recommendationsCard"_s);
    // The heading and the note are items 0 and 1, which showRecommendations() relies on; another
    // fixed item here would have to raise its count of 2.
    m_recommendationRows->addWidget(makeLabel(u"Recommendations"_s, systemFont(17, QFont::DemiBold)));
    QLabel *note = makeLabel(u"These suggestions are derived from the current readings. They are guidance, "
                             u"not a performance guarantee."_s,
                             systemFont(13), KitColor::secondaryText);
    note->setWordWrap(true);
    m_recommendationRows->addWidget(note);
    column->addWidget(m_recommendationsCard);

    m_processes = new ProcessActivityCard(viewModel);
    column->addWidget(m_processes);
    // Comes last, because it uses the cards and row columns created above.
    refresh();
}

// Asks relative to this view, so the answer holds even while the view or its window is hidden,
// when isVisible() would be false.
bool PerformanceInsightsView::isWaiting() const { return m_waiting->isVisibleTo(this); }

void PerformanceInsightsView::refresh()
{
    const PerformanceSnapshot &snapshot = m_viewModel.performanceSnapshot();
    const bool waiting = snapshot.capturedAt == Date::distantPast();
    m_waiting->setVisible(waiting);
    m_content->setVisible(!waiting);
    if (waiting) {
        return;
    }

    const QLocale locale;
    const std::optional<int> percent = snapshot.memoryAvailablePercent;
    // Tests whether a reading exists, not its value, so 0 is shown as 0% and only a missing one as
    // unavailable.
    m_cards[0]->setValue(percent ? QString::number(*percent) + u'%' : unavailable());
    m_cards[0]->setColor(memoryColor(percent));
    m_cards[1]->setValue(fileSize(snapshot.physicalMemoryBytes));
    m_cards[2]->setValue(snapshot.swapUsedBytes ? fileSize(*snapshot.swapUsedBytes) : unavailable());
    m_cards[3]->setValue(conciseDuration(snapshot.systemUptime));
    m_cards[4]->setValue(locale.toString(snapshot.processorCount));

    // An empty first history equals the initial empty copy, so the flag makes sure that it is
    // still passed on once.
    if (!m_historyShown || m_viewModel.memoryHistory() != m_shownHistory) {
        m_shownHistory = m_viewModel.memoryHistory();
        m_historyShown = true;
        m_trend->setHistory(m_shownHistory);
    }
    showIssues(m_viewModel.performanceIssues());
    showRecommendations(m_viewModel.performanceRecommendations());
    // Nothing is compared here: the process card receives both lists at each refresh that gets
    // past the waiting state.
    m_processes->showProcesses(snapshot.topProcesses, m_viewModel.persistentlyBusyProcessIDs());
}

void PerformanceInsightsView::showIssues(const QStringList &issues)
{
    // Has to come before the comparison. On the first call an empty list equals the initial
    // m_shownIssues, and returning first would leave an empty card on show.
    m_issuesCard->setVisible(!issues.isEmpty());
    if (issues == m_shownIssues) {
        return;
    }
    m_shownIssues = issues;
    clearRows(m_issueRows, 0);
    for (const QString &issue : issues) {
        QWidget *row = symbolLabel(u"info.circle"_s, issue, systemFont(13), KitColor::secondaryText);
        row->setObjectName(u"issueRow"_s);
        m_issueRows->addWidget(row);
    }
}

void PerformanceInsightsView::showRecommendations(const QList<PerformanceRecommendation> &recommendations)
{
    // A count above 2 means that rows exist besides the heading and the note. With an empty list
    // the count stays 2, so the rebuild runs each time but adds nothing.
    if (recommendations == m_shownRecommendations && m_recommendationRows->count() > 2) {
        return;
    }
    m_shownRecommendations = recommendations;
    // The heading and the note stay.
    clearRows(m_recommendationRows, 2);
    for (const PerformanceRecommendation &recommendation : recommendations) {
        m_recommendationRows->addWidget(recommendationRow(recommendation));
    }
}
