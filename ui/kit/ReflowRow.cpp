/*
 * Lays out two child layouts side by side or stacked, depending on the width it is given.
 * Measuring and placing share one routine, arrange(), so that heightForWidth() and setGeometry()
 * follow the same arithmetic, and besideAt() chooses the form for it from the width alone. Either
 * part may be missing; the other then takes the whole row.
 */
#include "ui/kit/ReflowRow.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

ReflowRow::ReflowRow(int minimumTextWidth, Qt::Alignment stackedAlignment, QWidget *parent)
    : QLayout(parent), m_minimumTextWidth(minimumTextWidth), m_stackedAlignment(stackedAlignment)
{
    setContentsMargins(0, 0, 0, 0);
}

ReflowRow::~ReflowRow()
{
    delete m_texts;
    delete m_controls;
}

void ReflowRow::setTexts(QLayout *texts)
{
    addChildLayout(texts);
    delete m_texts;
    m_texts = texts;
    invalidate();
}

void ReflowRow::setControls(QLayout *controls, Qt::Alignment besideAlignment)
{
    addChildLayout(controls);
    delete m_controls;
    m_controls = controls;
    m_besideAlignment = besideAlignment;
    invalidate();
}

// Parts come only through setTexts and setControls.
void ReflowRow::addItem(QLayoutItem *item) { delete item; }

int ReflowRow::count() const { return (m_texts != nullptr ? 1 : 0) + (m_controls != nullptr ? 1 : 0); }

QLayoutItem *ReflowRow::itemAt(int index) const
{
    const QLayoutItem *items[] = {m_texts, m_controls};
    int seen = 0;
    for (const QLayoutItem *item : items) {
        // Counts only parts that exist, so controls without texts have index 0, in step with
        // count().
        if (item != nullptr && seen++ == index) {
            return const_cast<QLayoutItem *>(item);
        }
    }
    return nullptr;
}

// Forgets the part without deleting it, so the caller owns it from then on. An index out of range
// returns null and leaves both parts in place.
QLayoutItem *ReflowRow::takeAt(int index)
{
    QLayoutItem *item = itemAt(index);
    if (item == m_texts) {
        m_texts = nullptr;
    } else if (item == m_controls) {
        m_controls = nullptr;
    }
    return item;
}

bool ReflowRow::besideAt(int width) const
{
    if (m_controls == nullptr || m_texts == nullptr) {
        return true;
    }
    // With a minimum text width of 200, controls 80 wide and a gap of 10, the parts stand side by
    // side from a width of 290.
    return width - m_controls->sizeHint().width() - gap() >= m_minimumTextWidth;
}

int ReflowRow::heightAt(QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

QSize ReflowRow::sizeHint() const
{
    const QSize texts = m_texts != nullptr ? m_texts->sizeHint() : QSize();
    const QSize controls = m_controls != nullptr ? m_controls->sizeHint() : QSize();
    // Taking at least the minimum text width here makes besideAt() hold when both parts exist, so
    // the height below is that of the one-line form.
    const int width = std::max(texts.width(), m_minimumTextWidth) + gap() + controls.width();
    return {width, heightForWidth(width)};
}

QSize ReflowRow::minimumSize() const
{
    const int texts = m_texts != nullptr ? m_texts->minimumSize().width() : 0;
    const int controls = m_controls != nullptr ? m_controls->minimumSize().width() : 0;
    // Stacked parts share the width, so the wider one decides instead of their sum.
    const int width = std::max(texts, controls);
    return {width, heightForWidth(width)};
}

// The rectangle's height can be 0 because the height arrange() returns depends only on the width.
int ReflowRow::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void ReflowRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ReflowRow::arrange(const QRect &rect, bool apply) const
{
    const int gap = this->gap();
    if (m_texts == nullptr || m_controls == nullptr) {
        QLayoutItem *only = m_texts != nullptr ? m_texts : m_controls;
        if (only == nullptr) {
            return 0;
        }
        if (apply) {
            only->setGeometry(rect);
        }
        return heightAt(only, rect.width());
    }
    const QSize controls = m_controls->sizeHint();
    if (besideAt(rect.width())) {
        const int textWidth = rect.width() - controls.width() - gap;
        const int textHeight = heightAt(m_texts, textWidth);
        const int height = std::max(textHeight, controls.height());
        if (apply) {
            // Spare height goes to the texts' rectangle as well as to the controls' band.
            m_texts->setGeometry(QRect(rect.left(), rect.top(), textWidth, std::max(textHeight, rect.height())));
            const QRect band(rect.left() + textWidth + gap, rect.top(), controls.width(),
                             std::max(height, rect.height()));
            // The band is exactly as wide as the controls, so only the vertical alignment moves
            // them: centred, controls 30 high in a row of 60 start 15 below its top.
            m_controls->setGeometry(QStyle::alignedRect(Qt::LeftToRight, m_besideAlignment | Qt::AlignRight,
                                                        controls, band));
        }
        return height;
    }
    const int textHeight = heightAt(m_texts, rect.width());
    if (apply) {
        m_texts->setGeometry(QRect(rect.left(), rect.top(), rect.width(), textHeight));
        // Controls wider than the row are cut to its width rather than reaching past its edge.
        const QSize shown(std::min(controls.width(), rect.width()), controls.height());
        const QRect band(rect.left(), rect.top() + textHeight + gap, rect.width(), controls.height());
        m_controls->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, m_stackedAlignment | Qt::AlignVCenter, shown, band));
    }
    return textHeight + gap + controls.height();
}
