/*
 * Draws text and, while a recorder is installed, tells it what was painted and where; edges and
 * rows are only reported, not drawn. Each record names the surface painted on and a rectangle in
 * that surface's coordinates. Without a recorder the drawing is the same and nothing is reported.
 */
#include "ui/kit/PaintRecorder.h"

#include <QAbstractScrollArea>
#include <QPainter>

namespace {

// Shared by all painting code and not owned here: whoever installs a recorder must install null or
// another one before destroying it.
PaintRecorder *current = nullptr;

QRect onSurface(const QPainter &painter, const QRect &rect)
{
    // With the painter translated by (10, 40), a rectangle at (0, 0) is recorded at (10, 40).
    return painter.transform().mapRect(rect);
}

} // namespace

void PaintRecorder::install(PaintRecorder *recorder) { current = recorder; }

PaintRecorder *PaintRecorder::installed() { return current; }

namespace paintrecord {

const QWidget *surfaceOf(const QWidget *widget)
{
    // A scroll area's contents are painted on its viewport, so that is the widget the coordinates
    // belong to.
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(widget)) {
        return area->viewport();
    }
    return widget;
}

void drawText(QPainter &painter, const QWidget *widget, const QRect &rect, int flags,
              const QString &text)
{
    painter.drawText(rect, flags, text);
    if (current != nullptr && widget != nullptr && !text.isEmpty()) {
        current->text({surfaceOf(widget), onSurface(painter, rect), text, painter.font(), painter.pen().color(),
                       (flags & Qt::TextWordWrap) != 0, {}, flags});
    }
}

void drawElidedText(QPainter &painter, const QWidget *widget, const QRect &rect, int flags,
                    const QString &fullText, Qt::TextElideMode mode)
{
    // Measured with the painter's current font, which the caller must therefore set first. The
    // record carries both strings: they are equal when the text fits and differ when it was
    // shortened.
    const QString shown = painter.fontMetrics().elidedText(fullText, mode, rect.width());
    painter.drawText(rect, flags, shown);
    if (current != nullptr && widget != nullptr && !shown.isEmpty()) {
        current->text({surfaceOf(widget), onSurface(painter, rect), shown, painter.font(), painter.pen().color(),
                       false, fullText, flags});
    }
}

// For text the caller paints by other means. Font and colour are read from the painter, so it must
// still have the ones the text was drawn with.
void recordText(const QPainter &painter, const QWidget *widget, const QRect &rect,
                const QString &text, bool wraps, const QString &fullText)
{
    if (current == nullptr || widget == nullptr || text.isEmpty()) {
        return;
    }
    current->text({surfaceOf(widget), onSurface(painter, rect), text, painter.font(),
                   painter.pen().color(), wraps, fullText});
}

void recordEdge(const QPainter &painter, const QWidget *widget, const QRect &rect)
{
    if (current == nullptr || widget == nullptr) {
        return;
    }
    current->edge({surfaceOf(widget), onSurface(painter, rect)});
}

void recordRow(const QPainter &painter, const QWidget *widget, const QRect &rect, bool selected)
{
    if (current == nullptr || widget == nullptr) {
        return;
    }
    current->row({surfaceOf(widget), onSurface(painter, rect), selected});
}

} // namespace paintrecord
