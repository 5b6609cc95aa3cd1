/*
 * Builds a scrolling page of five sections, stacked in a column of limited width, and keeps its
 * changing texts in step with the view model. The constructor calls the make functions, which
 * create the widgets and store those that change later in members; only then does it connect to
 * the model and call refresh(). User actions go the other way: the buttons call the view model,
 * and the view is updated when the model reports a change. The storage card listens to the model
 * by itself, so refresh() leaves it alone.
 */
#include "ui/overview/DashboardView.h"

#include "state/AppViewModel.h"
#include "core/Formatting.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/AdaptiveGridLayout.h"
#include "ui/kit/MetricCard.h"
#include "ui/overview/ProcessStep.h"
#include "ui/overview/StorageCard.h"
#include "ui/kit/SymbolView.h"
#include "ui/overview/VelmorCapability.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Padding, spacing and maximum width are measured between visible card edges. The constructor
// corrects them for the shadow margins, which belong to the card widgets but lie outside the
// visible card.
constexpr int pagePadding = 28;
constexpr int sectionSpacing = 22;
constexpr int maximumContentWidth = 1080;

// Texts are char pointers so that the table can be constexpr; makeFlowSection() turns them into
// QString as UTF-8.
struct StepText {
    int number;
    const char *title;
    const char *text;
};

// The order here is the order on screen, from left to right. The number is shown as given and is
// not derived from the position, so both must change together.
constexpr std::array flowSteps{
    StepText{1, "Scan", "Read-only checks of narrowly defined locations."},
    StepText{2, "Review", "Exact paths, sizes, dates, and reasons for every item."},
    StepText{3, "Move to Trash", "Recoverable removal with a recorded receipt."},
};

// Works like StepText, with a symbol name in place of the number.
struct CapabilityText {
    const char *symbol;
    const char *title;
    const char *text;
};

constexpr std::array capabilities{
    CapabilityText{"memorychip", "Memory", "Availability reported by the system."},
    CapabilityText{"cpu", "Activity", "Busy processes shown as snapshots."},
    CapabilityText{"person.badge.clock", "Startup", "Read-only autostart review."},
};

// Cards paint their shadow outside what is visible; a widget that is not a
// card gets the same side insets so that both line up.
QWidget *alignedWithCards(QWidget *content)
{
    const QMargins shadow = AppCardStyle::shadowMargins();
    content->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
    return content;
}

// The platform's large control size: taller than a regular button. The kit's
// style sheet owns the minimum size, so the height comes through the hint.
class LargeButton final : public QPushButton {
    Q_OBJECT

public:
    QSize sizeHint() const override
    {
        const QSize hint = QPushButton::sizeHint();
        // Raises the height to 30 but never lowers it: a hint of 24 becomes 30, one of 34 stays.
        return {hint.width(), qMax(hint.height(), 30)};
    }
};

// The page's height follows its width (wrapping texts). Its minimum height is
// the one at its narrowest, which the scroll area would otherwise impose at
// every width and so always scroll.
class DashboardPage final : public QWidget {
    Q_OBJECT

public:
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

// Puts the items side by side in equal widths, aligned at the top. The layout makes the row their
// parent, and the row itself has no parent until the caller adds it to a layout. With three items,
// a spacing of 12 and a row 624 wide, each item gets (624 - 2 * 12) / 3 = 200.
QWidget *evenRow(const std::vector<QWidget *> &items, int spacing)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Equal stretch and an ignored width hint share the row equally.
    for (QWidget *item : items) {
        QSizePolicy policy = item->sizePolicy();
        // Without this, an item with a longer text would report a larger width hint and could
        // claim more than its share.
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        policy.setHorizontalStretch(1);
        item->setSizePolicy(policy);
        layout->addWidget(item, 1, Qt::AlignTop);
    }
    return row;
}

} // namespace

