#pragma once

#include "core/Models.h"

#include <QRect>

class ApplicationIconCache;
class QPainter;
class QWidget;

// One application in the uninstaller's list: its icon, its name over its
// version (or identifier), and a lock when its folder is not writable. The
// whole row is the button that inspects it.
struct ApplicationListRow final {
    const InstalledApplication *application = nullptr;
    bool selected = false;

    static constexpr int iconSize = 34;

    static int height();
    static QRect iconRect(const QRect &row);
    static QRect lockRect(const QRect &row);

    void paint(QPainter &painter, const QRect &row, const QWidget *widget, ApplicationIconCache &icons,
               bool enabled) const;
};
