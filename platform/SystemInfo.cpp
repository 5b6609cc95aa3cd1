/*
 * Reads the kernel's name, release and machine through uname and looks up environment variables
 * through getenv. The parsing sits in withRelease, which works on plain strings and needs no
 * system call.
 */
#include "platform/SystemInfo.h"

#include <QRegularExpression>

#include <cstdlib>
#include <sys/utsname.h>

namespace SystemInfo {

OperatingSystemVersion operatingSystem()
{
    struct utsname names {};
    if (::uname(&names) != 0) {
        return {};
    }
    return withRelease(QString::fromLocal8Bit(names.sysname), QString::fromLocal8Bit(names.release),
                       QString::fromLocal8Bit(names.machine));
}

OperatingSystemVersion withRelease(QString name, const QString &release, QString architecture)
{
    // Only the dotted numbers at the start count: "6.1.0-18-amd64" is 6.1.0.
    static const QRegularExpression leadingVersion(
        QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    OperatingSystemVersion version;
    version.name = std::move(name);
    version.architecture = std::move(architecture);
    const QRegularExpressionMatch match = leadingVersion.match(release);
    // A group that took no part in the match gives an empty string, which converts to 0: "6.1-rc3"
    // becomes 6, 1, 0. A release that does not start with a digit leaves all three at 0.
    if (match.hasMatch()) {
        version.major = match.captured(1).toLongLong();
        version.minor = match.captured(2).toLongLong();
        version.patch = match.captured(3).toLongLong();
    }
    return version;
}

bool environmentContains(const QString &name)
{
    return std::getenv(name.toLocal8Bit().constData()) != nullptr;
}

} // namespace SystemInfo