// The order matters: refresh() uses the scan button and the three metric cards without a null
// check, so makeHeader() and makeMetricGrid() have to run before it is called or connected.
DashboardView::DashboardView(AppViewModel &viewModel, QWidget *parent)
    : QScrollArea(parent), m_viewModel(viewModel)
{
    setObjectName(u"dashboard"_s);
    setFrameShape(QFrame::NoFrame);
    // Its controls take the focus; the area itself would be a stop with nothing to show.
    setFocusPolicy(Qt::NoFocus);
    // The page takes the viewport's width, so its texts wrap again when the window is resized.
    // With the horizontal bar off, content wider than the viewport could not be scrolled to.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The main window's canvas shows through.
    viewport()->setAutoFillBackground(false);

    auto *page = new DashboardPage;
    auto *pageRow = new QHBoxLayout(page);
    // A card's widget starts before its visible edge by the width of the shadow. If the left
    // shadow were 10, the page margin would be 28 - 10 = 18, and the card would still appear 28
    // from the page's edge.
    const QMargins shadow = AppCardStyle::shadowMargins();
    // The header comes first and has no shadow; the last section is a card.
    pageRow->setContentsMargins(pagePadding - shadow.left(), pagePadding,
                                pagePadding - shadow.right(), pagePadding - shadow.bottom());
    pageRow->setSpacing(0);

    auto *column = new QWidget(page);
    // The limit applies to the visible cards, so both side shadows are added: with 10 on each side
    // the column may be 1100 wide and the cards show 1080.
    column->setMaximumWidth(maximumContentWidth + shadow.left() + shadow.right());
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The header casts no shadow, so only the top shadow of the card below is taken off. Between
    // two cards, the lower shadow of the first and the upper shadow of the second both fill part
    // of the gap. With shadows of 8 above and 12 below, the spacings are 22 - 8 = 14 and 22 - 12 -
    // 8 = 2.
    const int headerToCard = sectionSpacing - shadow.top();
    const int cardToCard = sectionSpacing - shadow.bottom() - shadow.top();

    m_storageCard = new StorageCard(viewModel);
    stack->addWidget(alignedWithCards(makeHeader()));
    stack->addSpacing(headerToCard);
    stack->addWidget(m_storageCard);
    stack->addSpacing(cardToCard);
    stack->addWidget(makeMetricGrid());
    stack->addSpacing(cardToCard);
    stack->addWidget(makeFlowSection());
    stack->addSpacing(cardToCard);
    stack->addWidget(makeEvidenceSection());
    // Takes the spare height in a tall window, so the sections stay together at the top.
    stack->addStretch(1);

    // The column has the only stretch factor and grows first. Once it reaches its maximum width,
    // the spacer after it takes the rest, which keeps the column at the left.
    pageRow->addWidget(column, 1);
    pageRow->addStretch(0);
    setWidget(page);
    // setWidget() turns the background on; the canvas must show through.
    page->setAutoFillBackground(false);

    // These three members cover what refresh() shows: the button's state, the totals and the scan
    // date. A new text in refresh() that depends on another member needs its case here. Passing
    // this as the context ends the connection when the view is destroyed.
    connect(&m_viewModel, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        switch (member) {
        case AppViewModel::Member::activity:
        case AppViewModel::Member::findings:
        case AppViewModel::Member::lastScanDate:
            refresh();
            break;
        default:
            break;
        }
    });
    // Gives the first texts, because the scan button and most card fields are created empty and
    // would stay so until the model's next change.
    refresh();
}

QWidget *DashboardView::makeHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(symbolLabel(u"checkmark.shield"_s, u"LOCAL • EXPLAINABLE • RECOVERABLE"_s,
                                 systemFont(11, QFont::DemiBold), KitColor::green));
    auto *title = makeLabel(u"Keep your computer clear and responsive."_s, systemFont(28, QFont::Bold));
    title->setWordWrap(true);
    texts->addWidget(title);
    auto *intro = makeLabel(u"Review carefully defined cleanup candidates, understand current "
                            u"performance pressure, and make informed changes without one-click "
                            u"gimmicks."_s,
                            systemFont(15), KitColor::secondaryText);
    intro->setWordWrap(true);
    // Keeps the lines of the paragraph short enough to read, even when the header is much wider.
    intro->setMaximumWidth(620);
    texts->addWidget(intro);
    texts->addStretch(1);
    // The column takes the room a spacer would, with its content leading.
    row->addLayout(texts, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(9);
    // Created without a label; refresh() sets the text and whether the button can be pressed.
    m_scanButton = new LargeButton;
    m_scanButton->setObjectName(u"scanButton"_s);
    styleButton(m_scanButton, ButtonStyle::prominent);
    // White in every theme, so it is set once, unlike the performance button's icon, which is made
    // again in followTheme() below.
    m_scanButton->setIcon(symbolIcon(u"magnifyingglass", Qt::white));
    m_scanButton->setFont(systemFont(13));
    // The label is at least 136 wide, inside the button's side padding.
    m_scanButton->setMinimumWidth(136 + 24);
    connect(m_scanButton, &QPushButton::clicked, this, [this] { m_viewModel.runScan(); });
    buttons->addWidget(m_scanButton, 0, Qt::AlignRight);

    m_performanceButton = new QPushButton(u"Performance Insights"_s);
    m_performanceButton->setFont(systemFont(13));
    m_performanceButton->setObjectName(u"performanceButton"_s);
    styleButton(m_performanceButton, ButtonStyle::bordered);
    // Only the destination in the view model is changed; this view does not open the other screen
    // itself.
    connect(m_performanceButton, &QPushButton::clicked, this,
            [this] { m_viewModel.setDestination(SidebarDestination::performance); });
    buttons->addWidget(m_performanceButton, 0, Qt::AlignRight);
    buttons->addStretch(1);
    row->addLayout(buttons);

    // The bordered button's symbol is in the text colour, which the theme sets.
    followTheme(header, [this](QWidget *, AppTheme theme) {
        m_performanceButton->setIcon(symbolIcon(u"gauge.with.dots.needle.67percent",
                                                kitColor(KitColor::primaryText, theme)));
    });
    return header;
}

