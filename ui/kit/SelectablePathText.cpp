/*
 * Shows a path as read-only, wrapping text and, when a line limit is set, replaces its middle with
 * an ellipsis until it fits the width. The whole path stays in m_path while the editor's document
 * holds only what is shown, so each new fit starts from the full text. Setting the path, changing
 * the limit and resizing all fit the text again, and the size methods measure on copies of the
 * document.
 */
#include "ui/kit/SelectablePathText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

constexpr int narrowestWidth = 60;

// Keeps `kept` characters in all, the odd one at the front: "/home/docs" with 5 kept has a head of
// 3 and a tail of 2, "/ho…cs".
QString middleShortened(const QString &text, qsizetype kept)
{
    const qsizetype head = (kept + 1) / 2;
    return text.left(head) + QChar(0x2026) + text.right(kept - head);
}

} // namespace

SelectablePathText::SelectablePathText(const QString &path, QWidget *parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setPath(path);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SelectablePathText::setPath(const QString &path)
{
    m_path = path;
    setToolTip(path);
    // Shortened on screen, whole for a screen reader.
    setAccessibleName(path);
    // The width may still change when a layout places the widget; resizeEvent() then fits the text
    // again.
    setPlainText(m_maximumLines > 0 ? fittedText(width()) : path);
    updateGeometry();
}

void SelectablePathText::setMaximumLines(int lines)
{
    m_maximumLines = qMax(0, lines);
    setPath(m_path);
}

int SelectablePathText::lineCount(const QString &text, int width) const
{
    const std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setDefaultFont(font());
    measure->setPlainText(text);
    measure->setTextWidth(qMax(1, width));
    measure->size(); // lays every block out
    int lines = 0;
    for (QTextBlock block = measure->begin(); block.isValid(); block = block.next()) {
        // An empty block still takes up a line, so the count is at least one for each block.
        lines += block.layout() ? qMax(1, block.layout()->lineCount()) : 1;
    }
    return lines;
}

QString SelectablePathText::fittedText(int width) const
{
    // Without a limit the text is whatever was set, path or not.
    if (m_maximumLines == 0) {
        return toPlainText();
    }
    if (lineCount(m_path, width) <= m_maximumLines) {
        return m_path;
    }
    // The longest middle-shortened form that still fits.
    qsizetype fits = 0;
    // The full length was just found not to fit, so it is the upper bound. For 10 characters the
    // first try keeps 5, and if that fits the next keeps 7; the search ends when the bounds are
    // neighbours. If no try fits, 0 is left and the ellipsis stands alone.
    qsizetype tooLong = m_path.size();
    while (tooLong - fits > 1) {
        const qsizetype kept = (fits + tooLong) / 2;
        if (lineCount(middleShortened(m_path, kept), width) <= m_maximumLines) {
            fits = kept;
        } else {
            tooLong = kept;
        }
    }
    return middleShortened(m_path, fits);
}

void SelectablePathText::refit()
{
    const QString text = fittedText(width());
    // Setting the text drops the user's selection and asks for a new layout, so an unchanged
    // result is left alone.
    if (text != toPlainText()) {
        setPlainText(text);
        updateGeometry();
    }
}

void SelectablePathText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    if (m_maximumLines > 0) {
        refit();
    }
}

int SelectablePathText::heightForWidth(int width) const
{
    // A copy, so measuring never disturbs what is on screen.
    const std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setDefaultFont(font());
    measure->setPlainText(fittedText(width));
    measure->setTextWidth(qMax(1, width));
    return int(std::ceil(measure->size().height()));
}

QSize SelectablePathText::sizeHint() const
{
    const std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setDefaultFont(font());
    // Under a limit the full path is measured: the shortened text would hint its own narrow width,
    // and the widget would not ask for the room to show more.
    measure->setPlainText(m_maximumLines > 0 ? m_path : toPlainText());
    // Unwrapped: the width the whole path needs on one line.
    measure->setTextWidth(-1);
    const int width = int(std::ceil(measure->idealWidth())) + 1;
    return {width, heightForWidth(width)};
}

QSize SelectablePathText::minimumSizeHint() const
{
    return {narrowestWidth, heightForWidth(narrowestWidth)};
}
