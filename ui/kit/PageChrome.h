#pragma once

#include "ui/kit/KitColor.h"

class QScrollArea;
class QWidget;

// A vertical scroll view around `content` that fills its width and lets the
// page beneath show through.
QScrollArea *verticalScroll(QWidget *content);
