#pragma once

#include "features/storage/StorageModels.h"

#include <QIcon>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// One file of a storage result, painted by the lists: the selection
// checkbox, the file's icon, its name over the folder that holds it, the
// size with the modification date, and the "Reveal" button where the list
// shows one. The list hit tests with the same geometry.
struct StorageFileRow final {
    const StorageFileItem *file = nullptr;
    bool selected = false;
    bool showsReveal = true;

    static int height();
    static QRect checkboxRect(const QRect &row);
    static QRect revealButtonRect(const QRect &row);
    // The icon of the file's type from the desktop's icon theme, found by
    // its name alone (the file is never read, so a file that has gone
    // still gets one), else the kit's document symbol. Kept per type.
    static QIcon fileIcon(const QString &path, const QWidget *widget);

    void paint(QPainter &painter, const QRect &row, const QWidget *widget) const;
};
