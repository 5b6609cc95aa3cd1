#include "platform/ApplicationIcon.h"

#include "platform/BoundedFile.h"
#include "platform/PropertyList.h"
#include "platform/UniqueFd.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QScopeGuard>
#include <QSemaphore>

#include <algorithm>
#include <mutex>

#include <fcntl.h>
// Input pointers to const.
#define ZLIB_CONST
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace ApplicationIcon {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr QByteArrayView icnsMagic("icns");
// Megabytes one decoded image may take (Qt's limit is process-wide, and
// this is the only reader of outside images). Qt reads an 8-bit PNG row by
// row straight to the scaled size, far below it; one it must read whole
// (16-bit or interlaced) fits up to about 2048 x 2048 pixels.
constexpr int allocationLimitMegabytes = 16;

UniqueFd openFolderAt(int parentFd, const char *name)
{
    return UniqueFd(::openat(parentFd, name, directoryFlags));
}

quint32 bigEndian32(QByteArrayView bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16
        | quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3]));
}

// A PNG image and the size its header declares, known before decoding.
struct Png {
    QByteArrayView bytes;
    QSize size;
};

// None unless the bytes start as a PNG whose header declares at most
// maximumSide pixels on each side.
std::optional<Png> pngOf(QByteArrayView bytes)
{
    constexpr qsizetype headerEnd = 8 + 8 + 13;
    if (bytes.size() < headerEnd || !bytes.startsWith(pngSignature) || bigEndian32(bytes, 8) != 13
        || bytes.sliced(12, 4) != "IHDR") {
        return std::nullopt;
    }
    const quint32 width = bigEndian32(bytes, 16);
    const quint32 height = bigEndian32(bytes, 20);
    if (width == 0 || height == 0 || width > quint32(maximumSide) || height > quint32(maximumSide)) {
        return std::nullopt;
    }
    return Png{bytes, QSize(int(width), int(height))};
}

// The PNG images among the first maximumIcnsEntries entries of an ICNS
// file. Its other entries (the table of contents, older bitmaps, JPEG 2000)
// are passed over; a table whose entries run past its end makes the file
// unreadable.
std::optional<QList<Png>> icnsImages(QByteArrayView bytes)
{
    if (bytes.size() < 8 || !bytes.startsWith(icnsMagic)) {
        return std::nullopt;
    }
    const qsizetype total = bigEndian32(bytes, 4);
    if (total < 8 || total > bytes.size()) {
        return std::nullopt;
    }
    QList<Png> images;
    qsizetype at = 8;
    for (int entry = 0; entry < maximumIcnsEntries && at < total; ++entry) {
        const qsizetype length = total - at < 8 ? 0 : qsizetype(bigEndian32(bytes, at + 4));
        if (length < 8 || length > total - at) {
            return std::nullopt;
        }
        if (const std::optional<Png> png = pngOf(bytes.sliced(at + 8, length - 8))) {
            images.append(*png);
        }
        at += length;
    }
    return images;
}

// The entry closest to what is shown: the smallest at least as large,
// else the largest.
std::optional<Png> closestTo(const QList<Png> &images, int pixelSize)
{
    const auto side = [](const Png &png) { return std::max(png.size.width(), png.size.height()); };
    std::optional<Png> chosen;
    for (const Png &png : images) {
        const bool better = !chosen || (side(*chosen) < pixelSize ? side(png) > side(*chosen)
                                                                  : side(png) >= pixelSize && side(png) < side(*chosen));
        if (better) {
            chosen = png;
        }
    }
    return chosen;
}

// An icon file is an ICNS or a PNG, told by its content whatever its name.
std::optional<Png> iconImage(QByteArrayView bytes, int pixelSize)
{
    if (const std::optional<QList<Png>> images = icnsImages(bytes)) {
        return closestTo(*images, pixelSize);
    }
    return pngOf(bytes);
}

// The PNG with only the chunks a picture is made of, each as it stands
// with its CRC, up to IEND. The image reader would inflate every
// compressed text chunk whole before giving the picture; colour profiles
// and the other extras are left out with them. A chunk running past the
// end ends the walk and is kept as it stands when it is one of those, so
// the decoder meets the same cut.
QByteArray pictureChunks(QByteArrayView png)
{
    const auto needed = [](QByteArrayView type) {
        return type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IDAT" || type == "IEND";
    };
    QByteArray kept;
    kept.reserve(png.size());
    kept.append(png.first(pngSignature.size()));
    for (qsizetype at = pngSignature.size(); png.size() - at >= 8;) {
        // Length, type, data and CRC; the length alone may claim 4 GiB.
        const qint64 chunk = 12 + qint64(bigEndian32(png, at));
        const QByteArrayView type = png.sliced(at + 4, 4);
        if (chunk > png.size() - at) {
            if (needed(type)) {
                kept.append(png.sliced(at));
            }
            break;
        }
        if (needed(type)) {
            kept.append(png.sliced(at, qsizetype(chunk)));
        }
        if (type == "IEND") {
            break;
        }
        at += qsizetype(chunk);
    }
    return kept;
}

