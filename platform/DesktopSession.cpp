/*
 * Reads colon-separated environment lists and decides whether a program name leads to an
 * executable regular file. ProgramSearch remembers each answer it reaches and charges every
 * examined file to one count shared by all look-ups. A refused look-up leaves no remembered
 * answer.
 */
#include "platform/DesktopSession.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace DesktopSession {

namespace {

// Followed through links, as the program would be started; a folder is
// "executable" to access() and must not count.
bool isExecutableFile(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    return ::stat(encoded.constData(), &status) == 0 && S_ISREG(status.st_mode)
        && ::access(encoded.constData(), X_OK) == 0;
}

// A colon-separated value, empty pieces dropped.
QStringList splitColonList(const QString &value)
{
    return value.split(u':', Qt::SkipEmptyParts);
}

} // namespace

QStringList currentDesktops()
{
    return splitColonList(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

QStringList executableSearchPath()
{
    return splitColonList(qEnvironmentVariable("PATH"));
}

ProgramSearch::ProgramSearch(const QStringList &searchPath, qsizetype maximumProbes)
    : m_folders(searchPath), m_probesLeft(maximumProbes)
{
    // An empty folder would turn "tool" into "/tool", a look-up in the root folder.
    m_folders.removeAll(QString());
}

std::optional<bool> ProgramSearch::isExecutable(const QString &program)
{
    if (program.isEmpty()) {
        return false;
    }
    if (const auto known = m_decided.constFind(program); known != m_decided.cend()) {
        return *known;
    }
    const bool absolute = program.startsWith(u'/');
    // The worst case must fit before the first probe: with 5 folders and 4 probes left a bare name
    // is refused, while an absolute path still passes. Stopping halfway could not prove a program
    // absent.
    if (m_probesLeft < (absolute ? 1 : m_folders.size())) {
        m_exhausted = true;
        return std::nullopt;
    }
    bool found = false;
    if (absolute) {
        --m_probesLeft;
        found = isExecutableFile(program);
    } else {
        for (const QString &folder : std::as_const(m_folders)) {
            --m_probesLeft;
            if (isExecutableFile(QString(folder + u'/' + program))) {
                found = true;
                break;
            }
        }
    }
    m_decided.insert(program, found);
    return found;
}

} // namespace DesktopSession
