/*
 * Turns a screen's flag into an open, refreshed or closed sheet. The row suppliers passed to
 * follow() run only when the flag is set. However the sheet closes while the presenter lives, the
 * finished() handler forgets it before calling onClosed, so a follow() made from that callback no
 * longer finds the old sheet.
 */
#include "ui/review/RemovalReviewPresenter.h"

#include "state/AppViewModel.h"
#include "state/FollowMembers.h"
#include "ui/review/RemovalReviewSheet.h"

RemovalReviewPresenter::RemovalReviewPresenter(QWidget *presenter, RemovalReviewKind kind,
                                               AppViewModel &viewModel, std::function<void()> onConfirm,
                                               std::function<void()> onClosed)
    : m_presenter(presenter), m_kind(kind), m_viewModel(viewModel),
      m_onConfirm(std::move(onConfirm)), m_onClosed(std::move(onClosed))
{
}

RemovalReviewPresenter::~RemovalReviewPresenter()
{
    // Leaving the screen is no confirmation: the sheet goes without acting.
    if (m_sheet) {
        // Cut first, so that no finished() during deletion can call onClosed from a presenter
        // being destroyed.
        m_sheet->disconnect(this);
        delete m_sheet;
    }
}

RemovalReviewSheet *RemovalReviewPresenter::sheet() const { return m_sheet; }

void RemovalReviewPresenter::follow(bool shown, const Rows &items, const Rows &keptItems)
{
    if (!shown) {
        if (m_sheet) {
            // Ends in the finished() handler below, the same path as a cancel by the user.
            m_sheet->reject();
        }
        return;
    }
    if (m_sheet) {
        // The sheet clears its acknowledgements itself when the rows change.
        m_sheet->setItems(items());
        m_sheet->setKeptItems(keptItems());
        return;
    }
    auto *sheet = new RemovalReviewSheet(m_kind, items(), keptItems(), m_onConfirm, m_presenter);
    // The sheet is a window of its own; it still takes the screen's theme.
    sheet->setAttribute(Qt::WA_WindowPropagation);
    followFolderOpening(m_viewModel, sheet, [sheet, viewModel = &m_viewModel](bool canOpen) {
        // An empty Reveal is meaningful: setReveal() hides the buttons for it.
        sheet->setReveal(canOpen ? RemovalReviewSheet::Reveal([viewModel](const QString &path) {
            viewModel->revealItem(path);
        })
                                 : RemovalReviewSheet::Reveal());
    });
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Compared so that a newer sheet is not forgotten. Deletion is deferred because the sheet
        // is still emitting the signal.
        if (m_sheet == sheet) {
            m_sheet = nullptr;
        }
        sheet->deleteLater();
        m_onClosed();
    });
    sheet->open();
}
