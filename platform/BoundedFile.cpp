/*
 * Opens a path, or a name relative to a folder descriptor, and hands the descriptor to one shared
 * routine that checks it and reads it whole. The checks run on the open descriptor, so they
 * describe the very file being read even if the path is replaced meanwhile.
 */
#include "platform/BoundedFile.h"

#include "platform/UniqueFd.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFile {

namespace {

// O_NOFOLLOW covers only the last path component; links in parent folders are still followed.
constexpr int fileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// `failure` is written only on failure, so success leaves its old value.
std::optional<QByteArray> readOpened(const UniqueFd &fd, qint64 limit, int *failure)
{
    const auto fail = [failure](int error) -> std::optional<QByteArray> {
        if (failure) {
            *failure = error;
        }
        return std::nullopt;
    };
    // The open's own error is still in errno.
    if (!fd.isValid()) {
        return fail(errno);
    }
    if (limit < 0) {
        return fail(EINVAL);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return fail(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return fail(EINVAL);
    }
    if (status.st_size > limit) {
        return fail(EFBIG);
    }
    // Read until the end rather than to the size fstat gave: a file that
    // grew meanwhile must still be caught at the limit, never cut short.
    QByteArray data(qsizetype(qMin<qint64>(status.st_size, limit)) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total <= limit) {
        // Growing before the read keeps the requested size above zero, since a zero-byte read
        // would look like the end. With limit 10 and 4 bytes reported, the buffer goes 5, 10, 11;
        // an eleventh byte means EFBIG.
        if (total == data.size()) {
            data.resize(qsizetype(qMin<qint64>(qint64(data.size()) * 2, limit + 1)));
        }
        const ssize_t got = ::read(fd.get(), data.data() + total, size_t(data.size() - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fail(errno);
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    if (total > limit) {
        return fail(EFBIG);
    }
    data.truncate(total);
    return data;
}

} // namespace

std::optional<QByteArray> read(const QString &path, qint64 limit, int *failure)
{
    return readOpened(UniqueFd(::open(QFile::encodeName(path).constData(), fileFlags)), limit, failure);
}

// An absolute `name` makes openat ignore `folderFd`.
std::optional<QByteArray> readAt(int folderFd, const QByteArray &name, qint64 limit, int *failure)
{
    return readOpened(UniqueFd(::openat(folderFd, name.constData(), fileFlags)), limit, failure);
}

} // namespace BoundedFile
