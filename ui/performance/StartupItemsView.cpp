#include "ui/performance/StartupItemsView.h"

#include "state/AppViewModel.h"
#include "ui/performance/StartupItemRow.h"
#include "ui/kit/AppCardStyle.h"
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
// Below this the titles take the row alone and the controls go below them.
constexpr int minimumTitleWidth = 300;

QWidget *safetyNote()
{
    auto *note = new TintedFrame(KitColor::blue, 0.08, 10, 12);
    note->setObjectName(u"safetyNote"_s);
    note->contentLayout()->setDirection(QBoxLayout::LeftToRight);
    note->contentLayout()->setSpacing(8);
    const QFont font = systemFont(13);
    const int iconSize = qRound(QFontMetrics(font).height() * 0.9);
    note->contentLayout()->addWidget(new SymbolView(u"checkmark.shield"_s, iconSize, KitColor::secondaryText), 0,
                                     Qt::AlignTop);
    QLabel *text = makeLabel(u"Do not remove a launch definition unless you recognize its owner and understand "
                             u"what it supports. Orvelo does not disable services automatically."_s,
                             font, KitColor::secondaryText);
    text->setWordWrap(true);
    note->contentLayout()->addWidget(text, 1);
    return note;
}

} // namespace

StartupItemsView::StartupItemsView(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel),
      m_empty(new ContentUnavailableView(QString(), u"rectangle.stack.badge.minus"_s, QString())),
      m_cards(new QWidget)
{
    setObjectName(u"startupItems"_s);
    setMaximumWidth(maximumWidth + 2 * sideInset);
    const QMargins shadow = AppCardStyle::shadowMargins();
    // The cards' shadows lie in the side insets and the gaps; everything
    // else keeps the full insets.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(sideInset - shadow.left(), 0, sideInset - shadow.right(),
                              sideInset - shadow.bottom());
    outer->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
    column->setSpacing(16);
    outer->addLayout(column);

    // In a narrow window the filter and the button go below the titles
    // instead of running off the edge.
    auto *header = new ReflowRow(minimumTitleWidth, Qt::AlignLeft);
    header->setSpacing(16);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(20);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(makeLabel(u"Startup & Background Items"_s, systemFont(20, QFont::DemiBold)));
    QLabel *subtitle = makeLabel(u"Launch definitions grouped by identifiable app. Use the autostart folder for "
                                 u"supported login-item changes."_s,
                                 systemFont(13.5), KitColor::secondaryText);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->setTexts(titles);
    m_search = new QLineEdit;
    m_search->setObjectName(u"startupSearch"_s);
    m_search->setPlaceholderText(u"Filter items"_s);
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(210);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refresh(); });
    controls->addWidget(m_search);
    auto *loginItems = new QPushButton(u"Open Autostart Folder"_s);
    loginItems->setObjectName(u"loginItemsButton"_s);
    styleButton(loginItems, ButtonStyle::bordered);
    connect(loginItems, &QPushButton::clicked, this, [this] { m_viewModel.openLoginItemsSettings(); });
    controls->addWidget(loginItems);
    header->setControls(controls, Qt::AlignTop);
    column->addLayout(header);

    column->addWidget(safetyNote());

    m_empty->setObjectName(u"startupEmpty"_s);
    m_empty->setMinimumHeight(300);
    column->addWidget(m_empty);
    m_cardColumn = new QVBoxLayout(m_cards);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(14 - shadow.top() - shadow.bottom());
    outer->addSpacing(16 - shadow.top());
    outer->addWidget(m_cards);
    outer->addStretch(1);
    refresh();
}

QString StartupItemsView::startupSearch() const { return m_search->text(); }

void StartupItemsView::setStartupSearch(const QString &search) { m_search->setText(search); }

void StartupItemsView::refresh()
{
    const QList<StartupItem> filtered = filteredStartupItems(m_viewModel.startupItems(), m_search->text());
    // The title looks at the field as typed: blanks alone already count.
    const bool typed = !m_search->text().isEmpty();
    m_empty->setContent(typed ? u"No matching items"_s : u"No readable launch definitions"_s,
                        u"rectangle.stack.badge.minus"_s,
                        typed ? u"Try a different label, path, or scope."_s
                              : u"Modern login items may still appear in the autostart folder."_s);
    m_empty->setVisible(filtered.isEmpty());
    m_cards->setVisible(!filtered.isEmpty());
    QList<StartupItemGroup> groups = groupedStartupItems(filtered);
    if (m_built && groups == m_groups) {
        return;
    }
    m_groups = std::move(groups);
    m_built = true;
    rebuildCards();
}

void StartupItemsView::rebuildCards()
{
    while (QLayoutItem *item = m_cardColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_lists.clear();
    for (const StartupItemGroup &group : std::as_const(m_groups)) {
        auto *content = new QWidget;
        auto *card = new QVBoxLayout(content);
        card->setContentsMargins(0, 0, 0, 0);
        card->setSpacing(8);
        auto *header = new QHBoxLayout;
        header->addWidget(makeLabel(group.name, systemFont(15, QFont::DemiBold)));
        header->addStretch(1);
        header->addWidget(makeLabel(u"%1 definitions"_s.arg(group.items.size()), systemFont(12),
                                    KitColor::secondaryText));
        card->addLayout(header);
        auto *rows = new StartupItemRow::Model(content);
        rows->setValues(group.items);
        auto *list = new RevealListView(new StartupItemRow, u"Reveal definition in File Manager"_s);
        list->setObjectName(u"startupList"_s);
        list->setModel(rows);
        list->setRevealHandler([this, rows](int row) { m_viewModel.revealStartupItem(rows->value(row)); });
        list->fitToRows();
        card->addWidget(list);
        m_lists.append(list);
        QWidget *cardWidget = performanceCard(content);
        cardWidget->setObjectName(u"startupGroup."_s + group.name);
        m_cardColumn->addWidget(cardWidget);
    }
}
