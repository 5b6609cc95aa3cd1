/*
 * Fills the whole widget with the colour m_fill returns for the theme at each paint.
 */
#include "ui/kit/FilledArea.h"

#include "ui/kit/KitTheme.h"

#include <QPainter>

void FilledArea::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_fill(appTheme(this)));
}
