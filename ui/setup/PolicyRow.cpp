/*
 * Lays out a symbol beside a title and a wrapping text, all built once in the constructor; the
 * strings are kept as well, so the getters can return them.
 */
#include "ui/setup/PolicyRow.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>

PolicyRow::PolicyRow(const QString &symbol, const QString &title, const QString &text,
                     QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_title(title), m_text(text)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    const QFont titleFont = systemFont(13.5, QFont::Medium);
    // The symbol sits on the title's first line, as tall as its capitals
    // and descenders allow.
    const int lineHeight = QFontMetrics(titleFont).height();
    auto *icon = new SymbolView(symbol, qRound(lineHeight * 0.85), KitColor::blue, this);
    // The fixed width of 20 starts the titles of stacked rows at the same x, however wide each
    // symbol is.
    icon->setFrame(QSize(20, lineHeight));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(makeLabel(title, titleFont, KitColor::primaryText, this));
    auto *detail = makeLabel(text, systemFont(12.5), KitColor::secondaryText, this);
    // Lets a long text grow downwards instead of widening the card.
    detail->setWordWrap(true);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
}
