#include "platform/AppendOnlyFile.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a regular file that nothing else names may be appended to: through
// a hard link the lines would land in a file of someone else's choosing.
bool isOwnRegularFile(const struct ::stat &values)
{
    return S_ISREG(values.st_mode) && values.st_nlink == 1;
}

// So that a file just created is still named after a power loss.
void syncFolder(const QString &folder)
{
    const UniqueFd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isValid()) {
        ::fsync(fd.get());
    }
}

} // namespace

AppendOnlyFile::AppendOnlyFile(QString path, mode_t fileMode, mode_t folderMode)
    : m_path(std::move(path)), m_fileMode(fileMode), m_folderMode(folderMode)
{
}

std::optional<PlatformError> AppendOnlyFile::open()
{
    const QString folder = QFileInfo(m_path).path();
    if (auto error = AtomicFile::makeFolders(folder, m_folderMode)) {
        return error;
    }
    const QByteArray encoded = QFile::encodeName(m_path);
    // A few rounds: something swapped in between the check and the open is
    // set aside in the next one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct ::stat found {};
        if (::lstat(encoded.constData(), &found) == 0 && !isOwnRegularFile(found)) {
            if (auto error = AtomicFile::setAside(m_path)) {
                return error;
            }
        }
        // O_NOFOLLOW refuses a link; O_NONBLOCK keeps a FIFO from holding
        // the open until someone reads it.
        UniqueFd fd(::open(encoded.constData(),
                           O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           m_fileMode));
        if (!fd.isValid()) {
            if (errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == EAGAIN) {
                continue;
            }
            return PlatformError::fromErrno(errno, m_path);
        }
        struct ::stat opened {};
        if (::fstat(fd.get(), &opened) != 0) {
            return PlatformError::fromErrno(errno, m_path);
        }
        if (!isOwnRegularFile(opened)) {
            continue;
        }
        if (opened.st_size > 0) {
            char last = '\n';
            if (::pread(fd.get(), &last, 1, opened.st_size - 1) == 1 && last != '\n') {
                if (auto error = AtomicFile::writeAll(fd.get(), QByteArray(1, '\n'), m_path)) {
                    return error;
                }
            }
        } else {
            syncFolder(folder);
        }
        m_fd = std::move(fd);
        return std::nullopt;
    }
    return PlatformError::fromErrno(ELOOP, m_path);
}

std::optional<PlatformError> AppendOnlyFile::appendLine(const QByteArray &line)
{
    if (!m_fd.isValid()) {
        if (auto error = open()) {
            return error;
        }
    }
    struct ::stat before {};
    if (::fstat(m_fd.get(), &before) != 0) {
        return PlatformError::fromErrno(errno, m_path);
    }
    if (auto error = AtomicFile::writeAll(m_fd.get(), line + '\n', m_path)) {
        // A part of the line would glue itself to the next one.
        (void)::ftruncate(m_fd.get(), before.st_size);
        return error;
    }
    return std::nullopt;
}

std::optional<PlatformError> AppendOnlyFile::sync()
{
    if (m_fd.isValid() && ::fsync(m_fd.get()) != 0) {
        return PlatformError::fromErrno(errno, m_path);
    }
    return std::nullopt;
}

std::optional<PlatformError> AppendOnlyFile::remove()
{
    m_fd.reset();
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT) {
        return PlatformError::fromErrno(errno, m_path);
    }
    return std::nullopt;
}

AtomicFile::ReadResult AppendOnlyFile::read(qint64 maxBytes) const
{
    struct ::stat found {};
    if (::lstat(QFile::encodeName(m_path).constData(), &found) == 0 && !isOwnRegularFile(found)) {
        return AtomicFile::ReadFailure{AtomicFile::ReadProblem::error, PlatformError::fromErrno(EINVAL, m_path)};
    }
    return AtomicFile::readBounded(m_path, maxBytes);
}
