/*
 * Works out where the parts of one list row go and paints them, with no widget behind the row. The
 * static geometry functions share the padding constants that paint() uses, so a hit test made
 * through lockRect() matches the pixels drawn. paint() lays down the highlight, then the icon,
 * then the lock where there is one, and gives the two lines of text the width left between them.
 */
#include "ui/uninstaller/ApplicationListRow.h"

#include "ui/uninstaller/ApplicationIconCache.h"
#include "ui/uninstaller/ApplicationListModel.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/RowHighlight.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintRecorder.h"
#include "ui/kit/SymbolIcon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int horizontalPadding = 9;
constexpr int verticalPadding = 7;
constexpr int itemSpacing = 10;
constexpr int lineSpacing = 3;
constexpr int lockSize = 10;
constexpr qreal cornerRadius = 10;
// A disabled plain button shows its label faded.
constexpr qreal disabledOpacity = 0.5;

QFont nameFont() { return systemFont(13.5, QFont::Medium); }
QFont detailFont() { return systemFont(11.5); }

int textHeight()
{
    return QFontMetrics(nameFont()).height() + lineSpacing + QFontMetrics(detailFont()).height();
}

} // namespace

int ApplicationListRow::height() { return 2 * verticalPadding + qMax(iconSize, textHeight()); }

QRect ApplicationListRow::iconRect(const QRect &row)
{
    // center() rounds down, hence the + 1: in a row 48 pixels high from y 0 the centre is 23, so
    // the icon takes 7 to 40 and leaves 7 pixels above and below.
    return {row.left() + horizontalPadding, row.center().y() - iconSize / 2 + 1, iconSize, iconSize};
}

QRect ApplicationListRow::lockRect(const QRect &row)
{
    return {row.right() - horizontalPadding - lockSize + 1, row.center().y() - lockSize / 2 + 1, lockSize,
            lockSize};
}

void ApplicationListRow::paint(QPainter &painter, const QRect &row, const QWidget *widget,
                               ApplicationIconCache &icons, bool enabled) const
{
    if (application == nullptr) {
        return;
    }
    const AppTheme theme = appTheme(widget);
    painter.save();
    if (selected) {
        rowhighlight::paintSelected(painter, row, cornerRadius, widget);
    } else {
        rowhighlight::recordUnselected(painter, row, widget);
    }
    // Set after the highlight, so only the icon, the lock and the texts fade; restore() ends it.
    if (!enabled) {
        painter.setOpacity(disabledOpacity);
    }
    const QRect icon = iconRect(row);
    icons.paint(painter, icon, application->url, theme);

    int right = row.right() - horizontalPadding;
    if (!application->parentWritable) {
        const QRect lock = lockRect(row);
        painter.drawPixmap(lock, symbolPixmap(u"lock.fill", lockSize, kitColor(KitColor::orange, theme),
                                              painter.device()->devicePixelRatioF()));
        right = lock.left() - itemSpacing;
    }
    const int left = icon.right() + 1 + itemSpacing;
    // Both edges are inclusive. In a row 300 pixels wide from x 0 the text starts at 53 and gets
    // 238 pixels without a lock, 219 with one. A row that is too narrow gets 0, not a negative
    // width.
    const int width = qMax(0, right - left + 1);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics detailMetrics(detailFont());
    const int top = row.center().y() - textHeight() / 2 + 1;

    painter.setFont(nameFont());
    painter.setPen(kitColor(KitColor::primaryText, theme));
    paintrecord::drawText(painter, widget, QRect(left, top, width, nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(application->displayName, Qt::ElideRight, width));
    painter.setFont(detailFont());
    painter.setPen(kitColor(KitColor::secondaryText, theme));
    paintrecord::drawText(painter, widget,
                          QRect(left, top + nameMetrics.height() + lineSpacing, width, detailMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          detailMetrics.elidedText(ApplicationListModel::secondLine(*application), Qt::ElideRight,
                                                   width));
    painter.restore();
}
