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

bool isExecutableProgram(const QString &program, const QStringList &searchPath)
{
    if (program.isEmpty()) {
        return false;
    }
    if (program.startsWith(u'/')) {
        return isExecutableFile(program);
    }
    for (const QString &folder : searchPath) {
        if (!folder.isEmpty() && isExecutableFile(QString(folder + u'/' + program))) {
            return true;
        }
    }
    return false;
}

} // namespace DesktopSession
