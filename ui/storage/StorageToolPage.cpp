/*
 * Shows one storage tool as a header, a stack of four bodies and a removal bar, all driven by the
 * view model. User actions call the view model and do not touch the widgets; a change to a
 * followed member schedules a redraw, and refresh() then reads the state anew, picks the body and
 * fills it. The tool's texts, identifier and summary functions come from the StorageTool given at
 * construction, so the page itself has no case for a particular tool.
 */
#include "ui/storage/StorageToolPage.h"

#include "core/Formatting.h"
#include "ui/storage/StorageFileListView.h"
#include "ui/storage/StorageIssueList.h"
#include "ui/storage/StorageRemovalBar.h"
#include "ui/storage/StorageResultsSummary.h"
#include "ui/storage/StorageScanProgress.h"
#include "ui/storage/StorageToolEmptyState.h"
#include "ui/storage/StorageToolHeader.h"
#include "ui/kit/PageSwitch.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/VerticalScrollArea.h"
#include "ui/kit/ScreenHeader.h"
#include "state/FollowMembers.h"
#include "ui/review/RemovalRiskNotice.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The members whose change redraws the page.
std::vector<AppViewModel::Member> readMembers(StorageToolId tool)
{
    // This list has to cover the state that refresh() reads: a member left out would leave the
    // page stale until another one changes. The approved folders are a member common to the tools,
    // while the others belong to the given one.
    const AppViewModel::StorageToolMembers &members = AppViewModel::storageToolMembers(tool);
    return {AppViewModel::Member::approvedFolders, members.folder,        members.results,
            members.issues,                        members.lastScanDate,  members.isScanning,
            members.selectedPaths,                 members.showsConfirmation, members.message};
}

} // namespace

namespace {

// Shared by the result list and the issues above the empty result, so both keep the same distance
// from the page's edge.
constexpr int resultsInset = 20;
constexpr int emptyResultMinimumHeight = 220;

} // namespace

StorageToolPage::StorageToolPage(AppViewModel &viewModel, StorageTool tool, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_tool(std::move(tool)),
      m_review(this, m_tool.reviewKind, viewModel,
               [this] {
                   // The removal comes first, so that arm() gets the message as it stands
                   // afterwards. The list does not exist yet when this lambda is made; m_list is
                   // read when it runs.
                   m_viewModel.performStorageRemoval(m_tool.id);
                   m_resultFocus.arm(m_viewModel.storageStatus(m_tool.id).message, m_list);
               },
               [this] { m_viewModel.setShowsStorageConfirmation(m_tool.id, false); })
{
    // The actions reach the view model alone. The header changes when the resulting state comes
    // back through refresh().
    m_header = new StorageToolHeader(
        m_tool.title, m_tool.subtitle,
        {[this](std::optional<QString> folder) { m_viewModel.setStorageFolder(m_tool.id, std::move(folder)); },
         [this] { m_viewModel.setShowsWelcome(true); },
         [this] { m_viewModel.runStorageScan(m_tool.id); }});
    QVBoxLayout *stack = screenColumn(this, m_header);

    m_body = new QStackedWidget;
    m_progress = new StorageScanProgress(m_tool.progressTitle, m_tool.progressDetail);
    m_firstUse = new StorageToolEmptyState([this] { m_viewModel.runStorageScan(m_tool.id); });
    m_firstUse->setObjectName(u"firstUseState"_s);
    m_body->addWidget(m_progress);
    m_body->addWidget(m_firstUse);
    m_body->addWidget(buildResults());
    m_body->addWidget(buildEmptyResult());
    stack->addWidget(m_body, 1);

    m_bar = new StorageRemovalBar(m_tool.removalButtonTitle,
                                  [this] { m_viewModel.requestStorageRemoval(m_tool.id); });
    stack->addWidget(m_bar);

    // The direct refresh() fills the page for the first time, and later changes go through the
    // scheduled redraw. It must stay last, since refresh() touches the bar and the empty result
    // whichever body is shown.
    followMembers(m_viewModel, this, readMembers(m_tool.id), [this] { m_redraw.schedule(); });
    refresh();
}

StorageToolPage::~StorageToolPage() = default;

QWidget *StorageToolPage::buildResults()
{
    // The summary and the notices scroll with the rows, as the list's header.
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_tool.resultSpacing);
    m_summary = new StorageResultsSummary;
    column->addWidget(m_summary);
    m_resultIssues = new StorageIssueList(m_tool.resultSpacing);
    column->addWidget(m_resultIssues);
    m_notice = new RemovalRiskNotice(m_tool.riskTitle, m_tool.riskMessage);
    column->addWidget(m_notice);

    m_resultsPage = new QWidget;
    m_resultsPage->setObjectName(u"storageResults"_s);
    auto *page = new QVBoxLayout(m_resultsPage);
    page->setContentsMargins(0, 0, 0, 0);
    // Revealing goes through the view model, and the line after next shows or hides the button as
    // opening folders becomes possible or not.
    m_list = new StorageFileListView(m_viewModel, m_tool.list, [this](const StorageFileItem &file) {
        m_viewModel.revealStorageFile(file);
    });
    page->addWidget(m_list);
    followFolderOpening(m_viewModel, m_list, [list = m_list](bool canOpen) { list->setRevealShown(canOpen); });
    m_list->setInsets(resultsInset);
    m_list->setHeader(header, m_tool.resultSpacing);
    return m_resultsPage;
}

