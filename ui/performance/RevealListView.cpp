#include "ui/performance/RevealListView.h"

#include "ui/kit/EnclosingScroll.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/PaintRecorder.h"
#include "ui/kit/SymbolIcon.h"

#include <QHelpEvent>
#include <QPainter>
#include <QMouseEvent>
#include <QToolTip>

namespace {

constexpr int revealSymbolSize = 14;

} // namespace

void RevealRowDelegate::paintRevealButton(QPainter &painter, const QRect &rect, const QWidget *widget)
{
    const QColor colour = kitColor(KitColor::accent, appTheme(widget));
    const qreal ratio = widget != nullptr ? widget->devicePixelRatioF() : 1.0;
    const QPixmap symbol = symbolPixmap(u"magnifyingglass", revealSymbolSize, colour, ratio);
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
    const QString shown = QFontMetrics(font).elidedText(text, elide, rect.width());
    paintrecord::drawText(painter, widget, rect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

RevealListView::RevealListView(RevealRowDelegate *delegate, QString revealHelp, QWidget *parent)
    : QListView(parent), m_delegate(delegate), m_revealHelp(std::move(revealHelp))
{
    m_delegate->setParent(this);
    setItemDelegate(m_delegate);
    // The rows lie on the card beneath.
    setUpEmbeddedList(*this);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setFixedHeight(0);
}

QRect RevealListView::revealButtonRect(int row) const
{
    if (model() == nullptr || row < 0 || row >= model()->rowCount()) {
        return {};
    }
    const QModelIndex index = model()->index(row, 0);
    return m_delegate->revealButtonRect(visualRect(index), index);
}

void RevealListView::fitToRows()
{
    qint64 total = 0;
    if (model() != nullptr) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        for (int row = 0, count = model()->rowCount(); row < count; ++row) {
            total += m_delegate->sizeHint(option, model()->index(row, 0)).height();
        }
    }
    setFixedHeight(int(qMin<qint64>(total, QWIDGETSIZE_MAX)));
}

int RevealListView::buttonRowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !revealButtonRect(index.row()).contains(position)) {
        return -1;
    }
    return index.row();
}

bool RevealListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (buttonRowAt(help->pos()) >= 0) {
            QToolTip::showText(help->globalPos(), m_revealHelp, viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

void RevealListView::mousePressEvent(QMouseEvent *event)
{
    // No current item and no selection: only the buttons act.
    m_pressedRow = event->button() == Qt::LeftButton ? buttonRowAt(event->position().toPoint()) : -1;
    event->accept();
}

void RevealListView::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = event->button() == Qt::LeftButton ? buttonRowAt(event->position().toPoint()) : -1;
    const bool clicked = row >= 0 && row == m_pressedRow;
    m_pressedRow = -1;
    event->accept();
    if (clicked && m_onReveal) {
        m_onReveal(row);
    }
}

void RevealListView::mouseMoveEvent(QMouseEvent *event)
{
    const bool overButton = buttonRowAt(event->position().toPoint()) >= 0;
    viewport()->setCursor(overButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->accept();
}

void RevealListView::wheelEvent(QWheelEvent *event)
{
    // The page scrolls, not the list.
    event->ignore();
}
