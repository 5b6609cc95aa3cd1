/*
 * Builds a scrolling page from the view model's two receipt lists: a fixed header with two buttons
 * and, below it, cards or an empty state. The constructor creates the header once, then rebuild()
 * throws away and recreates everything under it; the same happens whenever the view model reports
 * a change to either list. Clearing goes the other way: the button opens a confirmation, whose
 * destructive button asks the view model to clear, and the page follows through the change signal
 * rather than by touching its own cards.
 */
#include "ui/setup/HistoryView.h"

#include "state/AppViewModel.h"
#include "state/FollowMembers.h"
#include "ui/kit/KitAlert.h"
#include "core/Formatting.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/ContentUnavailableView.h"
#include "ui/kit/Divider.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int inset = 28;
constexpr int columnSpacing = 18;
constexpr int columnWidth = 900;
constexpr int statusSymbolSize = 15;

// Failures are worded as skipped: 3 moved and 1 failed reads "3 moved • 1 skipped". Zero counts
// are still written out.
QString countsLine(qsizetype moved, qsizetype skipped)
{
    return QString(QString::number(moved) + u" moved \u2022 "_s + QString::number(skipped)
                   + u" skipped"_s);
}

// Success is green in both kinds of card; the caller picks only the failure colour, orange for app
// removals and red for clean-ups.
SymbolView *statusSymbol(bool succeeded, KitColor failure)
{
    auto *symbol =
        succeeded ? new SymbolView(u"checkmark.circle.fill"_s, statusSymbolSize, KitColor::green)
                  : new SymbolView(u"xmark.circle.fill"_s, statusSymbolSize, failure);
    symbol->setObjectName(u"statusSymbol"_s);
    return symbol;
}

// Returns the label it was given, so that the call can sit inside addWidget().
QLabel *wrapping(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

} // namespace

HistoryView::HistoryView(AppViewModel &viewModel, QWidget *parent)
    : QScrollArea(parent), m_viewModel(viewModel), m_column(new QVBoxLayout)
{
    setObjectName(u"historyView"_s);
    setFrameShape(QFrame::NoFrame);
    // Its controls take the focus; the area itself would be a stop with nothing to show.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The main window's canvas shows through.
    viewport()->setAutoFillBackground(false);

    // Cards keep room for their shadow around what they show; the column
    // gives that room back so every edge lines up with the header's.
    const QMargins shadow = AppCardStyle::shadowMargins();
    // With a shadow of, say, 10 on the left, the margin is 18 and the card's visible edge still
    // lands at 28. The top keeps the full inset because the header comes first and has no shadow.
    m_column->setContentsMargins(inset - shadow.left(), inset, inset - shadow.right(),
                                 inset - shadow.bottom());
    m_column->setSpacing(0);

    auto *columnWidget = new QWidget;
    // The maximum includes both insets: 956 wide, less 28 on each side, leaves 900 for what is
    // seen.
    columnWidget->setMaximumWidth(columnWidth + 2 * inset);
    columnWidget->setLayout(m_column);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    // The column takes the width up to its limit; the rest stays on the right.
    row->addWidget(columnWidget, 1);
    row->addStretch(0);
    setWidget(content);
    // This has to follow setWidget(), which turns the widget's background filling on.
    content->setAutoFillBackground(false);

    // The header must be the column's first item, since rebuild() keeps item 0 and removes the
    // rest. It also has to exist before the calls below, which use the two buttons it creates.
    m_column->addWidget(buildHeader());
    followFolderOpening(m_viewModel, this, [this](bool canOpen) { m_showTrash->setVisible(canOpen); });
    // Other members change without any effect on the cards, so only the two receipt lists cause a
    // rebuild.
    connect(&m_viewModel, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        if (member == AppViewModel::Member::receipts
            || member == AppViewModel::Member::uninstallReceipts) {
            rebuild();
        }
    });
    rebuild();
}

QMessageBox *HistoryView::clearHistoryConfirmation() const { return m_confirmation; }

