/*
 * Shows one storage snapshot in several forms: a ring, a bar and three texts. The constructor
 * builds the widgets and connects to the view model, and refresh() then fills them all from the
 * same snapshot, so the figures agree. It runs once at construction and again whenever the model
 * reports its storage member as changed.
 */
#include "ui/overview/StorageCard.h"

#include "state/AppViewModel.h"
#include "core/Formatting.h"
#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/overview/StorageRing.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace {

constexpr int barResolution = 10'000;

// Fusion's bar is a bevelled box; the platform's is a thin rounded line.
QString barSheet(AppTheme theme)
{
    const auto css = [](const QColor &c) {
        return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    // The first colour is the empty track and the second the filled part. The radius of 3 is half
    // the bar's fixed height of 6, which rounds its ends fully.
    return uR"(QProgressBar { border: none; border-radius: 3px; background: %1; }
QProgressBar::chunk { border-radius: 3px; background: %2; })"_s
        .arg(css(kitColor(KitColor::quaternaryText, theme)), css(kitColor(KitColor::blue, theme)));
}

} // namespace

// The ring, labels and bar start without a parent and receive one through the layouts they are
// added to.
StorageCard::StorageCard(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_ring(new StorageRing),
      m_name(makeLabel({}, systemFont(18, QFont::DemiBold))),
      m_capacity(makeLabel({}, systemFont(14), KitColor::secondaryText)), m_bar(new QProgressBar),
      m_used(makeLabel({}, monospacedFont(14, QFont::Medium), KitColor::secondaryText))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new AppCardStyle(this);
    outer->addWidget(card);

    auto *row = card->contentLayout();
    row->setDirection(QBoxLayout::LeftToRight);
    row->setSpacing(20);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);

    auto *details = new QVBoxLayout;
    details->setSpacing(5);
    m_name->setObjectName(u"storageName"_s);
    details->addWidget(m_name);
    details->addWidget(m_capacity);
    m_bar->setObjectName(u"storageBar"_s);
    m_bar->setRange(0, barResolution);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setMaximumWidth(520);
    // The sheet contains finished colour values, so it has to be built again for each theme.
    followTheme(m_bar, [](QWidget *bar, AppTheme theme) { bar->setStyleSheet(barSheet(theme)); });
    details->addWidget(m_bar);
    // The details take the room up to the bar's 520 before the spacer gets
    // any, as a flexible view does beside a spacer.
    row->addLayout(details, 1000);
    row->addStretch(1);
    // Keeps the label at the width of its text, so the details beside it cannot squeeze the
    // amount.
    m_used->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_used, 0, Qt::AlignVCenter);
    m_capacity->setObjectName(u"storageCapacity"_s);
    m_used->setObjectName(u"storageUsed"_s);

    connect(&m_viewModel, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        if (member == AppViewModel::Member::storage) {
            refresh();
        }
    });
    // Fills the card at once, as the connection above reacts only to later changes.
    refresh();
}

QString StorageCard::nameText() const { return m_name->text(); }
QString StorageCard::capacityText() const { return m_capacity->text(); }
QString StorageCard::usedText() const { return m_used->text(); }

void StorageCard::refresh()
{
    const StorageSnapshot &storage = m_viewModel.storage();
    const double fraction = storage.usedFraction();
    // A file system may have no label, and the name line would then be blank.
    m_name->setText(storage.label.isEmpty() ? u"File System"_s : storage.label);
    m_ring->setFraction(fraction);
    // Uses the same fraction as the ring: at 0.25 the ring is a quarter full and the bar stands at
    // 2500 of 10,000.
    m_bar->setValue(qRound(fraction * barResolution));
    m_capacity->setText(QString(fileSize(storage.available) + u" available of "_s
                                + fileSize(storage.total)));
    m_used->setText(QString(fileSize(storage.used()) + u" used"_s));
}
