/*
 * Lays out and paints the header of one category in the findings list. It is not a widget: paint()
 * draws with the caller's painter into the rectangle it is given, and keeps nothing between calls.
 * The places of the checkbox and the expand button come from functions that paint() uses too, so a
 * caller asking them for the same rectangle gets the spots that were drawn. The title and subtitle
 * share the width left between the tile on the left and the totals and chevron on the right.
 */
#include "ui/cleanup/FindingCategorySection.h"

#include "core/Formatting.h"
#include "ui/kit/PaintRecorder.h"
#include "ui/kit/KitCheckBox.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TintedFrame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 13;
constexpr int itemSpacing = 12;
constexpr int tileSize = 34;
constexpr int symbolSize = 16;
constexpr int expandButtonSize = 20;
constexpr int chevronSize = 12;

QFont titleFont() { return systemFont(15, QFont::DemiBold); }
QFont subtitleFont() { return systemFont(12.5); }
QFont totalsFont() { return monospacedFont(12.5, QFont::Medium); }

} // namespace

// The taller of the tile and the two text lines with their gap of 2, plus padding above and below.
// Texts of 36 give 26 + 36 = 62; texts of 34 or less give 60.
int FindingCategorySection::height()
{
    const int texts =
        QFontMetrics(titleFont()).height() + 2 + QFontMetrics(subtitleFont()).height();
    return 2 * padding + qMax(tileSize, texts);
}

// For an even height QRect::center() is the upper of the two middle rows, which the + 1 makes up
// for. In a header from 0 with height 60 it is 29, so a box 16 high starts at 22 and leaves 22
// below.
QRect FindingCategorySection::checkboxRect(const QRect &header)
{
    const QSize size = paintedCheckBoxSize();
    return {QPoint(header.left() + padding, header.center().y() - size.height() / 2 + 1), size};
}

// right() is the last column inside the rectangle, hence the + 1. In a header 400 wide from 0 the
// button starts at 399 - 13 - 20 + 1 = 367 and leaves 13 free.
QRect FindingCategorySection::expandButtonRect(const QRect &header)
{
    return {header.right() - padding - expandButtonSize + 1,
            header.center().y() - expandButtonSize / 2 + 1, expandButtonSize, expandButtonSize};
}

QString FindingCategorySection::totalsText() const
{
    return QString(QString::number(count) + u" \u2022 "_s + fileSize(total));
}

QString FindingCategorySection::expandSymbol() const
{
    return expanded ? u"chevron.up"_s : u"chevron.down"_s;
}

void FindingCategorySection::paint(QPainter &painter, const QRect &header, bool rowsBelow,
                                   const QWidget *widget) const
{
    const AppTheme theme = appTheme(widget);
    // Pixmaps are asked for at the device's pixel ratio, so the symbols stay sharp on high-density
    // screens.
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.save();

    const QRect box = checkboxRect(header);
    paintCheckBox(painter, box, allSelected, widget);

    const QRect tile(box.right() + 1 + itemSpacing, header.center().y() - tileSize / 2 + 1,
                     tileSize, tileSize);
    const QColor blue = kitColor(KitColor::blue, theme);
    paintTinted(painter, QRectF(tile), blue, 0.1, 9);
    painter.drawPixmap(tile.center() - QPoint(symbolSize / 2 - 1, symbolSize / 2 - 1),
                       symbolPixmap(symbol(category), symbolSize, blue, ratio));

    const QRect expand = expandButtonRect(header);
    const int chevronOffset = (expandButtonSize - chevronSize) / 2;
    painter.drawPixmap(
        expand.topLeft() + QPoint(chevronOffset, chevronOffset),
        symbolPixmap(expandSymbol(), chevronSize, kitColor(KitColor::secondaryText, theme), ratio));

    const QString totals = totalsText();
    const QFontMetrics totalsMetrics(totalsFont());
    const int totalsWidth = totalsMetrics.horizontalAdvance(totals);
    const int totalsLeft = expand.left() - itemSpacing - totalsWidth;
    const int textLeft = tile.right() + 1 + itemSpacing;
    // The subtitle always ends before the totals. In a very narrow header the difference turns
    // negative, and the lower bound makes it an empty width.
    const int besideTotals = qMax(0, totalsLeft - itemSpacing - textLeft);
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics subtitleMetrics(subtitleFont());
    const int textHeight = titleMetrics.height() + 2 + subtitleMetrics.height();
    const int textTop = header.top() + (header.height() - textHeight) / 2;
    const QRect subtitleLine(textLeft, textTop + titleMetrics.height() + 2, besideTotals, subtitleMetrics.height());
    // In a narrow list a long title takes its line up to the chevron and the
    // totals move down beside the subtitle, rather than the title being
    // shortened while the line has room.
    const bool titleFits = titleMetrics.horizontalAdvance(title(category)) <= besideTotals;
    const QRect totalsRect = titleFits
        ? QRect(totalsLeft, header.top(), totalsWidth, header.height())
        : QRect(totalsLeft, subtitleLine.top(), totalsWidth, subtitleLine.height());
    // With texts from 100, totals from 300 and the chevron's button from 392, the width beside the
    // totals is 188. A title of 220 does not fit there, so it gets 392 - 12 - 100 = 280.
    const int titleWidth = titleFits ? besideTotals : qMax(0, expand.left() - itemSpacing - textLeft);
    painter.setFont(totalsFont());
    painter.setPen(kitColor(KitColor::secondaryText, theme));
    paintrecord::drawText(painter, widget, totalsRect, Qt::AlignVCenter | Qt::AlignLeft, totals);

    painter.setFont(titleFont());
    painter.setPen(kitColor(KitColor::primaryText, theme));
    paintrecord::drawElidedText(painter, widget, QRect(textLeft, textTop, titleWidth, titleMetrics.height()),
                                Qt::AlignLeft | Qt::AlignVCenter, title(category));
    painter.setFont(subtitleFont());
    painter.setPen(kitColor(KitColor::secondaryText, theme));
    paintrecord::drawElidedText(painter, widget, subtitleLine, Qt::AlignLeft | Qt::AlignVCenter,
                                subtitle(category));

    if (rowsBelow) {
        // Drawn on the last pixel row inside the header, one pixel short at either side.
        painter.fillRect(QRect(header.left() + 1, header.bottom(), header.width() - 2, 1),
                         kitColor(KitColor::separator, theme));
    }
    painter.restore();
}
