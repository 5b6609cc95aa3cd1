#pragma once

#include "core/AppTheme.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

class AppViewModel;
class QPainter;

// The icons of the listed applications, read once per bundle in the
// background (a bundle may sit on a slow disk) and kept for the screen's
// life. Until an icon has been read, and for a bundle without a usable one,
// the generic application icon stands in.
class ApplicationIconCache final : public QObject {
    Q_OBJECT

public:
    // Read at the largest size shown (54) for a device pixel ratio of 2.
    static constexpr int pixelSize = 108;

    explicit ApplicationIconCache(AppViewModel &viewModel, QObject *parent = nullptr);

    // The bundle's own icon, or null while it is being read or when it has
    // none; asking starts the read.
    QPixmap icon(const QString &bundlePath);
    // Draws the bundle's icon, or the generic one, into `rect`.
    void paint(QPainter &painter, const QRect &rect, const QString &bundlePath, AppTheme theme);

Q_SIGNALS:
    void iconRead(const QString &bundlePath);

private:
    AppViewModel &m_viewModel;
    QHash<QString, QPixmap> m_icons;
    QSet<QString> m_pending;
};

// The stand-in for an application without an icon of its own: the
// application symbol on a grey rounded tile.
void paintGenericApplicationIcon(QPainter &painter, const QRect &rect, AppTheme theme);
