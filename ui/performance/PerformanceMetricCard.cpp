/*
 * Shows one reading whose text adapts to the width of the card. setValue() keeps the full text in
 * m_value, and fitValue() derives the label's font and text from it, again after each resize of
 * the label. The label may therefore hold a shortened form, so it is never read back as the value.
 */
#include "ui/performance/PerformanceMetricCard.h"

#include "ui/kit/AppCardStyle.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

namespace {

constexpr qreal valueSize = 22;
constexpr qreal smallestValueScale = 0.85;

} // namespace

KitColor memoryColor(std::optional<int> availablePercent)
{
    // A reading of 0 is still a reading and goes on to red.
    if (!availablePercent) {
        return KitColor::secondaryText;
    }
    if (*availablePercent <= 9) {
        return KitColor::red;
    }
    return *availablePercent <= 24 ? KitColor::orange : KitColor::green;
}

// The icon gets a callback instead of a colour, so it can follow both the theme and m_color.
// m_color is declared before m_symbol and is thus set before the callback can run.
PerformanceMetricCard::PerformanceMetricCard(const QString &title, const QString &detail,
                                             const QString &symbol, KitColor color, QWidget *parent)
    : QWidget(parent), m_color(color),
      m_title(makeLabel(title, systemFont(13, QFont::Medium), KitColor::secondaryText)),
      m_valueLabel(makeLabel(QString(), systemFont(valueSize, QFont::DemiBold))),
      m_detail(makeLabel(detail, systemFont(12.5), KitColor::secondaryText)),
      m_symbol(new SymbolView(symbol, 16, [this](AppTheme theme) { return kitColor(m_color, theme); }))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    content->setMinimumHeight(108);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);

    auto *top = new QHBoxLayout;
    m_symbol->setTile(34, 9, 0.11);
    top->addWidget(m_symbol);
    top->addStretch(1);
    top->addWidget(m_title);
    column->addLayout(top);
    column->addWidget(m_valueLabel);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    column->addStretch(1);
    outer->addWidget(performanceCard(content, this));
    // The card's width decides how the value fits, never the other way round.
    m_valueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Taken from the full-size font, so the line keeps its height when the value shrinks.
    m_valueLabel->setMinimumHeight(QFontMetrics(m_valueLabel->font()).height());
    m_valueLabel->installEventFilter(this);
}

QString PerformanceMetricCard::title() const { return m_title->text(); }

QString PerformanceMetricCard::detail() const { return m_detail->text(); }

QString PerformanceMetricCard::shownValue() const { return m_valueLabel->text(); }

void PerformanceMetricCard::setValue(const QString &value)
{
    if (value != m_value) {
        m_value = value;
        fitValue();
    }
}

void PerformanceMetricCard::setColor(KitColor color)
{
    if (color != m_color) {
        m_color = color;
        m_symbol->update();
    }
}

bool PerformanceMetricCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_valueLabel && event->type() == QEvent::Resize) {
        fitValue();
    }
    // The base class does not consume the event, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void PerformanceMetricCard::fitValue()
{
    // One line: full size when it fits, else down to 85 %, then cut.
    const int width = m_valueLabel->width();
    QFont font = systemFont(valueSize, QFont::DemiBold);
    const int full = QFontMetrics(font).horizontalAdvance(m_value);
    if (full > width && width > 0) {
        // A text 200 wide in a label of 180 gets scale 0.9 and size 19.8. In a label of 150 the
        // ratio 0.75 is raised to 0.85, and the text, still about 170 wide, is cut below.
        const qreal scale = qMax(smallestValueScale, qreal(width) / full);
        font = systemFont(valueSize * scale, QFont::DemiBold);
    }
    m_valueLabel->setFont(font);
    // Text that fits comes back unchanged. Eliding even after scaling catches a font that turns
    // out slightly wider than the ratio promised.
    m_valueLabel->setText(QFontMetrics(font).elidedText(m_value, Qt::ElideRight, qMax(width, 1)));
}
