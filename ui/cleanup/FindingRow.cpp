/*
 * Measures and paints one finding inside a rectangle the caller gives. The fixed parts are placed
 * from both ends, the checkbox from the left, the chevron and then the size from the right, and
 * the name, badge and folder share what remains between them. height() adds up the same line
 * heights that paint() uses, so the two lines fit a row of that height. The row's fields must be
 * set before paint().
 */
#include "ui/cleanup/FindingRow.h"

#include "core/Formatting.h"
#include "ui/kit/KitCheckBox.h"
#include "ui/kit/ListCard.h"
#include "ui/kit/PaintRecorder.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/RowHighlight.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/cleanup/FindingCategorySection.h"
#include "ui/cleanup/RecommendationBadge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The vertical padding enters only height(); paint() centres the two lines in whatever height it
// gets.
constexpr int horizontalPadding = 13;
constexpr int verticalPadding = 10;
constexpr int itemSpacing = 12;
constexpr int nameSpacing = 7;
constexpr int lineSpacing = 3;
constexpr int chevronSize = 11;

QFont nameFont() { return systemFont(14, QFont::Medium); }
QFont pathFont() { return monospacedFont(11.5); }
QFont sizeFont() { return monospacedFont(13, QFont::Medium); }

// The name and its badge share a line, so the taller one decides. Any recommendation would do for
// measuring, as the badge's height depends on its font and padding, not on its title.
int nameLineHeight()
{
    return qMax(QFontMetrics(nameFont()).height(),
                RecommendationBadge::sizeFor(FindingRecommendation::recommended).height());
}

} // namespace

// With a name line of 20 and a path line of 14 pixels: 20 + 20 + 3 + 14 = 57.
int FindingRow::height()
{
    return 2 * verticalPadding + nameLineHeight() + lineSpacing + QFontMetrics(pathFont()).height();
}

// Used for painting and by the list for clicks, so the box reacts where it is drawn.
// QRect::center() rounds down for even heights, hence the added pixel: in a row 58 high from 0 the
// centre is 28, and a box of 16 starts at 21, with 21 pixels above and below.
QRect FindingRow::checkboxRect(const QRect &row)
{
    const QSize size = paintedCheckBoxSize();
    return {QPoint(row.left() + horizontalPadding, row.center().y() - size.height() / 2 + 1), size};
}

void FindingRow::paint(QPainter &painter, const QRect &row, const QWidget *widget) const
{
    if (finding == nullptr) {
        return;
    }
    const AppTheme theme = appTheme(widget);
    painter.save();

    if (inspected) {
        // Inside the card's border, and rounded with it in the last row.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inner = QRectF(row).adjusted(1, 0, -1, last ? -1 : 0);
        QPainterPath path;
        // One less than the card's radius, because the fill lies one pixel inside the border. The
        // path reaches two radii past the top, and past the bottom too unless the row is last, so
        // the unwanted round corners fall outside the row and the clip cuts them off.
        const qreal radius = listcard::cornerRadius - 1;
        path.addRoundedRect(inner.adjusted(0, -2 * radius, 0, last ? 0 : 2 * radius), radius,
                            radius);
        painter.setClipRect(row, Qt::IntersectClip);
        painter.fillPath(path, withOpacity(kitColor(KitColor::accent, theme), 0.09));
        painter.restore();
        rowhighlight::paintSelectionBar(painter, row.adjusted(1, 0, -1, 0), widget);
    } else {
        rowhighlight::recordUnselected(painter, row.adjusted(1, 0, -1, 0), widget);
    }

    const QRect box = checkboxRect(row);
    paintCheckBox(painter, box, selected, widget);

    const qreal ratio = painter.device()->devicePixelRatioF();
    // QRect::right() is the last pixel inside, hence the added one. In a row 400 wide from 0 the
    // chevron covers 376 to 386 and leaves 13 pixels.
    const QRect chevron(row.right() - horizontalPadding - chevronSize + 1,
                        row.center().y() - chevronSize / 2 + 1, chevronSize, chevronSize);
    painter.drawPixmap(chevron.topLeft(),
                       symbolPixmap(u"chevron.right", chevronSize,
                                    kitColor(KitColor::tertiaryText, theme), ratio));

    const QString size = fileSize(finding->size);
    const QFontMetrics sizeMetrics(sizeFont());
    // The rectangle is exactly as wide as the text, so sizes of any length end at the same
    // distance from the chevron.
    const int sizeWidth = sizeMetrics.horizontalAdvance(size);
    const QRect sizeRect(chevron.left() - itemSpacing - sizeWidth, row.top(), sizeWidth,
                         row.height());
    painter.setFont(sizeFont());
    painter.setPen(kitColor(KitColor::primaryText, theme));
    paintrecord::drawText(painter, widget, sizeRect, Qt::AlignLeft | Qt::AlignVCenter, size);

    const int textLeft = box.right() + 1 + itemSpacing;
    // Zero in a row too narrow for text, so that no negative width reaches the eliding or the
    // rectangles.
    const int textWidth = qMax(0, sizeRect.left() - itemSpacing - textLeft);
    const int lineHeight = nameLineHeight();
    const QFontMetrics pathMetrics(pathFont());
    const int top =
        row.top() + (row.height() - lineHeight - lineSpacing - pathMetrics.height()) / 2;

    const QSize badge = RecommendationBadge::sizeFor(finding->recommendation);
    const QFontMetrics nameMetrics(nameFont());
    // The badge's room is set aside first, so a long name is shortened rather than the badge. With
    // 200 pixels and a badge of 80 the name gets 113; a name only 60 wide puts the badge 67 pixels
    // from the text's left edge.
    const int nameRoom = qMax(0, textWidth - nameSpacing - badge.width());
    const QString name = nameMetrics.elidedText(finding->displayName, Qt::ElideRight, nameRoom);
    const int nameWidth = qMin(nameRoom, nameMetrics.horizontalAdvance(name));
    painter.setFont(nameFont());
    painter.setPen(kitColor(KitColor::primaryText, theme));
    paintrecord::drawText(painter, widget, QRect(textLeft, top, nameWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     name);
    if (textWidth >= badge.width()) {
        const QRect badgeRect(
            QPoint(textLeft + nameWidth + nameSpacing, top + (lineHeight - badge.height()) / 2),
            badge);
        RecommendationBadge::paint(painter, badgeRect, finding->recommendation, theme, widget);
    }

    painter.setFont(pathFont());
    painter.setPen(kitColor(KitColor::secondaryText, theme));
    // Elided in the middle, so both the start of the path and its innermost folder stay readable
    // where possible.
    paintrecord::drawText(
        painter, widget, QRect(textLeft, top + lineHeight + lineSpacing, textWidth, pathMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        pathMetrics.elidedText(containingFolder(finding->url), Qt::ElideMiddle, textWidth));

    if (!last) {
        // The line takes the row's own last pixel row and stops one pixel short of the right edge,
        // where the card's border runs.
        painter.fillRect(
            QRect(row.left() + dividerInset, row.bottom(), row.width() - dividerInset - 1, 1),
            kitColor(KitColor::separator, theme));
    }
    painter.restore();
}
