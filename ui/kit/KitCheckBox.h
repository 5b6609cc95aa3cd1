#pragma once

#include "core/AppTheme.h"

#include <QRect>
#include <QRectF>
#include <QSize>

class QPainter;
class QWidget;

// The kit's checkbox square: ticked, an accent fill with a white tick;
// unticked, a control-coloured fill inside an outline that stays at 3:1 or
// more against the canvas, card and sheet of every theme. QCheckBox (through
// KitStyle) and painted rows draw the same box.
void paintCheckBox(QPainter &painter, const QRectF &rect, bool checked, bool enabled,
                   AppTheme theme);

// The box a painted row draws without a label, in the widget's theme and
// state; the audit hears of an unticked box's edge.
QSize paintedCheckBoxSize();
void paintCheckBox(QPainter &painter, const QRect &rect, bool checked, const QWidget *widget);
