/*
 * Handles paths mostly as text: cleaning them, splitting them and testing whether one lies inside
 * another. Only canonical() and the reading of the mount table ask the system. The containment
 * test and parentPath() clean their input through standardized() first, so callers may pass
 * doubled slashes or dots. The external volume test combines the mount table with that containment
 * test.
 */
#include "platform/PathUtils.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cstdlib>
#include <memory>

namespace PathUtils {

namespace {

constexpr std::array packageExtensions{
    u"app", u"appex", u"bundle", u"framework", u"kext", u"plugin", u"xpc",
    u"rtfd", u"photoslibrary", u"sparsebundle", u"xcodeproj", u"xcworkspace",
};

constexpr std::array externalVolumeParents{u"/media", u"/run/media", u"/mnt"};

QString extensionOf(QStringView name)
{
    // A dot at position 0 marks a hidden name, not an extension: ".profile" gives none, "a.tar.gz"
    // gives "gz".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QString() : name.mid(dot + 1).toString();
}

// Octal escapes ("\040" for a space) as the kernel writes them in mountinfo.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // Three characters must follow the backslash; a shorter tail is copied as it is.
        if (c == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            // Three octal digits reach 511, so values beyond one byte are refused. "\040" gives
            // 32, a space; `i` moves by 3 here and by 1 in the loop.
            if (ok && value >= 0 && value < 256) {
                bytes.append(char(value));
                i += 3;
                continue;
            }
        }
        bytes.append(c);
    }
    // Decoded only once all bytes are together, since one UTF-8 character may span several
    // escapes.
    return QString::fromUtf8(bytes);
}

} // namespace

// Works on the text alone, so ".." removes the name before it even when that is a link.
// "/a//b/./../c/" becomes "/a/c".
QString standardized(const QString &path)
{
    if (path.isEmpty()) {
        return path;
    }
    const bool absolute = path.startsWith(u'/');
    QStringList parts;
    for (const QStringView part : QStringView(path).split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".") {
            continue;
        }
        if (part == u"..") {
            // Above the root ".." has no effect, so "/.." gives "/". A relative path keeps what it
            // cannot cancel: "a/../.." gives "..".
            if (!parts.isEmpty() && parts.constLast() != u"..") {
                parts.removeLast();
            } else if (!absolute) {
                parts.append(QStringLiteral(".."));
            }
            continue;
        }
        parts.append(part.toString());
    }
    if (absolute) {
        return QLatin1Char('/') + parts.join(QLatin1Char('/'));
    }
    return parts.isEmpty() ? QStringLiteral(".") : parts.join(QLatin1Char('/'));
}

// Resolves the longest leading part that realpath() accepts and appends the remaining names
// unresolved. If "/tmp/a/b" exists only up to "/tmp", `rest` collects "b", then "a" in front of
// it, and both follow the resolved "/tmp".
QString canonical(const QString &path)
{
    QString prefix = standardized(path);
    if (!prefix.startsWith(u'/')) {
        prefix = standardized(QString(QDir::currentPath() + QLatin1Char('/') + prefix));
    }
    QStringList rest;
    while (true) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(
            ::realpath(prefix.toUtf8().constData(), nullptr), &std::free);
        // Each round shortens the prefix, so it reaches "/" at the latest; that ends the loop even
        // if realpath() fails there.
        if (resolved || prefix == u"/") {
            QString result = resolved ? QString::fromUtf8(resolved.get()) : prefix;
            for (const QString &part : std::as_const(rest)) {
                // A result of "/" already ends in a slash and must not get a second one.
                if (!result.endsWith(u'/')) {
                    result += QLatin1Char('/');
                }
                result += part;
            }
            return result;
        }
        rest.prepend(lastComponent(prefix));
        prefix = parentPath(prefix);
    }
}

bool isStrictlyInside(const QString &path, const QString &folder)
{
    const QString inner = standardized(path);
    const QString outer = standardized(folder);
    if (outer.isEmpty() || inner.size() <= outer.size()) {
        return false;
    }
    // The root already ends in the slash that the test below looks for after the folder's name.
    if (outer == u"/") {
        return inner.startsWith(u'/');
    }
    // The slash keeps "/a/bc" from counting as inside "/a/b". The index is valid because `inner`
    // is longer.
    return inner.startsWith(outer) && inner.at(outer.size()) == u'/';
}

QString lastComponent(const QString &path)
{
    QStringView view(path);
    // Stops at one character so that "/" survives: "/a/b//" gives "b", "///" gives "/".
    while (view.size() > 1 && view.endsWith(u'/')) {
        view.chop(1);
    }
    if (view == u"/") {
        return view.toString();
    }
    return view.mid(view.lastIndexOf(u'/') + 1).toString();
}

QString parentPath(const QString &path)
{
    const QString clean = standardized(path);
    const qsizetype slash = clean.lastIndexOf(u'/');
    // A single relative name has the current folder as its parent; "/a" has "/".
    if (slash < 0) {
        return QStringLiteral(".");
    }
    return slash == 0 ? QStringLiteral("/") : clean.left(slash);
}

QString pathExtension(const QString &path)
{
    return extensionOf(lastComponent(path));
}

QString nameWithoutExtension(const QString &path)
{
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

bool isHiddenName(QStringView name)
{
    return name.startsWith(u'.');
}

bool isHiddenName(const QByteArray &name)
{
    return name.startsWith('.');
}

bool isPackageName(QStringView name)
{
    // Lower-cased to match the table, so "Tool.APP" counts. A bare ".app" has no extension and
    // does not.
    const QString extension = extensionOf(name).toLower();
    if (extension.isEmpty()) {
        return false;
    }
    for (const char16_t *candidate : packageExtensions) {
        if (extension == QStringView(candidate)) {
            return true;
        }
    }
    return false;
}

bool isPackageName(const QByteArray &name)
{
    return isPackageName(QString::fromUtf8(name));
}

QStringList mountPointsFromMountInfo(const QByteArray &mountInfo)
{
    QStringList result;
    for (const QByteArray &line : mountInfo.split('\n')) {
        // Fields: id, parent id, major:minor, root, mount point, ...
        const QList<QByteArray> fields = line.split(' ');
        // Skips the empty piece after the last newline. Splitting at spaces works because the
        // kernel escapes those within a field.
        if (fields.size() > 4) {
            result.append(unescapeMountField(fields.at(4)));
        }
    }
    return result;
}

std::optional<QStringList> readMountPoints()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Proc files report size 0, so read until the end rather than by size.
    return mountPointsFromMountInfo(file.readAll());
}

QStringList mountPoints()
{
    // Turns an unreadable table into an empty list; callers that must tell the two apart need
    // readMountPoints().
    return readMountPoints().value_or(QStringList());
}

bool isOnExternalVolume(const QString &path, const QStringList &mounts)
{
    for (const QString &mount : mounts) {
        bool external = false;
        for (const char16_t *parent : externalVolumeParents) {
            // The mount must lie below one of these parents: "/media/usb" counts, a mount at
            // "/mnt" itself does not.
            external = external || isStrictlyInside(mount, QString::fromUtf16(parent));
        }
        // The mount point itself is not inside: "/media/usb/film" matches, "/media/usb" does not.
        if (external && isStrictlyInside(path, mount)) {
            return true;
        }
    }
    return false;
}

bool isOnExternalVolume(const QString &path)
{
    // Reads the mount table anew on each call; for many paths, pass one list to the other
    // overload.
    return isOnExternalVolume(path, mountPoints());
}

} // namespace PathUtils