QWidget *StorageToolPage::buildEmptyResult()
{
    // The issues and the call to action share one scrolled widget, so a long list of issues
    // scrolls instead of squeezing the text and button below it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_emptyIssues = new StorageIssueList(8);
    auto *issues = new QVBoxLayout;
    issues->setContentsMargins(resultsInset, resultsInset, resultsInset, 0);
    issues->addWidget(m_emptyIssues);
    column->addLayout(issues);
    m_emptyResult = new StorageToolEmptyState([this] { m_viewModel.runStorageScan(m_tool.id); });
    m_emptyResult->setObjectName(u"emptyResultState"_s);
    // After a removal that left nothing, its summary is the detail here.
    makeResultLine(m_emptyResult->detailLabel());
    // The stretch factor lets the state fill a tall page, while this minimum makes a short one
    // scroll.
    m_emptyResult->setMinimumHeight(emptyResultMinimumHeight);
    column->addWidget(m_emptyResult, 1);
    // The stack holds the scroll area and not the content inside it, so it is the scroll area that
    // refresh() switches to.
    m_emptyScroll = verticalScrollArea(content);
    m_emptyScroll->setObjectName(u"storageEmptyResult"_s);
    return m_emptyScroll;
}

StorageToolPage::Body StorageToolPage::body() const
{
    // Read from the stack rather than kept separately. The empty result is what remains when the
    // other three do not match, so a further page in the stack would need a test of its own here.
    const QWidget *page = m_body->currentWidget();
    if (page == m_progress) {
        return Body::scanProgress;
    }
    if (page == m_firstUse) {
        return Body::firstUse;
    }
    return page == m_resultsPage ? Body::results : Body::emptyResult;
}

RemovalReviewSheet *StorageToolPage::reviewSheet() const { return m_review.sheet(); }

QString StorageToolPage::selectionText() const
{
    // With three files selected this gives "3 selected", a bullet and their total size; with none,
    // the count is 0.
    return QString::number(m_viewModel.storageStatus(m_tool.id).selectedPaths.size()) + u" selected \u2022 "_s
           + fileSize(m_viewModel.selectedStorageBytes(m_tool.id));
}

void StorageToolPage::refresh()
{
    const AppViewModel &state = m_viewModel;
    const StorageToolStatus &status = state.storageStatus(m_tool.id);
    const bool scanning = status.isScanning;
    const bool hasResults = state.storageResultCount(m_tool.id) > 0;
    m_header->setState(state.storageScopeDescription(m_tool.id), scanning, state.approvedFolders(),
                       status.folder);

    const QList<StorageScanIssue> &issues = status.issues;
    const std::optional<QString> &message = status.message;
    // The order of the tests matters. A running scan hides earlier results, and a tool without a
    // scan date shows its first use before the result count is looked at, so "nothing found"
    // appears only after a scan.
    if (scanning) {
        switchPage(m_body, m_progress);
    } else if (!status.lastScanDate) {
        switchPage(m_body, m_firstUse);
        // The button's title depends on whether the tool has any folder to scan; its action is the
        // same in both cases.
        m_firstUse->setContent(m_tool.firstUseTitle, m_tool.firstUseSymbol, m_tool.firstUseDetail,
                               state.storageRoots(m_tool.id).isEmpty() ? u"Open File Access Setup"_s
                                                             : u"Scan Selected Folders"_s);
    } else if (hasResults) {
        switchPage(m_body, m_resultsPage);
        m_summary->setContent(m_tool.summaryPrimary(state), m_tool.summarySecondary(state),
                              status.lastScanDate);
        m_resultIssues->setIssues(issues);
    } else {
        switchPage(m_body, m_emptyScroll);
        m_emptyIssues->setIssues(issues);
        // Issues mean that the scan was incomplete, so the title and symbol then avoid claiming a
        // clear result. A message, where there is one, takes the place of the usual detail.
        m_emptyResult->setContent(
            issues.isEmpty() ? m_tool.emptyTitle : m_tool.emptyPartialTitle,
            issues.isEmpty() ? u"checkmark.circle"_s : u"exclamationmark.triangle"_s,
            message.value_or(m_tool.emptyDetail), u"Scan Again"_s);
    }

    // Hidden during a rescan even if results remain. The state is set regardless, so the bar is
    // current when it shows again, with its button disabled while nothing is selected.
    m_bar->setVisible(hasResults && !scanning);
    m_bar->setState(selectionText(), message, status.selectedPaths.isEmpty());
    // The message is offered to both labels because it shows in the bar while files remain and as
    // the empty result's detail when none do. This follows the updates above, so the labels
    // already have their texts.
    m_resultFocus.offer(message, m_bar->messageLabel());
    m_resultFocus.offer(message, m_emptyResult->detailLabel());
    followConfirmation();
}

void StorageToolPage::followConfirmation()
{
    // The review gets functions instead of finished lists, so building the items is left to the
    // moment they are asked for.
    m_review.follow(
        m_viewModel.storageStatus(m_tool.id).showsConfirmation,
        [this] { return m_viewModel.storageRemovalReviewItems(m_tool.id); },
        [this] { return m_viewModel.storageKeptReviewItems(m_tool.id); });
}

void StorageToolPage::paintEvent(QPaintEvent *)
{
    // Fills the whole page, so areas its children leave unpainted show the theme's canvas.
    QPainter(this).fillRect(rect(), canvas(appTheme(this)));
}
