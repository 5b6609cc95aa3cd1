/*
 * Looks up application icons by bundle path and paints them. icon() answers from a hash; on a miss
 * it asks the view model for the image and returns null, and iconRead tells the views to repaint
 * once the answer is stored. paint() goes through icon(), so the first paint of a path also starts
 * its read.
 */
#include "ui/uninstaller/ApplicationIconCache.h"

#include "state/AppViewModel.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TintedFrame.h"

#include <QPainter>

using namespace Qt::StringLiterals;

ApplicationIconCache::ApplicationIconCache(AppViewModel &viewModel, QObject *parent)
    : QObject(parent), m_viewModel(viewModel)
{
}

QPixmap ApplicationIconCache::icon(const QString &bundlePath)
{
    const auto found = m_icons.constFind(bundlePath);
    if (found != m_icons.constEnd()) {
        return *found;
    }
    // Repaints can ask for the same path many times before its read ends; the pending set lets one
    // request through.
    if (!m_pending.contains(bundlePath)) {
        m_pending.insert(bundlePath);
        m_viewModel.readApplicationIcon(bundlePath, pixelSize, this, [this, bundlePath](const QImage &image) {
            m_pending.remove(bundlePath);
            // A pixmap is made on the main thread only.
            m_icons.insert(bundlePath, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
            // Emitted after the insert, so a repaint finds the entry. A failed read is stored as a
            // null pixmap and is therefore not tried again.
            Q_EMIT iconRead(bundlePath);
        });
    }
    return {};
}

void ApplicationIconCache::paint(QPainter &painter, const QRect &rect, const QString &bundlePath,
                                 AppTheme theme)
{
    const QPixmap pixmap = icon(bundlePath);
    if (pixmap.isNull()) {
        paintGenericApplicationIcon(painter, rect, theme);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the proportions: a 108 by 54 pixmap in a 54 by 54 rect is drawn 54 by 27, centred.
    const QSize fitted = pixmap.size().scaled(rect.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), fitted);
    target.moveCenter(rect.center());
    painter.drawPixmap(target, pixmap);
    painter.restore();
}

void paintGenericApplicationIcon(QPainter &painter, const QRect &rect, AppTheme theme)
{
    // The sizes follow the rect: at 54 wide the tile is 52 wide with a corner radius of 11.44, and
    // the symbol is 30.
    const QRectF tile = QRectF(rect).adjusted(1, 1, -1, -1);
    paintTinted(painter, tile, kitColor(KitColor::grey, theme), 0.18, tile.width() * 0.22);
    const int symbolSize = qRound(rect.width() * 0.55);
    const QPixmap symbol = symbolPixmap(u"app.badge", symbolSize, kitColor(KitColor::secondaryText, theme),
                                        painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    QRect target(0, 0, symbolSize, symbolSize);
    target.moveCenter(rect.center());
    painter.drawPixmap(target, symbol);
}
