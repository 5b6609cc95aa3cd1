#include "platform/SmallFile.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maximumSize)
{
    // O_NOFOLLOW refuses a link; O_NONBLOCK keeps a FIFO swapped in from
    // blocking the open; fstat then checks what was really opened.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximumSize) {
        return std::nullopt;
    }
    // Read one byte past the limit so a file that grew meanwhile is noticed.
    QByteArray data(qsizetype(maximumSize) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < data.size()) {
        const ssize_t got = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    if (total > maximumSize) {
        return std::nullopt;
    }
    data.truncate(total);
    return data;
}
