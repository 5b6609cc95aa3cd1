#pragma once

#include "app/AppTheme.h"

#include <QColor>

class QScrollArea;
class QWidget;

// The platform's translucent bar material (page headers and footer bars)
// over a page's canvas.
QColor barMaterial(AppTheme theme);

// A vertical scroll view around `content` that fills its width and lets the
// page beneath show through.
QScrollArea *verticalScroll(QWidget *content);
