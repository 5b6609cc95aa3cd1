#include "platform/ApplicationIcon.h"

#include "platform/BoundedFile.h"
#include "platform/PropertyList.h"
#include "platform/UniqueFd.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSemaphore>

#include <algorithm>
#include <mutex>

#include <fcntl.h>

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

QImage decode(const Png &png, int pixelSize)
{
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(allocationLimitMegabytes); });
    QBuffer buffer;
    buffer.setData(pictureChunks(png.bytes));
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
