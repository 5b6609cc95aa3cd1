#pragma once

#include "ui/performance/RevealListView.h"
#include "ui/performance/StartupItemGroup.h"

#include <QList>

class AppViewModel;
class ContentUnavailableView;
class QLineEdit;
class StartupItemListModel;

// The Startup Items section: the filter and the safety note (the list's
// header), then one card per owning application ("Other services" last)
// with its definitions, or an empty state.
class StartupItemsView final : public RevealListView {
    Q_OBJECT

public:
    static constexpr int maximumWidth = 980;

    explicit StartupItemsView(AppViewModel &viewModel, QWidget *parent = nullptr);

    QString startupSearch() const;
    void setStartupSearch(const QString &search);

    // Redraws from the published items; the cards only when the groups changed.
    void refresh();

    const QList<StartupItemGroup> &groups() const;
    StartupItemListModel *rows() const { return m_rows; }
    ContentUnavailableView *emptyState() const { return m_empty; }

private:
    AppViewModel &m_viewModel;
    StartupItemListModel *m_rows;
    QLineEdit *m_search;
    ContentUnavailableView *m_empty;
    bool m_built = false;
};
