/*
 * Keeps the whole text in m_fullText and gives QLabel only the shortened form. That form is made
 * again when the text, the width or the font changes.
 */
#include "ui/kit/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    // Layouts disregard the hinted width, so a long text cannot force a row wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    // An unchanged text is skipped, unless the label shows nothing and has to be filled.
    if (text == m_fullText && !QLabel::text().isEmpty()) {
        return;
    }
    m_fullText = text;
    setToolTip(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 3, fontMetrics().height()};
}

QSize ElidedLabel::sizeHint() const
{
    // Measured from the whole text, so shortening it does not shrink the hint in turn.
    return {fontMetrics().horizontalAdvance(m_fullText), fontMetrics().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        elide();
    }
}

void ElidedLabel::elide()
{
    setText(fontMetrics().elidedText(m_fullText, m_mode, qMax(0, width())));
}
