/*
 * Builds the header and four body pages once, then only updates them. A change to one of the
 * listed view model members schedules m_redraw, whose refresh() brings header, body and
 * confirmation sheet up to date in turn. Clicks and typing go the other way, as calls on the view
 * model, and their effect returns through the same refresh. The refresh functions use widget
 * pointers that the build functions store, so the header and all the pages have to exist before
 * the first refresh().
 */
#include "ui/cleanup/CleanupReviewView.h"

#include "state/AppViewModel.h"
#include "core/Formatting.h"
#include "ui/kit/PageSwitch.h"
#include "ui/kit/BusySpinner.h"
#include "ui/kit/VerticalScrollArea.h"
#include "ui/kit/FilledArea.h"
#include "ui/kit/FilterField.h"
#include "ui/kit/FocusScope.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/CentringMargins.h"
#include "ui/kit/ContentUnavailableView.h"
#include "state/FollowMembers.h"
#include "ui/kit/Divider.h"
#include "ui/cleanup/FindingInspectorView.h"
#include "ui/cleanup/FindingListView.h"
#include "ui/cleanup/PermissionBanner.h"
#include "ui/review/RemovalReviewPresenter.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/review/RemovalRiskNotice.h"
#include "ui/kit/ScreenHeader.h"
#include "ui/cleanup/StatusBanner.h"
#include "ui/kit/SymbolView.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// QProgressBar counts in whole numbers, so the scan's fraction is spread over this many steps:
// 0.25 becomes 250.
constexpr int progressSteps = 1000;

using Member = AppViewModel::Member;

// What the screen shows; other members change without a redraw here.
constexpr std::array readMembers{
    Member::activity,
    Member::findings,
    Member::issues,
    Member::progress,
    Member::selectedFindingIDs,
    Member::inspectedFindingID,
    Member::searchText,
    Member::showsCleanupConfirmation,
    Member::statusMessage,
    Member::lastScanDate,
    Member::cleanupScanInterruption,
};

// Handed to FilledArea as a function of the theme, so the colour is not tied to the theme in use
// when the pane is built.
QColor listBackdrop(AppTheme theme)
{
    return withOpacity(kitColor(KitColor::controlBackground, theme), 0.35);
}

// A column centred in the middle of a page, with stretch above and below.
QVBoxLayout *centredColumn(QWidget *page, int spacing)
{
    // The returned column is nested in this layout, so both belong to the page and go with it.
    // Callers only add to the column.
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(spacing);
    outer->addLayout(column);
    outer->addStretch(1);
    return column;
}

QString noResultsTitle(const QString &search)
{
    return QString(u"No Results for \u201C"_s + search + u"\u201D"_s);
}

} // namespace

// The presenter gets two callbacks: one carries out the clean-up, the other takes the confirmation
// flag back in the view model. The body then builds the widgets, starts following the model and
// fills the pages, in that order, since refresh() uses the widgets without checking them for null.
CleanupReviewView::CleanupReviewView(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel),
      m_review(this, RemovalReviewKind::cleanup, viewModel,
               [this] {
                   // The clean-up call comes first, so arm() is given the status message as that
                   // call leaves it. refreshBody() later offers the current message and the banner
                   // labels to the same object.
                   m_viewModel.performCleanup();
                   m_resultFocus.arm(m_viewModel.statusMessage(), m_findingList);
               },
               [&viewModel] { viewModel.setShowsCleanupConfirmation(false); })
{
    setObjectName(u"cleanupReviewView"_s);
    QVBoxLayout *stack = screenColumn(this, buildHeader());

    m_body = new QStackedWidget;
    // All four pages are built up front, so a refresh can update widgets on a page that is not
    // showing, as it does with the two status banners.
    m_progressPage = buildProgress();
    m_reviewPage = buildReview();
    m_neverScannedPage = buildNeverScanned();
    m_completedPage = buildCompletedEmpty();
    // QStackedWidget makes the first page added the current one, so until the first refresh()
    // body() would answer scanProgress.
    for (QWidget *page : {m_progressPage, m_reviewPage, m_neverScannedPage, m_completedPage}) {
        m_body->addWidget(page);
    }
    stack->addWidget(m_body, 1);

    followMembers(m_viewModel, this, readMembers, [this] { m_redraw.schedule(); });
    // Called directly: no member has changed yet, so nothing would schedule the first fill.
    refresh();
}

