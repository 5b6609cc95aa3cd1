/*
 * Shows a path as borderless read-only text that wraps instead of scrolling and tells the layout
 * how tall it has to be. The size methods measure clones of the document, laid out either at a
 * given width or on one line.
 */
#include "ui/setup/SelectablePathText.h"

#include <QTextDocument>

#include <cmath>
#include <memory>

namespace {

constexpr int narrowestWidth = 60;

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
    setPlainText(path);
    setToolTip(path);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int SelectablePathText::heightForWidth(int width) const
{
    // A copy, so measuring never disturbs what is on screen.
    const std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setDefaultFont(font());
    // A text width of -1 means no wrapping to the document and would give the height of a single
    // line, so anything below 1 is raised to 1.
    measure->setTextWidth(qMax(1, width));
    return int(std::ceil(measure->size().height()));
}

QSize SelectablePathText::sizeHint() const
{
    const std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setDefaultFont(font());
    // Unwrapped: the width the whole path needs on one line.
    measure->setTextWidth(-1);
    // Rounded up with a pixel to spare, so the last character does not wrap: an ideal width of
    // 199.3 gives 201.
    const int width = int(std::ceil(measure->idealWidth())) + 1;
    return {width, heightForWidth(width)};
}

QSize SelectablePathText::minimumSizeHint() const
{
    return {narrowestWidth, heightForWidth(narrowestWidth)};
}
