#pragma once

#include <QPointer>
#include <QScrollArea>

class AppViewModel;
class ContentUnavailableView;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

// The receipts of every removal: the app removals together in one card,
// then one card per clean-up receipt, newest first. It opens the Trash and,
// after a confirmation, clears both histories.
class HistoryView final : public QScrollArea {
    Q_OBJECT

public:
    explicit HistoryView(AppViewModel &viewModel, QWidget *parent = nullptr);

    QPushButton *clearHistoryButton() const { return m_clearHistory; }
    QPushButton *showTrashButton() const { return m_showTrash; }
    bool showsClearHistoryConfirmation() const { return m_showsClearHistoryConfirmation; }
    // The confirmation while it is shown.
    QMessageBox *clearHistoryConfirmation() const;
    ContentUnavailableView *emptyState() const { return m_emptyState; }
    // The cards in the order shown: the app removals first when there are any.
    QList<QWidget *> cards() const { return m_cards; }

private:
    QWidget *buildHeader();
    QWidget *appRemovalsCard();
    QWidget *cleanupReceiptCard(int index);
    void rebuild();
    void confirmClearHistory();

    AppViewModel &m_viewModel;
    QVBoxLayout *m_column;
    QPushButton *m_clearHistory = nullptr;
    QPushButton *m_showTrash = nullptr;
    ContentUnavailableView *m_emptyState = nullptr;
    QList<QWidget *> m_cards;
    bool m_showsClearHistoryConfirmation = false;
    QPointer<QMessageBox> m_confirmation;
};