CleanupReviewView::~CleanupReviewView() = default;

// Cancel and Scan Again both sit in the row; refreshHeader() shows one of them at a time.
QWidget *CleanupReviewView::buildHeader()
{
    const ScreenHeader header = makeScreenHeader(u"Cleanup Review"_s, QString(), {QMargins(22, 16, 22, 16), 16, 3, 13});
    m_subtitle = header.subtitle;
    QHBoxLayout *row = header.row;

    m_filter = new QLineEdit;
    m_filter->setObjectName(u"filterField"_s);
    makeFilterField(m_filter, u"Filter results"_s, true);
    m_filter->setFixedWidth(220);
    // textChanged also fires for setText(), so a text put in by refreshHeader() comes back to the
    // model, with the value it already holds. The comparison there ends the round trip.
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_viewModel.setSearchText(text); });
    row->addWidget(m_filter);

    m_cancel = new QPushButton(u"Cancel"_s);
    m_cancel->setObjectName(u"cancelScanButton"_s);
    styleButton(m_cancel, ButtonStyle::bordered);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_viewModel.cancelScan(); });
    row->addWidget(m_cancel);

    m_scanAgain = new QPushButton(u"Scan Again"_s);
    m_scanAgain->setObjectName(u"scanAgainButton"_s);
    styleSymbolButton(m_scanAgain, ButtonStyle::bordered, u"arrow.clockwise"_s, KitColor::primaryText);
    connect(m_scanAgain, &QPushButton::clicked, this, [this] { m_viewModel.runScan(); });
    row->addWidget(m_scanAgain);
    return header.bar;
}

QWidget *CleanupReviewView::buildProgress()
{
    auto *page = new QWidget;
    page->setObjectName(u"scanProgress"_s);
    FocusScope::markBusyPage(page);
    QVBoxLayout *column = centredColumn(page, 16);
    m_progressBar = new QProgressBar;
    m_progressBar->setRange(0, progressSteps);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedSize(360, 8);
    column->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    m_progressMessage = makeLabel(QString(), systemFont(16, QFont::Medium));
    column->addWidget(m_progressMessage, 0, Qt::AlignHCenter);
    column->addWidget(
        makeLabel(u"Orvelo is reading file metadata only. Nothing is being removed."_s,
                  systemFont(13), KitColor::secondaryText),
        0, Qt::AlignHCenter);
    return page;
}

// Serves two cases, no scan yet and a scan interrupted before any was completed. The title and
// message therefore start empty, and refreshBody() fills in both.
QWidget *CleanupReviewView::buildNeverScanned()
{
    auto *page = new QWidget;
    page->setObjectName(u"emptyState"_s);
    QVBoxLayout *column = centredColumn(page, 14);
    column->addWidget(new SymbolView(u"internaldrive.badge.magnifyingglass"_s, 42, KitColor::blue),
                      0, Qt::AlignHCenter);
    m_emptyTitle = makeLabel(QString(), systemFont(20, QFont::DemiBold));
    column->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyMessage = makeLabel(QString(), systemFont(14), KitColor::secondaryText);
    m_emptyMessage->setAlignment(Qt::AlignHCenter);
    m_emptyMessage->setWordWrap(true);
    // The message gets a widget and a layout of its own because CentringMargins is given such a
    // pair, here with a width of 480.
    auto *message = new QWidget;
    auto *messageLayout = new QVBoxLayout(message);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->addWidget(m_emptyMessage);
    new CentringMargins(message, messageLayout, 480);
    column->addWidget(message);
    m_startScan = new QPushButton(u"Start Read-Only Scan"_s);
    m_startScan->setObjectName(u"startScanButton"_s);
    // Font and style come before the size is taken, because sizeHint() depends on them. The button
    // is then fixed at 24 wider and 8 higher than the hint.
    m_startScan->setFont(systemFont(14));
    styleButton(m_startScan, ButtonStyle::prominent);
    // The large control size.
    m_startScan->setFixedSize(m_startScan->sizeHint() + QSize(24, 8));
    connect(m_startScan, &QPushButton::clicked, this, [this] { m_viewModel.runScan(); });
    column->addWidget(m_startScan, 0, Qt::AlignHCenter);
    return page;
}

