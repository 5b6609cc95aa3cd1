/*
 * Stacks a symbol, a title, a detail and a button in one column, centred between two stretches.
 * The button's action is fixed at construction, while its title and the other contents come from
 * setContent(), which replaces all four at once. Until that first call the texts are empty and the
 * symbol is a placeholder.
 */
#include "ui/storage/StorageToolEmptyState.h"

#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/CentringMargins.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The width given to the centring helper for the detail; the title is not bound by it.
constexpr int detailWidth = 510;

} // namespace

StorageToolEmptyState::StorageToolEmptyState(std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_symbol(new SymbolView(u"doc"_s, 38, KitColor::secondaryText)),
      m_title(makeLabel(QString(), systemFont(19, QFont::DemiBold))),
      m_detail(makeLabel(QString(), systemFont(13.5), KitColor::secondaryText)),
      m_action(new QPushButton)
{
    setObjectName(u"storageEmptyState"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    m_detail->setAlignment(Qt::AlignHCenter);
    m_detail->setWordWrap(true);
    // The detail sits in a widget with a layout of its own, so that the margins that centre it
    // leave the title and the button alone.
    auto *detail = new QWidget;
    auto *detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(m_detail);
    new CentringMargins(detail, detailLayout, detailWidth);
    column->addWidget(detail);

    m_action->setObjectName(u"emptyStateAction"_s);
    styleButton(m_action, ButtonStyle::prominent);
    // The same action runs whatever title setContent() gives the button, and it must not be empty,
    // as it is called unchecked.
    connect(m_action, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void StorageToolEmptyState::setContent(const QString &title, const QString &symbol,
                                       const QString &detail, const QString &actionTitle)
{
    m_symbol->setSymbol(symbol);
    m_title->setText(title);
    m_detail->setText(detail);
    m_action->setText(actionTitle);
}

QString StorageToolEmptyState::title() const { return m_title->text(); }

QString StorageToolEmptyState::symbol() const { return m_symbol->symbol(); }

QString StorageToolEmptyState::detail() const { return m_detail->text(); }
