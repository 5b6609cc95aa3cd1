/*
 * Paints one symbol centred in a fixed-size widget, over a rounded tile when the tile's opacity is
 * above zero. The tint is kept as a function of the theme and called at each paint, so no colour
 * is stored that could go stale. The setters change the stored figures and ask for a repaint, and
 * symbolLabel() puts such a widget next to a text.
 */
#include "ui/kit/SymbolView.h"

#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TintedFrame.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

SymbolView::SymbolView(const QString &symbol, int symbolSize, Tint tint, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_symbolSize(symbolSize), m_tint(std::move(tint)),
      m_frame(symbolSize, symbolSize)
{
    setFixedSize(m_frame);
}

SymbolView::SymbolView(const QString &symbol, int symbolSize, KitColor tint, QWidget *parent)
    : SymbolView(symbol, symbolSize, [tint](AppTheme theme) { return kitColor(tint, theme); },
                 parent)
{
}

void SymbolView::setTile(int frame, qreal radius, qreal opacity)
{
    // The tile's figures are stored first, because setFrame() then asks for the repaint that shows
    // them.
    m_tileRadius = radius;
    m_tileOpacity = opacity;
    setFrame(QSize(frame, frame));
}

void SymbolView::setFrame(QSize frame)
{
    m_frame = frame;
    setFixedSize(frame);
    // Needed even at an unchanged size, where no resize would cause a repaint: setTile() may have
    // changed just the radius or opacity.
    update();
}

void SymbolView::setSymbol(const QString &symbol)
{
    if (symbol != m_symbol) {
        m_symbol = symbol;
        update();
    }
}

QColor SymbolView::tint() const { return m_tint(appTheme(this)); }

QSize SymbolView::sizeHint() const { return m_frame; }

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = tint();
    if (m_tileOpacity > 0) {
        paintTinted(painter, QRectF(rect()), colour, m_tileOpacity, m_tileRadius);
    }
    QColor drawn = colour;
    // Only the symbol fades when the widget is disabled; the tile above is already painted in the
    // full tint.
    if (!isEnabled()) {
        drawn = withOpacity(drawn, 0.4);
    }
    const QPixmap pixmap = symbolPixmap(m_symbol, m_symbolSize, drawn, devicePixelRatioF());
    // Halves are kept, so a symbol of 21 in a frame of 40 starts at 9.5.
    painter.drawPixmap(QPointF((width() - m_symbolSize) / 2.0, (height() - m_symbolSize) / 2.0),
                       pixmap);
}

QWidget *symbolLabel(const QString &symbol, const QString &text, const QFont &font, KitColor tint,
                     QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The icon is drawn a little larger than the cap height, as the platform does.
    const int iconSize = qRound(QFontMetrics(font).height() * 0.9);
    // The gap is half the icon but at least 4: a font height of 20 gives an icon of 18 and a gap
    // of 9.
    row->setSpacing(qMax(4, iconSize / 2));
    row->addWidget(new SymbolView(symbol, iconSize, tint, box), 0, Qt::AlignVCenter);
    row->addWidget(makeLabel(text, font, tint, box), 0, Qt::AlignVCenter);
    // Takes up the spare width, so icon and text stay together at the leading edge.
    row->addStretch(1);
    return box;
}