// Shown when a scan has finished without findings. The column sits in a scroll area, so a long run
// of issue banners stays within reach in a low window.
QWidget *CleanupReviewView::buildCompletedEmpty()
{
    auto *column = new QWidget;
    column->setMaximumWidth(760);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(14);
    m_completedStatus = new StatusBanner(QString());
    stack->addWidget(m_completedStatus);
    m_completedIssues = new QVBoxLayout;
    m_completedIssues->setSpacing(14);
    stack->addLayout(m_completedIssues);
    m_completedPlaceholder = new ContentUnavailableView(QString(), QString(), QString());
    m_completedPlaceholder->setMinimumHeight(220);
    // The stretch gives the placeholder the height left over by the banners, with 220 as its
    // least.
    stack->addWidget(m_completedPlaceholder, 1);

    auto *content = new QWidget;
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(column);
    // Reads the limit back from the column, so the 760 is written down in one place.
    new CentringMargins(content, centring, column->maximumWidth());
    QScrollArea *scroll = verticalScrollArea(content);
    scroll->setObjectName(u"completedEmptyState"_s);
    // The scroll area is the page, not the content inside it: this is the pointer that
    // m_completedPage keeps and the stack switches to.
    return scroll;
}

// Puts the findings list and the inspector side by side above the bottom bar. The bar is added
// without a stretch, so extra height goes to the split.
QWidget *CleanupReviewView::buildReview()
{
    auto *page = new QWidget;
    page->setObjectName(u"reviewLayout"_s);
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(u"reviewSplit"_s);
    // Neither pane can be dragged down to nothing; the minimum widths below hold instead.
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    // A style sheet holds fixed numbers and does not follow the theme by itself, so the rule is
    // written anew from the separator colour of the theme passed in.
    followTheme(split, [](QWidget *widget, AppTheme theme) {
        const QColor line = kitColor(KitColor::separator, theme);
        widget->setStyleSheet(
            u"QSplitter::handle { background: rgba(%1, %2, %3, %4); }"_s.arg(line.red())
                .arg(line.green())
                .arg(line.blue())
                .arg(line.alphaF()));
    });
    QWidget *list = buildFindingsList();
    // Narrower than the platform's 480 and 300, which do not fit beside the
    // sidebar at the window's minimum width: the inspector wraps instead.
    list->setMinimumWidth(400);
    m_inspector = new FindingInspectorView(m_viewModel);
    // With the list's 400 and the handle's 1, this makes 661 the least width of the split.
    m_inspector->setMinimumWidth(260);
    m_inspector->setMaximumWidth(430);
    split->addWidget(list);
    split->addWidget(m_inspector);
    // Only the list stretches, so widening the window gives the room to the findings and leaves
    // the inspector as it was.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // A starting share more than exact widths: QSplitter spreads spare or lacking width over the
    // panes by the weight of these sizes.
    split->setSizes({660, 350});
    stack->addWidget(split, 1);
    stack->addWidget(buildBottomBar());
    return page;
}

