#pragma once

#include "ui/performance/StartupItemGroup.h"

#include <QList>
#include <QWidget>

class AppViewModel;
class ContentUnavailableView;
class QLineEdit;
class QVBoxLayout;
class RevealListView;

// The Startup Items section: the filter, the safety note, and one card per
// owning application ("Other services" last), or an empty state.
class StartupItemsView final : public QWidget {
public:
    static constexpr int maximumWidth = 980;

    explicit StartupItemsView(AppViewModel &viewModel, QWidget *parent = nullptr);

    QString startupSearch() const;
    void setStartupSearch(const QString &search);

    // Redraws from the published items; the cards only when the groups changed.
    void refresh();

    const QList<StartupItemGroup> &groups() const { return m_groups; }
    // The list of each card, in card order.
    QList<RevealListView *> groupLists() const { return m_lists; }
    ContentUnavailableView *emptyState() const { return m_empty; }

private:
    void rebuildCards();

    AppViewModel &m_viewModel;
    QLineEdit *m_search;
    ContentUnavailableView *m_empty;
    QWidget *m_cards;
    QVBoxLayout *m_cardColumn;
    QList<StartupItemGroup> m_groups;
    QList<RevealListView *> m_lists;
    bool m_built = false;
};