QWidget *DashboardView::makeMetricGrid()
{
    auto *grid = new QWidget;
    const QMargins shadow = AppCardStyle::shadowMargins();
    auto *layout = new AdaptiveGridLayout(210, 14, 14, shadow, grid);
    // Empty arguments are placeholders that refresh() fills in. The detail of the recommended card
    // is fixed, so refresh() sets only its value.
    m_spaceFound = new MetricCard(u"Space found"_s, {}, {}, u"internaldrive"_s, KitColor::blue);
    m_recommended = new MetricCard(u"Recommended"_s, {}, u"Conservative defaults only"_s,
                                   u"checkmark.circle"_s, KitColor::green);
    m_lastScan = new MetricCard(u"Last scan"_s, {}, {}, u"clock"_s, KitColor::purple);
    m_spaceFound->setObjectName(u"spaceFoundCard"_s);
    m_recommended->setObjectName(u"recommendedCard"_s);
    m_lastScan->setObjectName(u"lastScanCard"_s);
    layout->addWidget(m_spaceFound);
    layout->addWidget(m_recommended);
    layout->addWidget(m_lastScan);
    return grid;
}

// Its texts are constant, so no member points to these widgets and refresh() has nothing to do
// here.
QWidget *DashboardView::makeFlowSection()
{
    auto *card = new AppCardStyle;
    auto *column = card->contentLayout();
    column->setSpacing(14);
    column->addWidget(sectionTitle(u"A safer cleanup flow"_s));
    std::vector<QWidget *> steps;
    for (const StepText &step : flowSteps) {
        steps.push_back(new ProcessStep(step.number, QString::fromUtf8(step.title),
                                        QString::fromUtf8(step.text)));
    }
    column->addWidget(evenRow(steps, 12));
    return card;
}

// Its heading pairs the texts, which take the free width, with a button that leads to the same
// destination as the performance button in the header. The capability row below it is constant.
QWidget *DashboardView::makeEvidenceSection()
{
    auto *card = new AppCardStyle;
    auto *column = card->contentLayout();
    column->setSpacing(14);

    auto *heading = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(sectionTitle(u"Velmor, backed by evidence"_s));
    auto *note = makeLabel(u"Orvelo explains what the system is doing; it does not pretend that "
                           u"purging RAM makes a computer permanently faster."_s,
                           systemFont(13), KitColor::secondaryText);
    note->setWordWrap(true);
    texts->addWidget(note);
    heading->addLayout(texts, 1);
    m_viewPerformanceButton = new QPushButton(u"View Performance"_s);
    m_viewPerformanceButton->setFont(systemFont(13));
    m_viewPerformanceButton->setObjectName(u"viewPerformanceButton"_s);
    styleButton(m_viewPerformanceButton, ButtonStyle::bordered);
    connect(m_viewPerformanceButton, &QPushButton::clicked, this,
            [this] { m_viewModel.setDestination(SidebarDestination::performance); });
    heading->addWidget(m_viewPerformanceButton, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    std::vector<QWidget *> rows;
    for (const CapabilityText &capability : capabilities) {
        rows.push_back(new VelmorCapability(QString::fromUtf8(capability.symbol),
                                            QString::fromUtf8(capability.title),
                                            QString::fromUtf8(capability.text)));
    }
    column->addWidget(evenRow(rows, 12));
    return card;
}

// Rewrites every changing text from the view model, whichever member changed, so calling it more
// often than needed does no harm.
void DashboardView::refresh()
{
    const bool scanning = m_viewModel.activity() == AppActivity::scanning;
    m_scanButton->setText(scanning ? u"Scanning…"_s : u"Scan for Cleanup"_s);
    // Enabled only when idle. During an activity other than scanning, the button is therefore
    // disabled but still reads "Scan for Cleanup".
    m_scanButton->setEnabled(m_viewModel.activity() == AppActivity::idle);

    // Empty until there is a scan date, which selects the placeholder texts below. The two byte
    // totals do not depend on it and are shown in either case. With a date and 12 findings, the
    // first card's detail reads "Across 12 reviewed items".
    const std::optional<Date> &lastScan = m_viewModel.lastScanDate();
    m_spaceFound->setValue(fileSize(m_viewModel.totalFoundBytes()));
    m_spaceFound->setDetail(lastScan ? QString(u"Across "_s
                                               + QString::number(m_viewModel.findings().size())
                                               + u" reviewed items"_s)
                                     : u"Run a scan for real results"_s);
    m_recommended->setValue(fileSize(m_viewModel.recommendedBytes()));
    m_lastScan->setValue(lastScan ? abbreviatedDate(lastScan->toDateTime()) : u"Not yet"_s);
    m_lastScan->setDetail(lastScan ? shortTime(lastScan->toDateTime())
                                   : u"No sample results shown"_s);
}

#include "DashboardView.moc"