// The bytes the picture data inflates to by what the header declares: each
// row one filter byte and its pixels, for each of the seven passes when
// interlaced. None for a header the decoder refuses anyway.
std::optional<qint64> declaredDataSize(QByteArrayView png)
{
    const qint64 width = bigEndian32(png, 16);
    const qint64 height = bigEndian32(png, 20);
    const int depth = quint8(png[24]);
    const int colourType = quint8(png[25]);
    const int interlace = quint8(png[28]);
    // Channels by colour type (grey, -, RGB, palette, grey and alpha, -,
    // RGBA) and the bit depths each allows.
    static constexpr int channels[] = {1, 0, 3, 1, 2, 0, 4};
    const bool depthAllowed = depth == 8 || (depth == 16 && colourType != 3)
        || ((depth == 1 || depth == 2 || depth == 4) && (colourType == 0 || colourType == 3));
    if (colourType >= int(std::size(channels)) || channels[colourType] == 0 || !depthAllowed || interlace > 1) {
        return std::nullopt;
    }
    const int bitsPerPixel = channels[colourType] * depth;
    const auto passSize = [&](int x0, int y0, int dx, int dy) -> qint64 {
        const qint64 columns = width > x0 ? (width - x0 + dx - 1) / dx : 0;
        const qint64 rows = height > y0 ? (height - y0 + dy - 1) / dy : 0;
        // A pass without pixels has no rows at all, not even filter bytes.
        return columns == 0 ? 0 : rows * (1 + (columns * bitsPerPixel + 7) / 8);
    };
    if (interlace == 0) {
        return passSize(0, 0, 1, 1);
    }
    return passSize(0, 0, 8, 8) + passSize(4, 0, 8, 8) + passSize(0, 4, 4, 8) + passSize(2, 0, 4, 4)
        + passSize(0, 2, 2, 4) + passSize(1, 0, 2, 2) + passSize(0, 1, 1, 2);
}

// Whether the picture data of the chunks inflates to at most `limit`
// bytes. A few megabytes can inflate to gigabytes the decoder would spend
// a minute on past the rows it needs, so the data is inflated into one
// small buffer, counted and dropped, and the count stops once past the
// limit. A stream cut short or broken is the decoder's to refuse.
bool inflatesWithin(QByteArrayView chunks, qint64 limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false; // unchecked is not shown
    }
    const auto end = qScopeGuard([&stream] { inflateEnd(&stream); });
    Bytef scratch[32 * 1024];
    qint64 inflated = 0;
    for (qsizetype at = pngSignature.size(); chunks.size() - at >= 8;) {
        // The chunks as kept for the decoder: the last one may be cut short.
        const qsizetype length =
            qsizetype(std::min<qint64>(bigEndian32(chunks, at), chunks.size() - at - 8));
        if (chunks.sliced(at + 4, 4) == "IDAT") {
            stream.next_in = reinterpret_cast<const Bytef *>(chunks.data() + at + 8);
            stream.avail_in = uInt(length);
            do {
                stream.next_out = scratch;
                stream.avail_out = sizeof scratch;
                const int status = inflate(&stream, Z_NO_FLUSH);
                inflated += qint64(sizeof scratch - stream.avail_out);
                if (inflated > limit) {
                    return false;
                }
                if (status == Z_BUF_ERROR) {
                    break; // this chunk used up: the stream goes on in the next
                }
                if (status != Z_OK) {
                    return true; // its end, or data the decoder refuses
                }
            } while (stream.avail_in > 0 || stream.avail_out == 0);
        }
        at += 12 + length;
    }
    return true;
}

QImage decode(const Png &png, int pixelSize)
{
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(allocationLimitMegabytes); });
    const QByteArray chunks = pictureChunks(png.bytes);
    const std::optional<qint64> dataSize = declaredDataSize(png.bytes);
    if (!dataSize || !inflatesWithin(chunks, *dataSize)) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(chunks);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Only the PNG reader, never one chosen by what the bytes claim.
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    if (png.size.width() > pixelSize || png.size.height() > pixelSize) {
        reader.setScaledSize(png.size.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return reader.read();
}

} // namespace

std::optional<QString> iconFileName(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    QString name = value.toString();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u"..") || name.contains(QChar())) {
        return std::nullopt;
    }
    if (name.lastIndexOf(u'.') <= 0) {
        name += u".icns"_s;
    }
    return name;
}

QImage read(const QString &bundlePath, int pixelSize)
{
    if (pixelSize <= 0) {
        return {};
    }
    // A few at a time: each holds its file, a copy of its picture and the
    // decoded image while it runs.
    static QSemaphore reads(maximumConcurrentReads);
    reads.acquire();
    const QSemaphoreReleaser release(reads);
    const UniqueFd bundle(::open(QFile::encodeName(bundlePath).constData(), directoryFlags));
    if (!bundle.isValid()) {
        return {};
    }
    const UniqueFd contents = openFolderAt(bundle.get(), "Contents");
    if (!contents.isValid()) {
        return {};
    }
    const std::optional<QByteArray> info =
        BoundedFile::readAt(contents.get(), "Info.plist", PropertyList::maximumFileSize);
    const std::optional<QVariant> root = info ? PropertyList::parse(*info) : std::nullopt;
    if (!root || root->typeId() != QMetaType::QVariantMap) {
        return {};
    }
    const std::optional<QString> name = iconFileName(root->toMap().value(u"CFBundleIconFile"_s));
    if (!name) {
        return {};
    }
    const UniqueFd resources = openFolderAt(contents.get(), "Resources");
    if (!resources.isValid()) {
        return {};
    }
    const std::optional<QByteArray> bytes =
        BoundedFile::readAt(resources.get(), QFile::encodeName(*name), maximumFileSize);
    const std::optional<Png> image = bytes ? iconImage(*bytes, pixelSize) : std::nullopt;
    return image ? decode(*image, pixelSize) : QImage();
}

} // namespace ApplicationIcon
