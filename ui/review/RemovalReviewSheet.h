#pragma once

#include "core/Models.h"
#include "ui/review/RemovalAcknowledgement.h"
#include "ui/review/RemovalReviewKind.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QMessageBox;
class QPushButton;
class RemovalReviewListModel;
class RemovalReviewListView;
class RemovalRiskNotice;

// The one confirmation every removal passes before anything moves to the
// Trash. It lists what moves (and, for duplicates, what stays), shows the
// kind's warnings, asks for two acknowledgements and a final destructive
// confirmation, and only then calls `onConfirm` and closes. It knows nothing
// of the view model: the presenter hands in the rows and the action, opens it
// with open() and clears its own flag on finished().
class RemovalReviewSheet final : public QDialog {
    Q_OBJECT

public:
    using ConfirmAction = std::function<void()>;

    static constexpr int sheetWidth = 700;
    static constexpr int sheetHeight = 640;

    RemovalReviewSheet(RemovalReviewKind kind, const QList<RemovalReviewItem> &items,
                       const QList<RemovalReviewItem> &keptItems, ConfirmAction onConfirm,
                       QWidget *parent = nullptr);
    ~RemovalReviewSheet() override;

    // What "Reveal" does with an item's path; unset, the rows show no Reveal.
    using Reveal = std::function<void(const QString &path)>;
    void setReveal(Reveal reveal);

    RemovalReviewKind kind() const { return m_kind; }
    const QList<RemovalReviewItem> &items() const { return m_items; }
    const QList<RemovalReviewItem> &keptItems() const { return m_keptItems; }
    const RemovalAcknowledgement &acknowledgement() const { return m_acknowledgement; }
    // The one list: the rows that move, then the copies that stay.
    RemovalReviewListView *list() const { return m_list; }

    // A real change of what is reviewed clears both acknowledgements and
    // closes the final alert: a confirmation always refers to what was last
    // shown.
    void setKind(RemovalReviewKind kind);
    void setItems(const QList<RemovalReviewItem> &items);
    void setKeptItems(const QList<RemovalReviewItem> &keptItems);

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildReview();
    QWidget *buildAcknowledgements();

    bool canConfirm() const;
    void resetAcknowledgement();
    void closeFinalConfirmation();
    void showFinalConfirmation();
    void confirmRemoval();
    void reveal(const QString &path);
    void updateKindTexts();
    void updateListTitles();
    void updateContinueButton();

    RemovalReviewKind m_kind;
    QList<RemovalReviewItem> m_items;
    QList<RemovalReviewItem> m_keptItems;
    ConfirmAction m_onConfirm;
    RemovalAcknowledgement m_acknowledgement;
    Reveal m_reveal;

    RemovalReviewListModel *m_model;
    QLabel *m_title = nullptr;
    RemovalRiskNotice *m_notice = nullptr;
    RemovalReviewListView *m_list = nullptr;
    QLabel *m_itemsTitle = nullptr;
    QCheckBox *m_reviewedSelection = nullptr;
    QCheckBox *m_understandsRisk = nullptr;
    QPushButton *m_continue = nullptr;
    QPointer<QMessageBox> m_finalConfirmation;
};