// Puts the header together first and hands it to the list at the end. The no-results placeholder
// is part of that header, so it can stand in for the rows when a search empties the list.
QWidget *CleanupReviewView::buildFindingsList()
{
    // The banners scroll with the findings, as the list's header.
    auto *header = new QWidget;
    auto *stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    m_listStatus = new StatusBanner(QString());
    stack->addWidget(m_listStatus);
    stack->addWidget(new RemovalRiskNotice(
        u"Review recommendations before removal"_s,
        u"Recommended is not a guarantee that a file is unneeded. If files changed after scanning, "
        u"scan again. Keep an independent backup of important data."_s));
    // Stays empty here; refreshIssues() adds a banner for each issue.
    m_listIssues = new QVBoxLayout;
    m_listIssues->setSpacing(14);
    stack->addLayout(m_listIssues);
    m_noResults = new ContentUnavailableView(QString(), u"magnifyingglass"_s,
                                             u"Check the spelling or try a new search."_s);
    m_noResults->setMinimumHeight(260);
    stack->addWidget(m_noResults);

    auto *pane = new FilledArea(&listBackdrop);
    pane->setObjectName(u"findingsPane"_s);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    m_findingList = new FindingListView(m_viewModel);
    column->addWidget(m_findingList);
    m_findingList->setContentMargins(QMargins(18, 18, 18, 18));
    m_findingList->setHeader(header, 14);
    return pane;
}

// Builds the summary of the selection, its menu and the button that leads to the removal review.
// What changes with the selection is filled in by refreshBottomBar().
QWidget *CleanupReviewView::buildBottomBar()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(14);
    QWidget *bar = barBelowDivider(row);
    bar->setObjectName(u"cleanupBar"_s);

    // The colour is a function that reads the selection when asked, not a fixed value. That is why
    // refreshBottomBar() also calls update() after setting the symbol.
    m_selectionSymbol = new SymbolView(u"circle"_s, 21, [this](AppTheme theme) {
        return kitColor(m_viewModel.selectedCount() > 0 ? KitColor::green : KitColor::secondaryText,
                        theme);
    });
    row->addWidget(m_selectionSymbol);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_selectionSummary = makeLabel(QString(), systemFont(14, QFont::DemiBold));
    texts->addWidget(m_selectionSummary);
    texts->addWidget(makeLabel(u"Selected items will move to the system Trash"_s, systemFont(12),
                               KitColor::secondaryText));
    row->addLayout(texts);
    row->addStretch(1);

    m_selectionButton = new QPushButton(u"Selection"_s);
    m_selectionButton->setObjectName(u"selectionMenuButton"_s);
    styleButton(m_selectionButton, ButtonStyle::bordered);
    // The button is made the menu's parent because setMenu() does not take ownership.
    auto *menu = new QMenu(m_selectionButton);
    m_selectRecommended = menu->addAction(u"Select Recommended"_s);
    m_clearSelection = menu->addAction(u"Clear Selection"_s);
    connect(m_selectRecommended, &QAction::triggered, this,
            [this] { m_viewModel.selectRecommended(); });
    connect(m_clearSelection, &QAction::triggered, this, [this] { m_viewModel.clearSelection(); });
    m_selectionButton->setMenu(menu);
    row->addWidget(m_selectionButton);

    m_moveToTrash = new QPushButton(u"Move to Trash\u2026"_s);
    m_moveToTrash->setObjectName(u"moveToTrashButton"_s);
    styleButton(m_moveToTrash, ButtonStyle::prominent);
    m_moveToTrash->setIcon(symbolIcon(u"trash", Qt::white));
    // The button is disabled meanwhile: the primary text colour stands out
    // on its faded fill in every theme.
    m_cleaningSpinner = addBusySpinner(m_moveToTrash, 16, KitColor::primaryText);
    m_cleaningSpinner->setObjectName(u"cleaningSpinner"_s);
    // A click only raises the flag and removes nothing. The next refresh() passes the flag to the
    // presenter, and the clean-up is started from the presenter's callback.
    connect(m_moveToTrash, &QPushButton::clicked, this,
            [this] { m_viewModel.setShowsCleanupConfirmation(true); });
    row->addWidget(m_moveToTrash);
    return bar;
}

