#include "ui/performance/StartupItemRow.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TintedFrame.h"

#include <QPainter>

namespace {

constexpr int inset = 9;
constexpr int tileSize = 34;
constexpr int symbolSize = 15;
constexpr int spacing = 12;
constexpr int trailingWidth = 110;

QFont labelFont() { return systemFont(14, QFont::Medium); }
QFont detailFont() { return monospacedFont(11.5); }
QFont behaviorFont() { return systemFont(12.5, QFont::Medium); }
QFont scopeFont() { return systemFont(11.5); }


QRect contentOf(const QRect &row, bool last) { return row.adjusted(0, inset, 0, -inset - (last ? 0 : 1)); }

} // namespace

QString StartupItemRow::detailText(const StartupItem &item)
{
    return item.executable.value_or(item.configurationURL);
}

QRect StartupItemRow::revealButtonRect(const QRect &row, const QModelIndex &index) const
{
    const QRect content = contentOf(row, isLastRow(index));
    return QRect(content.right() + 1 - revealButtonSize, content.center().y() - revealButtonSize / 2 + 1,
                 revealButtonSize, revealButtonSize);
}

QSize StartupItemRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int stack = qMax(tileSize, lineHeight(labelFont()) + 3 + lineHeight(detailFont()));
    return {option.rect.width(), inset + stack + inset + (isLastRow(index) ? 0 : 1)};
}

void StartupItemRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const StartupItem *item = valueAt<StartupItem>(index);
    if (item == nullptr) {
        return;
    }
    const QWidget *widget = option.widget;
    const AppTheme theme = appTheme(widget);
    const bool last = isLastRow(index);
    const QRect content = contentOf(option.rect, last);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QColor purple = kitColor(KitColor::purple, theme);
    const QRect tile(content.left(), content.center().y() - tileSize / 2 + 1, tileSize, tileSize);
    paintTinted(*painter, QRectF(tile), purple, 0.1, 9);
    const qreal ratio = widget != nullptr ? widget->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QPointF(tile.x() + (tileSize - symbolSize) / 2.0, tile.y() + (tileSize - symbolSize) / 2.0),
                        symbolPixmap(symbol(item->scope), symbolSize, purple, ratio));

    const QRect reveal = revealButtonRect(option.rect, index);
    const int trailingRight = reveal.left() - spacing;
    const int textLeft = tile.right() + 1 + spacing;
    const int trailingLeft = trailingRight - trailingWidth;
    const int textWidth = qMax(0, trailingLeft - spacing - textLeft);

    const auto stacked = [&](int left, int width, const QString &top, const QFont &topFont, KitColor topColour,
                             const QString &bottom, const QFont &bottomFont, Qt::Alignment alignment,
                             Qt::TextElideMode bottomElide) {
        const int topHeight = lineHeight(topFont);
        const int bottomHeight = lineHeight(bottomFont);
        const int y = content.top() + (content.height() - topHeight - 3 - bottomHeight) / 2;
        paintLine(*painter, widget, QRect(left, y, width, topHeight), top, topFont, kitColor(topColour, theme), alignment);
        paintLine(*painter, widget, QRect(left, y + topHeight + 3, width, bottomHeight), bottom, bottomFont,
                  kitColor(KitColor::secondaryText, theme), alignment, bottomElide);
    };
    stacked(textLeft, textWidth, item->label, labelFont(), KitColor::primaryText, detailText(*item), detailFont(),
            Qt::AlignLeft, Qt::ElideMiddle);
    stacked(trailingLeft, trailingWidth, item->behavior(), behaviorFont(), KitColor::primaryText,
            rawValue(item->scope), scopeFont(), Qt::AlignRight, Qt::ElideRight);
    paintRevealButton(*painter, reveal, widget);

    if (!last) {
        painter->fillRect(QRect(option.rect.left() + dividerInset, option.rect.bottom(),
                                option.rect.width() - dividerInset, 1),
                          kitColor(KitColor::separator, theme));
    }
    painter->restore();
}
