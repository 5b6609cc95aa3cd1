#include "ui/setup/ThemeSwatch.h"

#include "ui/kit/PaintRecorder.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"

#include <QFontMetrics>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 10;
constexpr int previewHeight = 52;
constexpr int spacing = 9;
constexpr qreal outerRadius = 12;
constexpr qreal previewRadius = 9;
constexpr qreal sidebarRadius = 5;
constexpr int sidebarWidth = 28;
constexpr int sidebarInset = 5;

QFont titleFont() { return systemFont(13.5, QFont::Medium); }

int titleRowHeight()
{
    return QFontMetrics(titleFont()).height();
}

} // namespace

ThemeSwatch::ThemeSwatch(AppTheme theme, QWidget *parent) : QAbstractButton(parent), m_theme(theme)
{
    setCheckable(true);
    // One choice of three: announced as a radio button, the arrow keys move
    // between the swatches of one parent.
    setAutoExclusive(true);
    setText(title(theme));
    setFont(titleFont());
    setAccessibleName(title(theme) + u" appearance"_s);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThemeSwatch::setSelected(bool selected)
{
    // An exclusive button refuses to be unticked, yet a stored value may
    // name no theme at all.
    if (!selected && isChecked()) {
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
    } else {
        setChecked(selected);
    }
    placeTabStop();
}

void ThemeSwatch::focusInEvent(QFocusEvent *event)
{
    // After the button's own, which takes every swatch out of the Tab
    // order while none is chosen.
    QAbstractButton::focusInEvent(event);
    placeTabStop();
}

void ThemeSwatch::placeTabStop()
{
    const QList<ThemeSwatch *> group =
        parentWidget() != nullptr ? parentWidget()->findChildren<ThemeSwatch *>(Qt::FindDirectChildrenOnly)
                                  : QList<ThemeSwatch *>{this};
    const auto chosen = std::find_if(group.cbegin(), group.cend(), [](const ThemeSwatch *swatch) {
        return swatch->isChecked();
    });
    const ThemeSwatch *stop = chosen != group.cend() ? *chosen : group.constFirst();
    for (ThemeSwatch *swatch : group) {
        swatch->setFocusPolicy(swatch == stop ? Qt::TabFocus : Qt::NoFocus);
    }
}

QSize ThemeSwatch::sizeHint() const
{
    return {140, padding + previewHeight + spacing + titleRowHeight() + padding};
}

QSize ThemeSwatch::minimumSizeHint() const
{
    return {padding * 2 + sidebarWidth + sidebarInset * 2, sizeHint().height()};
}

void ThemeSwatch::paintEvent(QPaintEvent *)
{
    const AppTheme inForce = appTheme(this);
    const bool selected = isSelected();
    const QColor blue = kitColor(KitColor::blue, inForce);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Half the stroke inside, so the outline is not clipped at the edges.
    const qreal stroke = selected ? 1.5 : 1.0;
    const QRectF outer = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? withOpacity(blue, 0.09) : card(inForce));
    painter.drawRoundedRect(outer, outerRadius, outerRadius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(selected ? withOpacity(blue, 0.65) : border(inForce), stroke));
    painter.drawRoundedRect(outer, outerRadius, outerRadius);

    // The preview shows the swatch's own theme whatever is in force.
    const QRectF preview(padding, padding, width() - 2 * padding, previewHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(canvas(m_theme));
    painter.drawRoundedRect(preview, previewRadius, previewRadius);
    const QRectF miniSidebar(preview.left() + sidebarInset, preview.top() + sidebarInset,
                             sidebarWidth, previewHeight - 2 * sidebarInset);
    painter.setBrush(sidebar(m_theme));
    painter.drawRoundedRect(miniSidebar, sidebarRadius, sidebarRadius);
    painter.setBrush(Qt::NoBrush);
    // In the colours in force: a white preview on a white card needs an
    // outline that shows.
    painter.setPen(QPen(kitColor(KitColor::controlEdge, inForce), 1));
    painter.drawRoundedRect(preview.adjusted(0.5, 0.5, -0.5, -0.5), previewRadius - 0.5,
                            previewRadius - 0.5);
    paintrecord::recordEdge(painter, this, preview.toRect());

    const int rowHeight = titleRowHeight();
    const QRectF row(padding, padding + previewHeight + spacing, width() - 2 * padding, rowHeight);
    int checkSize = 0;
    if (selected) {
        checkSize = qRound(rowHeight * 0.85);
        const QPixmap check = symbolPixmap(u"checkmark.circle.fill", checkSize, blue,
                                           devicePixelRatioF());
        painter.drawPixmap(QPointF(row.right() - checkSize, row.center().y() - checkSize / 2.0),
                           check);
    }
    painter.setFont(font());
    painter.setPen(kitColor(KitColor::primaryText, inForce));
    paintrecord::drawText(painter, this, row.adjusted(0, 0, -(checkSize + 4), 0).toRect(),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight,
                                              int(row.width()) - checkSize - 4));
}
