/*
 * Opens a folder and reads its entries to the end, discarding them, to learn whether a listing
 * succeeds.
 */
#include "platform/DirectoryProbe.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>

namespace DirectoryProbe {

std::optional<PlatformError> listOneLevel(const QString &path)
{
    DIR *directory = ::opendir(QFile::encodeName(path).constData());
    if (!directory) {
        return PlatformError::fromErrno(errno, path);
    }
    std::optional<PlatformError> failure;
    for (;;) {
        // readdir signals an error only through errno, so clear it first.
        errno = 0;
        if (::readdir(directory) != nullptr) {
            continue;
        }
        if (errno != 0) {
            // Stored before closedir(), which may change errno itself. A folder that opens but
            // fails midway is reported too.
            failure = PlatformError::fromErrno(errno, path);
        }
        break;
    }
    ::closedir(directory);
    return failure;
}

} // namespace DirectoryProbe
