#pragma once

#include "core/Models.h"
#include "ui/review/RemovalReviewKind.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class RemovalReviewSheet;
class AppViewModel;

// Keeps a screen's removal review open exactly while the screen's flag is
// set: follow() opens the sheet over the screen, hands it new rows while it
// is open, and closes it when the flag clears. The sheet calls `onConfirm`
// after the user's final confirmation; `onClosed` runs however it closed, so
// the screen can clear its flag. Going away with the screen, it takes the
// sheet along without acting.
class RemovalReviewPresenter final : public QObject {
    Q_OBJECT

public:
    using Rows = std::function<QList<RemovalReviewItem>()>;

    RemovalReviewPresenter(QWidget *presenter, RemovalReviewKind kind, AppViewModel &viewModel,
                           std::function<void()> onConfirm, std::function<void()> onClosed);
    ~RemovalReviewPresenter() override;

    void follow(bool shown, const Rows &items, const Rows &keptItems);
    // The sheet while it is presented.
    RemovalReviewSheet *sheet() const;

private:
    QWidget *m_presenter;
    RemovalReviewKind m_kind;
    AppViewModel &m_viewModel;
    std::function<void()> m_onConfirm;
    std::function<void()> m_onClosed;
    QPointer<RemovalReviewSheet> m_sheet;
};
