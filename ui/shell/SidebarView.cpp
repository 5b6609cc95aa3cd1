/*
 * Lays out the sidebar and keeps the list's selection and the state object's destination equal. A
 * choice in the list goes to the state object, whose change signal comes back to update the model
 * and the selection; a change made elsewhere enters at that second step. The round trip ends
 * because the selection is touched only when it differs from the destination.
 */
#include "ui/shell/SidebarView.h"

#include "state/AppViewModel.h"
#include "ui/kit/AppBrandIcon.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/TintedFrame.h"
#include "ui/shell/SidebarDelegate.h"
#include "ui/shell/SidebarListView.h"
#include "ui/shell/SidebarModel.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>

using namespace Qt::StringLiterals;

SidebarView::SidebarView(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_model(new SidebarModel(this)),
      m_list(new SidebarListView(this))
{
    setObjectName(u"sidebar"_s);
    setFixedWidth(fixedWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());

    m_list->setObjectName(u"sidebarList"_s);
    m_list->setAccessibleName(u"Sidebar"_s);
    // Setting the model gives the list a new selection model, so the connection to that one has to
    // be made after this.
    m_list->setModel(m_model);
    // A view doesn't own its delegate; the list as parent deletes it.
    m_list->setItemDelegate(new SidebarDelegate(m_list));
    column->addWidget(m_list, 1);

    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(12, 12, 12, 12);
    bottom->addWidget(makeInformationBox());
    column->addLayout(bottom);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
    connect(&m_viewModel, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        if (member == AppViewModel::Member::destination) {
            showDestination();
        }
    });
    // No change signal announces the destination already set, so the first selection is made by
    // hand.
    showDestination();
}

QWidget *SidebarView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 14);
    row->setSpacing(11);
    row->addWidget(new AppBrandIcon(42, header), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(makeLabel(u"Orvelo"_s, systemFont(17, QFont::DemiBold)));
    texts->addWidget(makeLabel(u"Velmor Utility"_s, systemFont(12), KitColor::secondaryText));
    row->addLayout(texts);
    row->addStretch(1);
    return header;
}

QWidget *SidebarView::makeInformationBox()
{
    auto *box = new TintedFrame([](AppTheme theme) { return card(theme); }, 0.75, 12, 13, this);
    box->setObjectName(u"informationBox"_s);
    auto *column = box->contentLayout();
    column->setSpacing(8);
    column->addWidget(symbolLabel(u"lock.shield"_s, u"Local by design"_s,
                                  systemFont(13, QFont::DemiBold), KitColor::primaryText));
    auto *note = makeLabel(u"Scans stay on this computer."_s, systemFont(12), KitColor::secondaryText);
    // The sidebar's width is fixed, so a longer note has to grow downwards.
    note->setWordWrap(true);
    column->addWidget(note);
    return box;
}

void SidebarView::showDestination()
{
    const SidebarDestination destination = m_viewModel.destination();
    // The model goes first, so that its current row is already right when the selection signal
    // below runs.
    m_model->setCurrent(destination);
    const QModelIndex index = m_model->indexOf(destination);
    // Both checks are needed: clearing the selection can leave the current index in place, and
    // comparing that alone would leave no row highlighted.
    if (m_list->currentIndex() != index || !m_list->selectionModel()->isSelected(index)) {
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
}

void SidebarView::selectionChanged()
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    // The call selects a row again and so re-enters this method, which then takes the path below.
    if (selected.isEmpty()) {
        // The list never shows no destination: clicking the empty area or a
        // heading gives the selection back to the current one.
        showDestination();
        return;
    }
    if (const auto destination = m_model->destination(selected.first())) {
        m_viewModel.setDestination(*destination);
    }
}

void SidebarView::paintEvent(QPaintEvent *)
{
    // The theme is looked up at each paint, so a repaint is enough to pick up a new one.
    QPainter(this).fillRect(rect(), sidebar(appTheme(this)));
}
