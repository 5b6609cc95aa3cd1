#pragma once

#include "core/Models.h"
#include "ui/kit/CoalescedCall.h"
#include "ui/kit/ResultFocus.h"
#include "ui/review/RemovalReviewPresenter.h"

#include <QWidget>

class AppViewModel;
class ContentUnavailableView;
class FindingInspectorView;
class FindingListView;
class QAction;
class QLabel;
class QLineEdit;
class BusySpinner;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class RemovalReviewSheet;
class StatusBanner;
class SymbolView;

// The screen of the "Cleanup Review" destination: starts and follows the
// read-only clean-up scan, shows its findings by category beside the
// inspector, and sends the selection to the Trash through the removal
// review sheet. It keeps no state of its own: everything follows the state
// object. Changes are applied once per turn of the event loop, since a
// category tick changes the selection once per finding.
class CleanupReviewView final : public QWidget {
    Q_OBJECT

public:
    // What fills the screen below the header, in the order it is chosen.
    enum class Body { scanProgress, review, neverScanned, completedEmpty };

    explicit CleanupReviewView(AppViewModel &viewModel, QWidget *parent = nullptr);
    ~CleanupReviewView() override;

    Body body() const;

    QLabel *subtitleLabel() const { return m_subtitle; }
    QLineEdit *filterField() const { return m_filter; }
    QPushButton *scanAgainButton() const { return m_scanAgain; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *startScanButton() const { return m_startScan; }
    QPushButton *selectionButton() const { return m_selectionButton; }
    QAction *selectRecommendedAction() const { return m_selectRecommended; }
    QAction *clearSelectionAction() const { return m_clearSelection; }
    QPushButton *moveToTrashButton() const { return m_moveToTrash; }
    bool showsCleaningSpinner() const;
    QString selectionSummary() const;
    QString selectionSymbol() const;
    FindingListView *findingList() const { return m_findingList; }
    FindingInspectorView *inspector() const { return m_inspector; }
    ContentUnavailableView *noResultsPlaceholder() const { return m_noResults; }
    ContentUnavailableView *completedPlaceholder() const { return m_completedPlaceholder; }
    // The sheet while it is presented.
    RemovalReviewSheet *reviewSheet() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildProgress();
    QWidget *buildNeverScanned();
    QWidget *buildCompletedEmpty();
    QWidget *buildReview();
    QWidget *buildFindingsList();
    QWidget *buildBottomBar();

    void refresh();
    void refreshHeader();
    void refreshBody();
    void refreshIssues();
    void refreshBottomBar();
    void followConfirmation();

    AppViewModel &m_viewModel;
    CoalescedCall m_redraw{this, [this] { refresh(); }};

    QLabel *m_subtitle = nullptr;
    QLineEdit *m_filter = nullptr;
    QPushButton *m_scanAgain = nullptr;
    QPushButton *m_cancel = nullptr;
    QStackedWidget *m_body = nullptr;

    QWidget *m_progressPage = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressMessage = nullptr;

    QWidget *m_neverScannedPage = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyMessage = nullptr;
    QPushButton *m_startScan = nullptr;

    QWidget *m_completedPage = nullptr;
    StatusBanner *m_completedStatus = nullptr;
    QVBoxLayout *m_completedIssues = nullptr;
    ContentUnavailableView *m_completedPlaceholder = nullptr;

    QWidget *m_reviewPage = nullptr;
    StatusBanner *m_listStatus = nullptr;
    QVBoxLayout *m_listIssues = nullptr;
    ContentUnavailableView *m_noResults = nullptr;
    FindingListView *m_findingList = nullptr;
    FindingInspectorView *m_inspector = nullptr;

    SymbolView *m_selectionSymbol = nullptr;
    QLabel *m_selectionSummary = nullptr;
    QPushButton *m_selectionButton = nullptr;
    QAction *m_selectRecommended = nullptr;
    QAction *m_clearSelection = nullptr;
    QPushButton *m_moveToTrash = nullptr;
    BusySpinner *m_cleaningSpinner = nullptr;

    QList<ScanIssue> m_shownIssues;
    ResultFocus m_resultFocus{this};
    RemovalReviewPresenter m_review;
};
