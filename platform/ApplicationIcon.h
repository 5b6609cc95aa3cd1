#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

#include <optional>

// The icon an application bundle names for itself: Info.plist's
// "CFBundleIconFile" inside Contents/Resources, decoded through Qt's image
// plug-ins (ICNS among them). Nothing is read outside the bundle: every
// folder on the way and the file itself are opened without following links.
namespace ApplicationIcon {

// Icon files beyond this are refused unread; so are images whose pixels
// would need more than maximumSide on a side.
inline constexpr qint64 maximumFileSize = 16 << 20;
inline constexpr int maximumSide = 4096;

// The file name an Info.plist value gives, ".icns" added when it has no
// extension; none for anything but a plain file name of text.
std::optional<QString> iconFileName(const QVariant &value);

// The bundle's icon scaled to fit `pixelSize` × `pixelSize`; a null image
// when the bundle names none or it cannot be read or decoded.
QImage read(const QString &bundlePath, int pixelSize);

} // namespace ApplicationIcon
