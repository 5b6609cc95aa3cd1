#pragma once

#include "ui/review/RemovalReviewPresenter.h"

#include <QWidget>

class AppViewModel;
class ApplicationIconCache;
class ApplicationInspectorView;
class ApplicationListView;
class ContentUnavailableView;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class RemovalReviewSheet;

// The screen of the "App Uninstaller" destination: scans the Applications
// folders on its first visit, lists and searches the applications beside
// the inspector, and presents the removal review before anything moves. It
// keeps no state of its own: everything follows the state object.
class UninstallerView final : public QWidget {
    Q_OBJECT

public:
    enum class Content { progress, split, empty };

    explicit UninstallerView(AppViewModel &viewModel, QWidget *parent = nullptr);
    ~UninstallerView() override;

    // The list's width for a content width, and the inspector's (never
    // negative): the list takes 36 % of the width, kept within 300–380.
    static int listWidth(int contentWidth);
    static int inspectorWidth(int contentWidth);

    Content content() const;
    QLineEdit *searchField() const { return m_search; }
    QPushButton *scanButton() const { return m_scan; }
    ContentUnavailableView *emptyState() const { return m_empty; }
    ApplicationListView *applicationList() const { return m_list; }
    ApplicationInspectorView *inspector() const { return m_inspector; }
    QWidget *splitArea() const { return m_split; }
    // The sheet while it is presented.
    RemovalReviewSheet *reviewSheet() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildProgress();
    QWidget *buildSplit();

    void refresh();
    void followConfirmation();

    AppViewModel &m_viewModel;
    ApplicationIconCache *m_icons;
    bool m_appeared = false;

    QLineEdit *m_search = nullptr;
    QPushButton *m_scan = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_progress = nullptr;
    ContentUnavailableView *m_empty = nullptr;
    QWidget *m_split = nullptr;
    ApplicationListView *m_list = nullptr;
    ApplicationInspectorView *m_inspector = nullptr;
    RemovalReviewPresenter m_review;
};
