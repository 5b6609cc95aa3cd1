#pragma once

#include "state/AppViewModel.h"
#include "ui/storage/StorageFileListModel.h"
#include "ui/kit/CoalescedCall.h"
#include "ui/kit/ResultFocus.h"
#include "ui/review/RemovalReviewPresenter.h"

#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QStackedWidget;
class RemovalReviewSheet;
class RemovalRiskNotice;
class StorageFileListView;
class StorageIssueList;
class StorageRemovalBar;
class StorageResultsSummary;
class StorageScanProgress;
class StorageToolEmptyState;
class StorageToolHeader;

// What tells the two storage pages apart: which tool of the state object
// they show, and their texts.
struct StorageTool {
    StorageToolId id;
    StorageFileListModel::Tool list;
    RemovalReviewKind reviewKind;

    QString title;
    QString subtitle;
    QString progressTitle;
    QString progressDetail;
    QString firstUseTitle;
    QString firstUseSymbol;
    QString firstUseDetail;
    QString emptyTitle;
    QString emptyPartialTitle;
    QString emptyDetail;
    QString riskTitle;
    QString riskMessage;
    QString removalButtonTitle;
    int resultSpacing = 10;

    // The results summary's two lines.
    std::function<QString(const AppViewModel &)> summaryPrimary;
    std::function<QString(const AppViewModel &)> summarySecondary;
};

// A storage page: the header, then one of four states (a scan under way,
// never scanned, the results, an empty result) and, with results and no
// scan, the removal bar; the removal review opens over it while the tool's
// confirmation flag is set. It keeps no state of its own and redraws from
// the state object once per turn of the event loop.
class StorageToolPage : public QWidget {
    Q_OBJECT

public:
    enum class Body { scanProgress, firstUse, results, emptyResult };

    StorageToolPage(AppViewModel &viewModel, StorageTool tool, QWidget *parent = nullptr);
    ~StorageToolPage() override;

    Body body() const;
    // "3 selected • 1.2 GB".
    QString selectionText() const;

    StorageToolHeader *header() const { return m_header; }
    StorageScanProgress *scanProgress() const { return m_progress; }
    StorageToolEmptyState *firstUseState() const { return m_firstUse; }
    StorageToolEmptyState *emptyResultState() const { return m_emptyResult; }
    StorageResultsSummary *summary() const { return m_summary; }
    StorageIssueList *resultIssues() const { return m_resultIssues; }
    StorageIssueList *emptyResultIssues() const { return m_emptyIssues; }
    RemovalRiskNotice *riskNotice() const { return m_notice; }
    StorageFileListView *fileList() const { return m_list; }
    StorageRemovalBar *removalBar() const { return m_bar; }
    // The sheet while it is presented.
    RemovalReviewSheet *reviewSheet() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildResults();
    QWidget *buildEmptyResult();
    void refresh();
    void followConfirmation();

    AppViewModel &m_viewModel;
    StorageTool m_tool;
    ResultFocus m_resultFocus{this};
    RemovalReviewPresenter m_review;
    CoalescedCall m_redraw{this, [this] { refresh(); }};

    StorageToolHeader *m_header = nullptr;
    QStackedWidget *m_body = nullptr;
    StorageScanProgress *m_progress = nullptr;
    StorageToolEmptyState *m_firstUse = nullptr;
    QWidget *m_resultsPage = nullptr;
    StorageResultsSummary *m_summary = nullptr;
    StorageIssueList *m_resultIssues = nullptr;
    RemovalRiskNotice *m_notice = nullptr;
    StorageFileListView *m_list = nullptr;
    QScrollArea *m_emptyScroll = nullptr;
    StorageIssueList *m_emptyIssues = nullptr;
    StorageToolEmptyState *m_emptyResult = nullptr;
    StorageRemovalBar *m_bar = nullptr;
};
