/*
 * Measures and paints a plain-text label through its own QTextLayout. heightForWidth() and
 * paintEvent() both take textMargins() off and go through layOut(), so the height reported for a
 * width matches the lines drawn at that width. Nothing is cached: each call lays out the current
 * text, font and alignment again.
 */
#include "ui/kit/WrappingLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace {

// The fewest characters a line is asked to hold.
constexpr int narrowestCharacters = 8;

} // namespace

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

QMargins WrappingLabel::textMargins() const
{
    const QMargins contents = contentsMargins();
    const int margin = this->margin();
    return contents + QMargins(margin, margin, margin, margin);
}

int WrappingLabel::layOut(QTextLayout &layout, int width) const
{
    QString text = this->text();
    // A QTextLayout holds one paragraph, in which a newline does not end a line but the line
    // separator does.
    text.replace(u'\n', QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const int lineHeight = fontMetrics().height();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1, since margins wider than the label would make the width negative.
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, height));
        height += qMax<qreal>(line.height(), lineHeight);
    }
    layout.endLayout();
    // Rounded up so that the last line keeps its full height: 40.2 gives 41.
    return int(std::ceil(height));
}

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = textMargins();
    QTextLayout layout;
    return layOut(layout, width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize WrappingLabel::minimumSizeHint() const
{
    // No wider than a few characters, whatever the longest word.
    const QMargins margins = textMargins();
    // With an average character of 7 and side margins of 2 each, this is 7 * 8 + 4 = 60.
    const int narrowest = fontMetrics().averageCharWidth() * narrowestCharacters + margins.left() + margins.right();
    const QSize own = QLabel::minimumSizeHint();
    return {qMin(own.width(), narrowest), own.height()};
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    const QRect area = rect().marginsRemoved(textMargins());
    QTextLayout layout;
    const int height = layOut(layout, area.width());
    // Placed in the label as QLabel places its text.
    int top = area.top();
    if (alignment() & Qt::AlignVCenter) {
        top += (area.height() - height) / 2;
    } else if (alignment() & Qt::AlignBottom) {
        top += area.height() - height;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}