// Reads everything again from the model without asking which member changed, so one call covers
// any number of changes.
void CleanupReviewView::refresh()
{
    refreshHeader();
    refreshBody();
    followConfirmation();
}

// Answers from the page in the stack, not from the model. Between a change and its scheduled
// redraw it still names the old page.
CleanupReviewView::Body CleanupReviewView::body() const
{
    const QWidget *page = m_body->currentWidget();
    if (page == m_progressPage) {
        return Body::scanProgress;
    }
    if (page == m_reviewPage) {
        return Body::review;
    }
    return page == m_neverScannedPage ? Body::neverScanned : Body::completedEmpty;
}

void CleanupReviewView::refreshHeader()
{
    const auto &scanned = m_viewModel.lastScanDate();
    m_subtitle->setText(scanned ? QString(u"Scanned "_s + compactDateTime(*scanned))
                                : u"No scan has been run"_s);
    // Goes by all findings, not the filtered ones: a search without matches would otherwise hide
    // the very field needed to clear it.
    m_filter->setVisible(!m_viewModel.findings().isEmpty());
    // setText() moves the cursor to the end, so setting an unchanged text would disturb someone
    // typing in the middle of it.
    if (m_filter->text() != m_viewModel.searchText()) {
        m_filter->setText(m_viewModel.searchText());
    }
    const bool scanning = m_viewModel.isScanning();
    m_cancel->setVisible(scanning);
    m_scanAgain->setVisible(!scanning);
    // Not scanning is not the same as idle: during any other activity the button is visible but
    // disabled.
    m_scanAgain->setEnabled(m_viewModel.activity() == AppActivity::idle);
}

// The order of the tests is the priority. A running scan hides findings that are already there,
// findings win over the empty pages, and the last scan date tells "never scanned" from "scanned
// and found nothing".
void CleanupReviewView::refreshBody()
{
    refreshIssues();
    refreshBottomBar();
    const std::optional<QString> &status = m_viewModel.statusMessage();
    // Both banners are kept up to date, so neither shows an old message after a page switch. An
    // absent message hides them; a message that is present but empty would not.
    for (StatusBanner *banner : {m_listStatus, m_completedStatus}) {
        banner->setMessage(status.value_or(QString()));
        banner->setVisible(status.has_value());
    }

    if (m_viewModel.isScanning()) {
        switchPage(m_body, m_progressPage);
        const ScanProgress &progress = m_viewModel.progress();
        // Clamped before scaling, because QProgressBar ignores a value outside its range: 1.2
        // would give 1200 and leave the bar where it was, while clamped it gives 1000. A fraction
        // of 0.4567 gives 457.
        m_progressBar->setValue(qRound(qBound(0.0, progress.fraction, 1.0) * progressSteps));
        m_progressMessage->setText(progress.message);
    } else if (!m_viewModel.findings().isEmpty()) {
        switchPage(m_body, m_reviewPage);
        // A search without matches keeps this page; the filtered list decides only about the
        // placeholder in the list's header.
        const bool nothingMatches = m_viewModel.filteredFindings().isEmpty();
        m_noResults->setContent(noResultsTitle(m_viewModel.searchText()), u"magnifyingglass"_s,
                                u"Check the spelling or try a new search."_s);
        m_noResults->setVisible(nothingMatches);
        m_inspector->setFinding(m_viewModel.inspectedFinding());
    } else if (!m_viewModel.lastScanDate()) {
        switchPage(m_body, m_neverScannedPage);
        // An interruption is told on this page alone. With findings or an earlier scan date one of
        // the other pages is chosen.
        const std::optional<QString> &interruption = m_viewModel.cleanupScanInterruption();
        m_emptyTitle->setText(interruption ? u"Scan interrupted"_s : u"See what can be reviewed"_s);
        m_emptyMessage->setText(interruption.value_or(
            u"The first scan checks a conservative set of caches, old reports, logs, and "
            u"installers. It does not change any files."_s));
    } else {
        switchPage(m_body, m_completedPage);
        // With issues, some locations were skipped, so the text must not say that there is nothing
        // to review.
        if (m_viewModel.issues().isEmpty()) {
            m_completedPlaceholder->setContent(u"No cleanup candidates to review"_s,
                                               u"checkmark.circle"_s,
                                               u"There are no files to review from this scan."_s);
        } else {
            m_completedPlaceholder->setContent(
                u"No candidates in readable locations"_s, u"exclamationmark.triangle"_s,
                u"The scan finished with partial results. Review the skipped locations above."_s);
        }
    }
    // Comes last, when the texts are set and the right page is current. Both labels are offered,
    // since either banner can be the one on show.
    for (StatusBanner *banner : {m_listStatus, m_completedStatus}) {
        m_resultFocus.offer(status, banner->messageLabel());
    }
}

