#pragma once

#include "platform/PlatformError.h"
#include "platform/UniqueFd.h"

#include <QString>

#include <variant>

// An exclusive advisory lock (flock) on a lock file, held while the object
// lives. It excludes other processes and other FileLock objects of this
// process alike, and the system drops it when the process ends, however it
// ends, so a crash never leaves a stale lock behind.
class FileLock final {
public:
    using Result = std::variant<FileLock, PlatformError>;

    // Takes the lock on `path`, creating the file (mode 0600) when missing.
    // A link or anything else that is not a regular file there is set aside
    // first, never followed. `wait`: block until the lock is free;
    // otherwise fail at once when another holder has it (heldElsewhere()).
    static Result acquire(const QString &path, bool wait);
    // Whether `error` says the lock was taken by another holder.
    static bool heldElsewhere(const PlatformError &error);

private:
    explicit FileLock(UniqueFd fd) : m_fd(std::move(fd)) {}

    UniqueFd m_fd;
};
