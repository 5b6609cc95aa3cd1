#pragma once

#include "app/AppTheme.h"

#include <QRectF>

class QPainter;

// The kit's checkbox square: ticked, an accent fill with a white tick;
// unticked, a control-coloured fill inside an outline that stays at 3:1 or
// more against the canvas, card and sheet of every theme. QCheckBox (through
// KitStyle) and painted rows draw the same box.
void paintCheckBox(QPainter &painter, const QRectF &rect, bool checked, bool enabled,
                   AppTheme theme);
