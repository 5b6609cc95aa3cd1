#include "platform/ApplicationIcon.h"

#include "platform/BoundedFile.h"
#include "platform/PropertyList.h"
#include "platform/UniqueFd.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>

using namespace Qt::StringLiterals;

namespace ApplicationIcon {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Megabytes a decoded image may take; a small file can claim huge pixels.
constexpr int allocationLimitMegabytes = 96;

UniqueFd openFolderAt(int parentFd, const char *name)
{
    return UniqueFd(::openat(parentFd, name, directoryFlags));
}

QImage decode(const QByteArray &bytes, int pixelSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(allocationLimitMegabytes);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maximumSide || size.height() > maximumSide)) {
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() > maximumSide || image.height() > maximumSide) {
        return {};
    }
    if (image.width() > pixelSize || image.height() > pixelSize) {
        image = image.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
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
    return bytes ? decode(*bytes, pixelSize) : QImage();
}

} // namespace ApplicationIcon
