#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringView>

// A system symbol drawn `size` × `size` logical pixels in `colour`, for a
// device pixel ratio. Cached; a null pixmap for an unknown name.
QPixmap symbolPixmap(QStringView name, int size, const QColor &colour,
                     qreal devicePixelRatio = 1.0);

// The same as an icon that renders sharply at whatever size and pixel ratio it
// is asked for (buttons, labels, item views). A null icon for an unknown name.
QIcon symbolIcon(QStringView name, const QColor &colour);