// Rebuilds the banners only when the issues differ. refresh() also runs for progress, search and
// selection changes, and replacing the widgets each time would drop any focus inside them. Both
// lists start empty, so a first refresh without issues builds nothing.
void CleanupReviewView::refreshIssues()
{
    if (m_viewModel.issues() == m_shownIssues) {
        return;
    }
    m_shownIssues = m_viewModel.issues();
    for (QVBoxLayout *column : {m_listIssues, m_completedIssues}) {
        // takeAt() gives up the layout item but leaves the widget alive on its parent, so both are
        // deleted, the widget first because it is reached through the item.
        while (QLayoutItem *item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // Each page gets banners of its own, as a widget can have only one parent. The const view
        // keeps the loop from detaching the shared list.
        for (const ScanIssue &issue : std::as_const(m_shownIssues)) {
            column->addWidget(new PermissionBanner(issue));
        }
    }
}

void CleanupReviewView::refreshBottomBar()
{
    const qsizetype count = m_viewModel.selectedCount();
    const bool cleaning = m_viewModel.isCleaning();
    m_selectionSymbol->setSymbol(selectionSymbol());
    m_selectionSymbol->update();
    m_selectionSummary->setText(selectionSummary());
    m_selectRecommended->setEnabled(!cleaning);
    // Clearing the selection is barred only during a clean-up, while moving to the Trash needs
    // full idleness and so is barred during a scan too.
    m_clearSelection->setEnabled(count > 0 && !cleaning);
    m_moveToTrash->setEnabled(count > 0 && m_viewModel.activity() == AppActivity::idle);
    showBusy(m_moveToTrash, u"Move to Trash\u2026"_s, cleaning);
}

RemovalReviewSheet *CleanupReviewView::reviewSheet() const { return m_review.sheet(); }

// isHidden() tells whether the spinner itself was hidden, so the answer holds even while the
// window is not on screen, where isVisible() would be false.
bool CleanupReviewView::showsCleaningSpinner() const { return !m_cleaningSpinner->isHidden(); }

QString CleanupReviewView::selectionSummary() const
{
    return QString(QString::number(m_viewModel.selectedCount()) + u" selected \u2022 "_s
                   + fileSize(m_viewModel.selectedBytes()));
}

QString CleanupReviewView::selectionSymbol() const
{
    return m_viewModel.selectedCount() > 0 ? u"checkmark.circle.fill"_s : u"circle"_s;
}

// Passes the flag on at every refresh, changed or not. The items go along as a function and not as
// a list, so they are not gathered here for a sheet nobody asked for.
void CleanupReviewView::followConfirmation()
{
    m_review.follow(
        m_viewModel.showsCleanupConfirmation(),
        [this] { return m_viewModel.cleanupRemovalReviewItems(); },
        [] { return QList<RemovalReviewItem>(); });
}

// The colour is looked up at each paint, so after a theme change a repaint is enough.
void CleanupReviewView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), canvas(appTheme(this)));
}
