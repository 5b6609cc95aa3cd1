/*
 * Opens a lock file, makes sure it is a regular one and takes an flock on its descriptor, which
 * the returned object then keeps open.
 */
#include "platform/FileLock.h"

#include "platform/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// A lock file of ours: a regular file opened without following a link.
// ENOTSUP stands for "something else is there".
UniqueFd openLockFile(const QByteArray &path, int &errorNumber)
{
    UniqueFd fd(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.isValid()) {
        // A link gives ELOOP, a folder EISDIR and a socket ENXIO; folding them into ENOTSUP lets
        // acquire() tell an obstacle from a real failure.
        errorNumber = errno == ELOOP || errno == EISDIR || errno == ENXIO ? ENOTSUP : errno;
        return {};
    }
    struct stat values {};
    if (::fstat(fd.get(), &values) != 0) {
        errorNumber = errno;
        return {};
    }
    // A FIFO or device can open without an error. The descriptor is checked, not the path, which
    // could change in between.
    if (!S_ISREG(values.st_mode)) {
        errorNumber = ENOTSUP;
        return {};
    }
    return fd;
}

} // namespace

FileLock::Result FileLock::acquire(const QString &path, bool wait)
{
    const QByteArray encoded = QFile::encodeName(path);
    int errorNumber = 0;
    UniqueFd fd = openLockFile(encoded, errorNumber);
    if (!fd.isValid() && errorNumber == ENOTSUP) {
        if (auto error = AtomicFile::setAside(path)) {
            return *error;
        }
        fd = openLockFile(encoded, errorNumber);
    }
    if (!fd.isValid()) {
        // ENOTSUP after the single retry means the path is occupied again, so it is reported as
        // EEXIST.
        return PlatformError::fromErrno(errorNumber == ENOTSUP ? EEXIST : errorNumber, path);
    }
    while (::flock(fd.get(), LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        // A signal can interrupt the wait without the lock being taken, so only other errors end
        // the loop.
        if (errno != EINTR) {
            return PlatformError::fromErrno(errno, path);
        }
    }
    return FileLock(std::move(fd));
}

bool FileLock::heldElsewhere(const PlatformError &error)
{
    const PlatformError *cause = error.underlyingError();
    return cause != nullptr && cause->code == EWOULDBLOCK;
}
