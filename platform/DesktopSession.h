#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What the desktop session says of itself through its environment, and the
// program lookup its autostart follows.
namespace DesktopSession {

// $XDG_CURRENT_DESKTOP: the session's desktop names, most specific first.
QStringList currentDesktops();
// $PATH's folders.
QStringList executableSearchPath();

// Looks programs up as the autostart does, each name once: many entries
// may name the same TryExec program. Every file it examines counts against
// a bound, so that a search path of thousands of folders cannot make a
// reading of many entries last minutes.
class ProgramSearch final {
public:
    // Names without a folder are looked up in the folders of `searchPath`
    // (never in this process's own PATH, so that a caller decides what is
    // searched); at most `maximumProbes` files are examined in all.
    ProgramSearch(const QStringList &searchPath, qsizetype maximumProbes);

    // Whether `program` is an executable file: an absolute path as it is,
    // any other name in the search path's folders. None when deciding might
    // examine more files than the bound leaves; a name decided before is
    // answered without examining any.
    std::optional<bool> isExecutable(const QString &program);
    // Whether a look-up was refused for want of probes.
    bool isExhausted() const { return m_exhausted; }

private:
    QStringList m_folders;
    qsizetype m_probesLeft;
    bool m_exhausted = false;
    QHash<QString, bool> m_decided;
};

} // namespace DesktopSession
