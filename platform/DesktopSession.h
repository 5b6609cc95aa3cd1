#pragma once

#include <QString>
#include <QStringList>

// What the desktop session says of itself through its environment, and the
// program lookup its autostart follows.
namespace DesktopSession {

// $XDG_CURRENT_DESKTOP: the session's desktop names, most specific first.
QStringList currentDesktops();
// $PATH's folders.
QStringList executableSearchPath();

// Whether `program` is an executable file: an absolute path as it is, any
// other name looked up in the folders of `searchPath` (never in this
// process's own PATH, so that a caller decides what is searched).
bool isExecutableProgram(const QString &program, const QStringList &searchPath);

} // namespace DesktopSession
