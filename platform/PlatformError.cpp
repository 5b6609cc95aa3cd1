/*
 * Builds errors as chains: an errno becomes a POSIX error holding the system's text, wrapped in a
 * file error that names the path.
 */
#include "platform/PlatformError.h"

#include <cerrno>
#include <cstring>

PlatformError PlatformError::make(Domain domain, int code, const QString &description,
                                  std::optional<PlatformError> underlying)
{
    PlatformError error;
    error.domain = domain;
    error.code = code;
    error.description = description;
    if (underlying) {
        // The cause goes on the heap because a struct cannot hold itself by value; copies of the
        // error share this one immutable object.
        error.underlying = std::make_shared<const PlatformError>(std::move(*underlying));
    }
    return error;
}

PlatformError PlatformError::fromErrno(int errnoValue, const QString &path)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(errnoValue));
    PlatformError posix = make(Domain::posix, errnoValue, reason);
    int fileCode = fileReadUnknown;
    if (errnoValue == EACCES || errnoValue == EPERM) {
        fileCode = fileReadNoPermission;
    } else if (errnoValue == ENOENT) {
        fileCode = fileReadNoSuchFile;
    }
    // Without a path the reason stands alone, so both levels carry the same text.
    const QString description = path.isEmpty()
        ? reason
        : QStringLiteral("“%1” could not be read: %2").arg(path, reason);
    return make(Domain::file, fileCode, description, posix);
}

PlatformError PlatformError::cancelledError()
{
    return make(Domain::cancelled, 0, QStringLiteral("The operation was cancelled."));
}
