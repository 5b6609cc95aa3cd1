#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Path rules shared by the scans and the removals. Paths are plain text;
// only `canonical` and `mountPoints` look at the file system.
namespace PathUtils {

// Lexical: collapses "//", "." and "..", drops a trailing "/". Links are
// not resolved, so "/a/link/.." gives "/a". ".." above "/" stays at "/";
// a relative path keeps its leading "..". An empty path stays empty.
QString standardized(const QString &path);

// The standardized path with every link resolved. Never fails: the longest
// prefix that exists is resolved and the rest appended as it is. A relative
// path is taken from the current folder.
QString canonical(const QString &path);

// Strictly below `folder`, compared whole component by component after
// standardizing both: the folder itself and a sibling "LogsOld" next to
// "Logs" are not inside.
bool isStrictlyInside(const QString &path, const QString &folder);

QString lastComponent(const QString &path);
QString parentPath(const QString &path);

// The text after the last "." of the last component, as written; empty when
// there is none or the only dot starts the name (".profile").
QString pathExtension(const QString &path);
// The last component without that extension.
QString nameWithoutExtension(const QString &path);

bool isHiddenName(QStringView name);
bool isHiddenName(const QByteArray &name);

// Folders shown as one document: never entered by the scans.
bool isPackageName(QStringView name);
bool isPackageName(const QByteArray &name);

// Mount points in /proc/self/mountinfo order; empty when it cannot be read.
QStringList mountPoints();
// The same, none when /proc/self/mountinfo cannot be read.
std::optional<QStringList> readMountPoints();
QStringList mountPointsFromMountInfo(const QByteArray &mountInfo);

// A folder strictly below the root of a volume mounted under /media/,
// /run/media/ or /mnt/: the removable and extra disks a user may approve.
bool isOnExternalVolume(const QString &path, const QStringList &mounts);
bool isOnExternalVolume(const QString &path);

} // namespace PathUtils
