#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

#include <optional>

// The icon an application bundle names for itself: Info.plist's
// "CFBundleIconFile" inside Contents/Resources. Only what an application
// icon is made of is read, told by content: an ICNS file, whose PNG entry
// closest to the shown size is taken, or a PNG. Sizes are checked in the
// headers before any decoding, only the chunks a picture is made of reach
// the decoder, and only when their data inflates to no more than the header
// declares; the image is decoded straight to the shown size, and only a few
// reads run at once. Nothing is read outside the bundle: every folder
// on the way and the file itself are opened without following links.
namespace ApplicationIcon {

// Icon files beyond this are refused unread; so are images that declare
// more than maximumSide pixels on a side.
inline constexpr qint64 maximumFileSize = 16 << 20;
inline constexpr int maximumSide = 4096;
// Entries of an ICNS file looked at: a real one holds a few dozen.
inline constexpr int maximumIcnsEntries = 64;
// Reads running at once across the process; further ones wait.
inline constexpr int maximumConcurrentReads = 2;

// The file name an Info.plist value gives, ".icns" added when it has no
// extension; none for anything but a plain file name of text.
std::optional<QString> iconFileName(const QVariant &value);

// The bundle's icon scaled to fit `pixelSize` × `pixelSize` (never
// enlarged); a null image when the bundle names none, or it is of another
// format, too large, or cannot be read or decoded.
QImage read(const QString &bundlePath, int pixelSize);

} // namespace ApplicationIcon
