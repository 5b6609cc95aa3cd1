/*
 * Draws one sidebar row at a time from what the model's roles return: the row's kind picks height
 * and drawing path, then text, font and symbol are fetched as needed. A destination row is built
 * up in layers, highlight first, then symbol, then title. Their colours depend on whether the row
 * is selected and whether the list has the focus.
 */
#include "ui/shell/SidebarDelegate.h"

#include "ui/kit/FocusRing.h"
#include "ui/kit/PaintRecorder.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/RowHighlight.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/shell/SidebarModel.h"

#include <QPainter>
#include <QWidget>

namespace {

// The title starts 18 + 9 = 27 after the content's left edge, however wide the symbol itself is
// drawn.
constexpr int symbolFrame = 18;
constexpr int symbolSize = 15;
constexpr int symbolSpacing = 9;

SidebarModel::RowKind rowKind(const QModelIndex &index)
{
    // A missing value converts to 0, which is the destination kind.
    return SidebarModel::RowKind(index.data(SidebarModel::KindRole).toInt());
}

} // namespace

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = option.rect.width();
    switch (rowKind(index)) {
    case SidebarModel::RowKind::destination:
        return {width, rowHeight};
    case SidebarModel::RowKind::header:
        return {width, headerHeight};
    case SidebarModel::RowKind::gap:
        break;
    }
    return {width, gapHeight};
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const AppTheme theme = appTheme(option.widget);
    const SidebarModel::RowKind kind = rowKind(index);
    if (kind == SidebarModel::RowKind::gap) {
        return;
    }
    // The painter is shared by all rows, so each path out from here on has to restore it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Insets of 10 + 8 = 18 on both sides: a row 236 wide leaves 200 for the content, and 173 of
    // that for the title.
    const QRect content = option.rect.adjusted(highlightInset + contentInset, 0,
                                               -(highlightInset + contentInset), 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFont font = index.data(Qt::FontRole).value<QFont>();

    if (kind == SidebarModel::RowKind::header) {
        painter->setFont(font);
        painter->setPen(kitColor(KitColor::secondaryText, theme));
        // Headings sit low in their row, close to the rows they name.
        paintrecord::drawText(*painter, option.widget, content.adjusted(0, 0, 0, -5), Qt::AlignLeft | Qt::AlignBottom, text);
        painter->restore();
        return;
    }

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The platform's sidebar highlight: the accent while the list has focus,
    // a neutral fill otherwise.
    const bool emphasized = selected && option.widget != nullptr && option.widget->hasFocus();
    // One unit off top and bottom keeps the highlights of neighbouring rows 2 apart.
    const QRectF highlight = QRectF(option.rect).adjusted(highlightInset, 1, -highlightInset, -1);
    if (!selected) {
        rowhighlight::recordUnselected(*painter, highlight.toRect(), option.widget);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(emphasized ? kitColor(KitColor::accentFill, theme)
                                     : kitColor(KitColor::quaternaryText, theme));
        painter->drawRoundedRect(highlight, 6, 6);
        if (!emphasized) {
            // The neutral fill alone hardly stands off the other rows: the
            // lists' accent bar marks the current page.
            rowhighlight::paintSelectionBar(*painter, highlight.toRect(), option.widget);
        } else {
            // The focus: the accent fill alone is under 3:1 on the dark sidebar.
            const qreal half = focusring::width / 2.0;
            // A stroke is centred on its path, so the path moves in by half the pen's width, and
            // its radius shrinks as much, to keep the outline inside the fill with matching
            // corners.
            painter->setPen(QPen(focusring::colour(theme), focusring::width));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(highlight.adjusted(half, half, -half, -half), 6 - half, 6 - half);
        }
    }
    // White replaces the accent and text colours only on the accent fill; on the neutral fill the
    // normal colours stay.
    const QColor symbolColour = emphasized ? QColor(Qt::white) : kitColor(KitColor::accent, theme);
    const QColor textColour = emphasized ? QColor(Qt::white) : kitColor(KitColor::primaryText, theme);

    // The pixmap is made for the device's pixel ratio, so that it stays sharp on scaled displays.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = symbolPixmap(index.data(SidebarModel::SymbolRole).toString(), symbolSize,
                                        symbolColour, ratio);
    // Centres the symbol in its frame: (18 - 15) / 2 = 1.5 across and, in a row 28 high, 6.5 down.
    const QPointF symbolOrigin(content.left() + (symbolFrame - symbolSize) / 2.0,
                               content.top() + (content.height() - symbolSize) / 2.0);
    painter->drawPixmap(symbolOrigin, pixmap);

    painter->setFont(font);
    painter->setPen(textColour);
    const QRect textRect = content.adjusted(symbolFrame + symbolSpacing, 0, 0, 0);
    // Measured with the painter's current font, so the font must be set first: the current row's
    // semibold title may need cutting sooner than a normal one.
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    paintrecord::drawText(*painter, option.widget, textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}