QWidget *HistoryView::buildHeader()
{
    const QMargins shadow = AppCardStyle::shadowMargins();
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    // Puts back the shadow room that the column's side margins gave up, so titles and buttons line
    // up with the visible card edges and not with their shadows.
    row->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(pageTitle(u"Cleanup History"_s));
    titles->addWidget(makeLabel(u"A local receipt records what moved and what did not."_s,
                                systemFont(14), KitColor::secondaryText));
    row->addLayout(titles);
    row->addStretch(1);

    m_clearHistory = new QPushButton(u"Clear History\u2026"_s);
    m_clearHistory->setObjectName(u"clearHistoryButton"_s);
    styleButton(m_clearHistory, ButtonStyle::bordered, true);
    connect(m_clearHistory, &QPushButton::clicked, this, [this] { confirmClearHistory(); });
    row->addWidget(m_clearHistory);

    m_showTrash = new QPushButton(u"Show Trash"_s);
    m_showTrash->setObjectName(u"showTrashButton"_s);
    styleButton(m_showTrash, ButtonStyle::bordered);
    connect(m_showTrash, &QPushButton::clicked, this, [this] { m_viewModel.showTrash(); });
    row->addWidget(m_showTrash);
    return header;
}

// Starts from scratch each time instead of updating cards in place, so pointers obtained earlier
// from cards() or emptyState() must not be kept across a change.
void HistoryView::rebuild()
{
    // Everything below the header.
    while (QLayoutItem *item = m_column->takeAt(1)) {
        // Deleting a layout item does not delete its widget, so the widget needs its own removal.
        // Hiding takes it off the page at once, while deleteLater() leaves the object alive until
        // control is back in the event loop. Spacings and stretches have no widget and go with the
        // item.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old pointers are dropped here because their widgets are already due for deletion.
    m_cards.clear();
    m_emptyState = nullptr;

    const QMargins shadow = AppCardStyle::shadowMargins();
    // One list with entries is enough to show cards and keep the clear button, as clearing covers
    // both kinds of receipt.
    const bool empty =
        m_viewModel.receipts().isEmpty() && m_viewModel.uninstallReceipts().isEmpty();
    m_clearHistory->setVisible(!empty);
    if (empty) {
        m_column->addSpacing(columnSpacing);
        m_emptyState =
            new ContentUnavailableView(u"No cleanup receipts"_s, u"clock.arrow.circlepath"_s,
                                       u"Completed cleanup operations will appear here."_s);
        m_emptyState->setObjectName(u"emptyState"_s);
        m_emptyState->setMinimumHeight(380);
        m_emptyState->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
        m_column->addWidget(m_emptyState);
        m_column->addStretch(1);
        return;
    }
    // All app removals share one card, while each clean-up receipt gets its own: 2 removals and 3
    // clean-ups make 4 cards.
    if (!m_viewModel.uninstallReceipts().isEmpty()) {
        m_cards.append(appRemovalsCard());
    }
    for (int i = 0; i < m_viewModel.receipts().size(); ++i) {
        m_cards.append(cleanupReceiptCard(i));
    }
    // A gap has the shadow room of its neighbours taken off. With shadows of 4 above and 6 below,
    // the first gap is 18 - 4 = 14, as the header casts none, and later ones are 18 - 4 - 6 = 8.
    for (int i = 0; i < m_cards.size(); ++i) {
        // 18 between what is seen: the header, then each card's visible edge.
        m_column->addSpacing(columnSpacing - shadow.top() - (i > 0 ? shadow.bottom() : 0));
        m_column->addWidget(m_cards[i]);
    }
    // The stretch takes the spare height, so a few cards stay at the top instead of spreading out.
    m_column->addStretch(1);
}

QWidget *HistoryView::appRemovalsCard()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(makeLabel(u"App removals"_s, systemFont(17, QFont::DemiBold)));

    for (const UninstallReceipt &receipt : m_viewModel.uninstallReceipts()) {
        auto *entry = new QVBoxLayout;
        // Together with the stack's spacing of 12, these margins put 5 + 12 + 5 = 22 between two
        // removals, more than the 8 between the lines of one removal.
        entry->setContentsMargins(0, 5, 0, 5);
        entry->setSpacing(8);

        auto *heading = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        titles->setSpacing(3);
        titles->addWidget(makeLabel(receipt.applicationName, systemFont(14, QFont::DemiBold)));
        titles->addWidget(
            makeLabel(QString(compactDateTime(receipt.createdAt) + u" \u2022 "_s
                              + countsLine(receipt.succeededCount(), receipt.failedCount())),
                      systemFont(12.5), KitColor::secondaryText));
        heading->addLayout(titles);
        heading->addStretch(1);
        heading->addWidget(
            makeLabel(receipt.bundleIdentifier, monospacedFont(11), KitColor::secondaryText));
        entry->addLayout(heading);

        for (const UninstallOutcome &outcome : receipt.outcomes) {
            auto *row = new QHBoxLayout;
            row->setSpacing(9);
            row->addWidget(statusSymbol(outcome.succeeded, KitColor::orange));
            row->addWidget(makeLabel(outcome.displayName, systemFont(12.5, QFont::Medium)));
            row->addStretch(1);
            row->addWidget(
                wrapping(makeLabel(outcome.message, systemFont(12), KitColor::secondaryText)));
            entry->addLayout(row);
        }
        stack->addLayout(entry);
    }
    auto *card = cardStyle(content);
    card->setObjectName(u"appRemovalsCard"_s);
    return card;
}

