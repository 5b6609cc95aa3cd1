/*
 * Builds the whole card once in the constructor, as nested layouts inside an AppCardStyle. The
 * three labels are the only state: the getters read their text back and the setters write to it,
 * while title, symbol and colour stay as constructed.
 */
#include "ui/kit/MetricCard.h"

#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>

MetricCard::MetricCard(const QString &title, const QString &value, const QString &detail,
                       const QString &symbol, KitColor color, QWidget *parent)
    : QWidget(parent), m_title(makeLabel(title, systemFont(13, QFont::Medium), KitColor::secondaryText)),
      m_value(makeLabel(value, systemFont(22, QFont::DemiBold))),
      m_detail(makeLabel(detail, systemFont(12.5), KitColor::secondaryText))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new AppCardStyle(this);
    outer->addWidget(card);

    auto *content = new QWidget(card);
    content->setMinimumHeight(108);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The content is centred vertically when the minimum height leaves room.
    column->addStretch(1);

    auto *heading = new QHBoxLayout;
    auto *icon = new SymbolView(symbol, 16, color, content);
    icon->setTile(34, 9, 0.12);
    heading->addWidget(icon);
    // The stretch takes the spare width, which keeps the icon at one end and the title at the
    // other.
    heading->addStretch(1);
    heading->addWidget(m_title);
    // The title label was made without a parent; it gets one here, when the heading joins a layout
    // that already belongs to a widget.
    column->addLayout(heading);

    column->addWidget(m_value);
    // At most two lines of detail.
    m_detail->setWordWrap(true);
    // Worked out once from the font the label has now: a line spacing of 17 gives a limit of 34
    // pixels. Longer text is cut off there instead of making the card taller.
    m_detail->setMaximumHeight(QFontMetrics(m_detail->font()).lineSpacing() * 2);
    column->addWidget(m_detail);
    column->addStretch(1);
    card->contentLayout()->addWidget(content);
}

QString MetricCard::title() const { return m_title->text(); }
QString MetricCard::value() const { return m_value->text(); }
QString MetricCard::detail() const { return m_detail->text(); }
void MetricCard::setValue(const QString &value) { m_value->setText(value); }
void MetricCard::setDetail(const QString &detail) { m_detail->setText(detail); }
