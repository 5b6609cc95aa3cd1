/*
 * Stacks a symbol, a title and a description in one column and centres them both ways. Equal
 * stretches above and below centre the column vertically, while CentringMargins limits its width.
 * The text is stored in the child widgets alone: the getters read it from them and setContent()
 * replaces it there.
 */
#include "ui/kit/ContentUnavailableView.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/CentringMargins.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

constexpr int symbolSize = 40;
// The widest the column gets; longer text wraps.
constexpr int textWidth = 420;

} // namespace

ContentUnavailableView::ContentUnavailableView(const QString &title, const QString &symbol,
                                               const QString &description, QWidget *parent)
    : QWidget(parent), m_symbol(new SymbolView(symbol, symbolSize, KitColor::secondaryText)),
      m_title(makeLabel(title, systemFont(17, QFont::DemiBold))),
      m_description(makeLabel(description, systemFont(13), KitColor::secondaryText))
{
    for (QLabel *label : {m_title, m_description}) {
        // Centres the lines inside the label, which itself spans the whole column.
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
    }
    setContent(title, symbol, description);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(0);
    stack->addStretch(1);
    stack->addWidget(m_symbol, 0, Qt::AlignHCenter);
    stack->addSpacing(14);
    // Added without an alignment, unlike the symbol: the label takes the column's full width, and
    // its wrapped height is computed for that width.
    stack->addWidget(m_title);
    stack->addSpacing(6);
    stack->addWidget(m_description);
    stack->addStretch(1);
    // Takes over the left and right margins set above, with 12 as their minimum: a view 1000 wide
    // gets 290 a side. The view owns it as its child.
    new CentringMargins(this, stack, textWidth, 12);
}

QString ContentUnavailableView::title() const { return m_title->text(); }

QString ContentUnavailableView::symbol() const { return m_symbol->symbol(); }

QString ContentUnavailableView::description() const { return m_description->text(); }

void ContentUnavailableView::setContent(const QString &title, const QString &symbol,
                                        const QString &description)
{
    m_title->setText(title);
    m_symbol->setSymbol(symbol);
    m_description->setText(description);
}