QWidget *HistoryView::cleanupReceiptCard(int index)
{
    // The index must be within the list; rebuild() ensures this by counting up to its size.
    const CleanupReceipt &receipt = m_viewModel.receipts().at(index);
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto *heading = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(
        makeLabel(compactDateTime(receipt.createdAt), systemFont(15, QFont::DemiBold)));
    titles->addWidget(makeLabel(countsLine(receipt.succeededCount(), receipt.failedCount()),
                                systemFont(12.5), KitColor::secondaryText));
    heading->addLayout(titles);
    heading->addStretch(1);
    auto *reclaimed =
        makeLabel(fileSize(receipt.reclaimedBytes()), systemFont(18, QFont::DemiBold));
    reclaimed->setObjectName(u"reclaimed"_s);
    heading->addWidget(reclaimed);
    stack->addLayout(heading);
    stack->addWidget(new Divider);

    for (const CleanupOutcome &outcome : receipt.outcomes) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(statusSymbol(outcome.succeeded, KitColor::red));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrapping(makeLabel(outcome.displayName, systemFont(13.5, QFont::Medium))));
        texts->addWidget(
            wrapping(makeLabel(outcome.message, systemFont(12), KitColor::secondaryText)));
        // The stretch factor gives the texts all the spare width, which keeps the sizes at the
        // right edge and lets long messages use the row before they wrap.
        row->addLayout(texts, 1);
        row->addWidget(makeLabel(fileSize(outcome.size), monospacedFont(12.5)));
        stack->addLayout(row);
    }
    auto *card = cardStyle(content);
    card->setObjectName(u"cleanupReceiptCard"_s);
    return card;
}

void HistoryView::confirmClearHistory()
{
    // One confirmation at a time: the guarded pointer turns null by itself once the dialog is
    // destroyed, and until then another click does nothing.
    if (m_confirmation) {
        return;
    }
    m_showsClearHistoryConfirmation = true;
    QMessageBox *dialog = makeAlert(
        this, {u"Clear cleanup history?"_s,
               u"This removes Orvelo\u2019s local cleanup and app-removal receipts. "
               u"It does not empty the Trash or delete any scanned files."_s});
    dialog->setObjectName(u"clearHistoryConfirmation"_s);
    // Lets the dialog, a window of its own, inherit font and palette from this view.
    dialog->setAttribute(Qt::WA_WindowPropagation);
    QPushButton *clear = addCancelAndDestructive(dialog, u"Clear History"_s);
    // Only the destructive button clears. Cancelling merely finishes the dialog, which resets the
    // flag below just as confirming does.
    connect(clear, &QPushButton::clicked, this, [this] { m_viewModel.clearHistory(); });
    connect(dialog, &QDialog::finished, this, [this] { m_showsClearHistoryConfirmation = false; });
    m_confirmation = dialog;
    // open() returns at once instead of waiting for an answer, so the outcome arrives through the
    // connections, which are therefore made first.
    dialog->open();
}
