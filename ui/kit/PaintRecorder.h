#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// What painted widgets and delegates put on screen, for a checker that looks
// at texts and control edges the widget tree cannot show. Painting records
// only while a recorder is installed; otherwise recording costs one test.
class PaintRecorder {
public:
    // One drawn text: the rectangle it was given (in `surface` coordinates),
    // the text as drawn, its font and colour, whether it may wrap, and the
    // whole text when what was drawn is a shortened form of it.
    struct Text {
        const QWidget *surface;
        QRect rect;
        QString text;
        QFont font;
        QColor colour;
        bool wraps;
        QString fullText = {};
        // How the text sits in `rect`.
        int flags = Qt::AlignLeft | Qt::AlignVCenter;
    };

    // A control whose outline the user must see to use it (an unticked
    // checkbox), in `surface` coordinates.
    struct Edge {
        const QWidget *surface;
        QRect rect;
    };

    // A row of a list that can be selected, in `surface` coordinates, and
    // whether it shows as selected now.
    struct Row {
        const QWidget *surface;
        QRect rect;
        bool selected;
    };

    virtual ~PaintRecorder() = default;
    virtual void text(const Text &text) = 0;
    virtual void edge(const Edge &edge) = 0;
    virtual void row(const Row &) {}

    // At most one at a time; nullptr removes it.
    static void install(PaintRecorder *recorder);
    static PaintRecorder *installed();
};

namespace paintrecord {

// Set (true) on a painted progress indicator, so a checker treats it like a
// progress bar.
inline constexpr char indicatorProperty[] = "orveloBusyIndicator";

// The widget whose coordinates a painter uses for `widget`: an item view's
// delegates paint on its viewport.
const QWidget *surfaceOf(const QWidget *widget);

// Draws `text` with the painter's font and pen, and records it.
void drawText(QPainter &painter, const QWidget *widget, const QRect &rect, int flags,
              const QString &text);

// Draws `fullText` shortened to the width of `rect` with `mode`, and records
// both forms, so a checker can tell a shortened text from a whole one.
void drawElidedText(QPainter &painter, const QWidget *widget, const QRect &rect, int flags,
                    const QString &fullText, Qt::TextElideMode mode = Qt::ElideRight);

// Records text drawn some other way (a text layout, a baseline); `fullText`
// when what was drawn is a shortened form of it.
void recordText(const QPainter &painter, const QWidget *widget, const QRect &rect,
                const QString &text, bool wraps = false, const QString &fullText = {});

// Records an unticked control's box.
void recordEdge(const QPainter &painter, const QWidget *widget, const QRect &rect);

// Records a selectable row, selected or not.
void recordRow(const QPainter &painter, const QWidget *widget, const QRect &rect, bool selected);

} // namespace paintrecord
