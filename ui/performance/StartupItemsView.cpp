/*
 * Shows the startup items as a searchable list of cards, with titles, a filter field, a folder
 * button and a note in its header. Data runs one way: refresh() takes the items from the view
 * model, filters and groups them, and hands the groups to the row model, which the delegate
 * paints. Typing in the field or setting the search from code leads to the same refresh(). Clicks
 * go back through the reveal handler to the view model.
 */
#include "ui/performance/StartupItemsView.h"

#include "state/AppViewModel.h"
#include "state/FollowMembers.h"
#include "ui/performance/StartupItemListModel.h"
#include "ui/performance/StartupItemRow.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/FilterField.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/ReflowRow.h"
#include "ui/kit/TintedFrame.h"
#include "ui/kit/ContentUnavailableView.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int sideInset = 28;
// Below this the filter and the button go under the titles.
constexpr int minimumTitleWidth = 300;

QWidget *safetyNote()
{
    auto *note = new TintedFrame(KitColor::blue, 0.08, 10, 12);
    note->setObjectName(u"safetyNote"_s);
    note->contentLayout()->setDirection(QBoxLayout::LeftToRight);
    note->contentLayout()->setSpacing(8);
    const QFont font = systemFont(13);
    // Follows the size of the text beside it: a line height of 17 gives an icon of 15 pixels.
    const int iconSize = qRound(QFontMetrics(font).height() * 0.9);
    note->contentLayout()->addWidget(new SymbolView(u"checkmark.shield"_s, iconSize, KitColor::secondaryText), 0,
                                     Qt::AlignTop);
    QLabel *text = makeLabel(u"Do not remove an autostart entry unless you recognize its owner and understand "
                             u"what it supports. Orvelo does not disable services automatically."_s,
                             font, KitColor::secondaryText);
    text->setWordWrap(true);
    note->contentLayout()->addWidget(text, 1);
    return note;
}

} // namespace

StartupItemsView::StartupItemsView(AppViewModel &viewModel, QWidget *parent)
    : RevealListView(new StartupItemRow, u"Reveal autostart entry in File Manager"_s, parent), m_viewModel(viewModel),
      m_rows(new StartupItemListModel(this)),
      m_empty(new ContentUnavailableView(QString(), u"rectangle.stack.badge.minus"_s, QString()))
{
    setObjectName(u"startupItems"_s);
    setAccessibleName(u"Startup items"_s);
    setModel(m_rows);
    setRevealHandler([this](int row) {
        // Headings have no item, so they are skipped. The copy matters because the pointer leads
        // into the row model's groups, which a refresh during the call could replace.
        if (const StartupItem *item = m_rows->item(m_rows->index(row))) {
            m_viewModel.revealStartupItem(StartupItem(*item));
        }
    });
    setRevealPaths([this](const QModelIndex &index) {
        const StartupItem *item = m_rows->item(index);
        return item != nullptr ? item->configurationURL : QString();
    });
    // The cards' shadows lie in the side insets and the gaps; everything
    // else keeps the full insets.
    const QMargins shadow = AppCardStyle::shadowMargins();
    setContentMargins(QMargins(sideInset - shadow.left(), 0, sideInset - shadow.right(), sideInset - shadow.bottom()));
    // Widened by the shadows, so that the visible cards, not their shadows, can reach
    // maximumWidth.
    setMaximumContentWidth(maximumWidth + shadow.left() + shadow.right());

    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    // Puts back what the side margins gave to the shadows: with a left shadow of 10, say, 18 and
    // 10 make 28, the inset the cards have too.
    column->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
    column->setSpacing(16);

    // In a narrow window the filter and the button go below the titles
    // instead of running off the edge.
    auto *titleRow = new ReflowRow(minimumTitleWidth, Qt::AlignLeft);
    titleRow->setSpacing(16);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(20);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(5);
    QLabel *title = makeLabel(u"Startup & Background Items"_s, systemFont(20, QFont::DemiBold));
    title->setWordWrap(true);
    titles->addWidget(title);
    QLabel *subtitle = makeLabel(u"Autostart entries grouped by identifiable app. Use the system settings for "
                                 u"supported autostart changes."_s,
                                 systemFont(13.5), KitColor::secondaryText);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    titleRow->setTexts(titles);
    m_search = new QLineEdit;
    m_search->setObjectName(u"startupSearch"_s);
    makeFilterField(m_search, u"Filter items"_s, true);
    m_search->setFixedWidth(210);
    // textChanged also fires when setStartupSearch() changes the text, so no separate refresh is
    // needed there.
    connect(m_search, &QLineEdit::textChanged, this, [this] { refresh(); });
    controls->addWidget(m_search);
    auto *loginItems = new QPushButton(u"Open Autostart Folder"_s);
    loginItems->setObjectName(u"loginItemsButton"_s);
    styleButton(loginItems, ButtonStyle::bordered);
    connect(loginItems, &QPushButton::clicked, this, [this] { m_viewModel.openLoginItemsSettings(); });
    controls->addWidget(loginItems);
    titleRow->setControls(controls, Qt::AlignTop);
    column->addLayout(titleRow);

    column->addWidget(safetyNote());

    m_empty->setObjectName(u"startupEmpty"_s);
    m_empty->setMinimumHeight(300);
    // The notice sits in the header, so it can show while the list has no rows.
    column->addWidget(m_empty);
    // The first heading adds the top shadow itself, so the gap down to the card is 16 in all.
    setHeader(header, 16 - shadow.top());
    // Where folders cannot be opened, the folder button and the rows' reveal buttons are hidden
    // together.
    followFolderOpening(m_viewModel, this, [this, loginItems](bool canOpen) {
        loginItems->setVisible(canOpen);
        setRevealShown(canOpen);
    });
    // Comes last, as it needs the search field and the notice in place.
    refresh();
}

QString StartupItemsView::startupSearch() const { return m_search->text(); }

void StartupItemsView::setStartupSearch(const QString &search) { m_search->setText(search); }

const QList<StartupItemGroup> &StartupItemsView::groups() const { return m_rows->groups(); }

void StartupItemsView::refresh()
{
    const QList<StartupItem> filtered = filteredStartupItems(m_viewModel.startupItems(), m_search->text());
    // The title looks at the field as typed: blanks alone already count.
    const bool typed = !m_search->text().isEmpty();
    // Set ahead of the early return below, since the wording can change while the groups do not:
    // clearing a search when there are no items at all leaves the groups empty both times.
    m_empty->setContent(typed ? u"No matching items"_s : u"No readable autostart entries"_s,
                        u"rectangle.stack.badge.minus"_s,
                        typed ? u"Try a different label, path, or scope."_s
                              : u"Other startup programs may still appear in the system settings."_s);
    m_empty->setVisible(filtered.isEmpty());
    QList<StartupItemGroup> groups = groupedStartupItems(filtered);
    // Equal groups are not set again, because a model reset would drop the selection and current
    // row. m_built lets the first, possibly empty, fill through.
    if (m_built && groups == m_rows->groups()) {
        return;
    }
    m_built = true;
    m_rows->setGroups(std::move(groups));
}
