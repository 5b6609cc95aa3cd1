/*
 * Turns a symbol name and a colour into pixmaps and icons by recolouring the SVG behind the name.
 * Both routes end in symbolPixmap(): the icon engine stores just the name and colour and asks for
 * a pixmap at the size, mode and pixel ratio it is given. Two caches sit on the way, one of SVG
 * texts that is never emptied and Qt's own pixmap cache for finished images. A file that cannot be
 * read or parsed gives a null pixmap.
 */
#include "ui/kit/SymbolIcon.h"

#include "ui/kit/SymbolTable.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace {

QByteArray svgText(const QString &resource)
{
    static QHash<QString, QByteArray> texts;
    auto found = texts.constFind(resource);
    if (found != texts.constEnd()) {
        return *found;
    }
    QFile file(resource);
    // A failed read is stored as an empty text, so the file is not tried again; render() then
    // finds the SVG invalid and returns a null image.
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    texts.insert(resource, text);
    return text;
}

QImage render(const QString &resource, int pixels, const QColor &colour)
{
    QByteArray svg = svgText(resource);
    // The icons draw in currentColor; the tint is the colour without its alpha,
    // which is applied to the finished image so overlapping strokes stay even.
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        return {};
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    if (colour.alpha() < 255) {
        // DestinationIn keeps what is drawn and multiplies it by the fill's alpha, so an alpha of
        // 102 leaves 40% of each pixel.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(), QColor(0, 0, 0, colour.alpha()));
    }
    return image;
}

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor colour)
        : m_name(std::move(name)), m_colour(std::move(colour))
    {
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_colour); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The symbol is square and centred: a 40 × 20 rectangle gets a 20 × 20 symbol, 10 in from
        // the left.
        const int side = qMin(rect.width(), rect.height());
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF()
                                                         : 1.0;
        const QPixmap pixmap = symbolPixmap(m_name, side, colourFor(mode), ratio);
        painter->drawPixmap(QRect(rect.x() + (rect.width() - side) / 2,
                                  rect.y() + (rect.height() - side) / 2, side, side),
                            pixmap);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Qt 6.4's QIcon::pixmap() passes the size already in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State,
                         qreal scale) override
    {
        const qreal ratio = scale > 0 ? scale : 1.0;
        // Back to logical pixels, because symbolPixmap() multiplies by the ratio again: 32 at
        // scale 2 becomes 16 here and is drawn 32 pixels wide.
        const int logical = qRound(qMin(size.width(), size.height()) / ratio);
        return symbolPixmap(m_name, logical, colourFor(mode), ratio);
    }

    QString key() const override { return u"orvelo-symbol"_s; }
    bool isNull() override { return false; }

private:
    QColor colourFor(QIcon::Mode mode) const
    {
        if (mode != QIcon::Disabled) {
            return m_colour;
        }
        QColor faded = m_colour;
        faded.setAlphaF(faded.alphaF() * 0.4f);
        return faded;
    }

    QString m_name;
    QColor m_colour;
};

} // namespace

QPixmap symbolPixmap(QStringView name, int size, const QColor &colour, qreal devicePixelRatio)
{
    const QString resource = symbolResource(name);
    if (resource.isEmpty() || size <= 0 || devicePixelRatio <= 0) {
        return {};
    }
    // The key holds the file rather than the name, so names that share an icon share its pixmaps.
    // The alpha keeps a faded symbol apart from a full one, and the ratio keeps 16 at 2.0 apart
    // from 32 at 1.0, which have equally many pixels but different logical sizes.
    const QString key = u"orvelo-symbol:%1:%2:%3:%4"_s.arg(resource)
                            .arg(size)
                            .arg(colour.name(QColor::HexArgb))
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    // A tiny size and ratio can round to zero, as 1 × 0.25 does; one pixel is the least an image
    // needs.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    pixmap = QPixmap::fromImage(render(resource, pixels, colour));
    if (pixmap.isNull()) {
        return {};
    }
    // Set before the insert, so that a pixmap found in the cache later already has its logical
    // size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon symbolIcon(QStringView name, const QColor &colour)
{
    if (symbolResource(name).isEmpty()) {
        return {};
    }
    // The icon takes ownership of the engine. The name is copied because a view does not own its
    // characters.
    return QIcon(new SymbolIconEngine(name.toString(), colour));
}
