/*
 * Ties a painted list to the one reveal button a row may carry. The delegate decides where the
 * button lies, and the view derives click action, hover help and cursor from that same rectangle,
 * so what reacts to the pointer matches what is painted. The handler, path and identity callbacks
 * are optional; without one, the matching method does nothing or returns an empty value.
 */
#include "ui/performance/RevealListView.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintRecorder.h"
#include "ui/kit/SymbolIcon.h"

#include <QPainter>

namespace {

constexpr int revealSymbolSize = 14;

} // namespace

void RevealRowDelegate::paintRevealButton(QPainter &painter, const QRect &rect, const QWidget *widget)
{
    if (!PaintedListView::showsReveal(widget)) {
        return;
    }
    const QColor colour = kitColor(KitColor::accent, appTheme(widget));
    const qreal ratio = widget != nullptr ? widget->devicePixelRatioF() : 1.0;
    const QPixmap symbol = symbolPixmap(u"magnifyingglass", revealSymbolSize, colour, ratio);
    // Half the leftover space goes on each side: in a 24 pixel button the 14 pixel symbol starts 5
    // pixels in.
    painter.drawPixmap(QPointF(rect.x() + (rect.width() - revealSymbolSize) / 2.0,
                               rect.y() + (rect.height() - revealSymbolSize) / 2.0),
                       symbol);
}

void RevealRowDelegate::paintLine(QPainter &painter, const QWidget *widget, const QRect &rect,
                                  const QString &text, const QFont &font, const QColor &colour,
                                  Qt::Alignment alignment, Qt::TextElideMode elide)
{
    painter.setFont(font);
    painter.setPen(colour);
    // Eliding comes first, so that drawText() receives the text as the reader sees it, dots
    // included.
    const QString shown = QFontMetrics(font).elidedText(text, elide, rect.width());
    paintrecord::drawText(painter, widget, rect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

QRect RevealRowDelegate::focusRect(const QRect &row, const QModelIndex &index) const
{
    return isLastRow(index) ? row : row.adjusted(0, 0, 0, -1);
}

RevealListView::RevealListView(RevealRowDelegate *delegate, QString revealHelp, QWidget *parent)
    : PaintedListView(parent), m_delegate(delegate), m_revealHelp(std::move(revealHelp))
{
    // setItemDelegate() takes no ownership, so the parent is what deletes the delegate with this
    // view. It must be non-null and belong to no other view.
    m_delegate->setParent(this);
    setItemDelegate(m_delegate);
    // For the pointing hand over the buttons.
    setMouseTracking(true);
}

QRect RevealListView::revealButtonRect(int row) const
{
    // An invalid index arrives here as row -1. The empty rectangle returned then contains no
    // point, so actionAt() and helpAt() report nothing.
    if (!revealShown() || model() == nullptr || row < 0 || row >= model()->rowCount()) {
        return {};
    }
    const QModelIndex index = model()->index(row, 0);
    return m_delegate->revealButtonRect(visualRect(index), index);
}

RowAction RevealListView::actionAt(const QModelIndex &index, const QPoint &position) const
{
    return revealButtonRect(index.row()).contains(position) ? RowAction::reveal : RowAction::none;
}

void RevealListView::revealRow(const QModelIndex &index)
{
    if (m_onReveal) {
        m_onReveal(index.row());
    }
}

PaintedListView::RowHelp RevealListView::helpAt(const QModelIndex &index, const QPoint &position) const
{
    const QRect button = revealButtonRect(index.row());
    return button.contains(position) ? RowHelp{m_revealHelp, button} : RowHelp{};
}

Qt::CursorShape RevealListView::cursorFor(RowAction action) const
{
    return action == RowAction::reveal ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

// Only whether the delegate's answer is empty matters, so a made-up row of 800 by 200 takes the
// place of the real one.
bool RevealListView::hasReveal(const QModelIndex &index) const
{
    // Whether the row has a button at all, wherever the row lies now.
    return revealShown() && index.isValid()
        && !m_delegate->revealButtonRect(QRect(0, 0, 800, 200), index).isEmpty();
}

QList<RowAction> RevealListView::rowActions(const QModelIndex &index) const
{
    return hasReveal(index) ? QList<RowAction>{RowAction::reveal} : QList<RowAction>{};
}

QString RevealListView::revealPath(const QModelIndex &index) const
{
    return m_revealPaths && hasReveal(index) ? m_revealPaths(index) : QString();
}

QVariant RevealListView::rowIdentity(const QModelIndex &index) const
{
    return m_identities ? m_identities(index) : QVariant();
}

QRect RevealListView::focusRect(const QModelIndex &index) const
{
    return m_delegate->focusRect(visualRect(index), index);
}
