#include "platform/AppendOnlyFile.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a regular file of ours that nothing else names may be appended to
// or read: through a hard link the lines would land in a file of someone
// else's choosing, and lines others could write are not ours to trust.
bool isOwnRegularFile(const struct ::stat &values)
{
    return S_ISREG(values.st_mode) && values.st_nlink == 1 && values.st_uid == ::geteuid()
        && (values.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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
            qWarning("%s is no file of the user's own that only the user may write: it is set aside.",
                     qPrintable(m_path));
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
            // So that a file just created is still named after a power loss.
            (void)AtomicFile::syncFolder(folder);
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

AppendOnlyFile::Reader::Reader(QString path, UniqueFd fd, FileStat stat)
    : m_path(std::move(path)), m_fd(std::move(fd)), m_stat(stat)
{
}

std::variant<AppendOnlyFile::Reader, AtomicFile::ReadFailure> AppendOnlyFile::Reader::open(const QString &path)
{
    const auto failure = [&path](int errnoValue) { return AtomicFile::readFailure(errnoValue, path); };
    // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO is neither followed nor
    // waited on; fstat checks what was opened.
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    if (!fd.isValid()) {
        return failure(errno);
    }
    struct ::stat values {};
    if (::fstat(fd.get(), &values) != 0) {
        return failure(errno);
    }
    if (!isOwnRegularFile(values)) {
        return failure(S_ISREG(values.st_mode) ? EPERM : EINVAL);
    }
    return Reader(path, std::move(fd), FileStat::fromSystem(values));
}

bool AppendOnlyFile::Reader::fill()
{
    // What was handed out already goes, so the buffer holds one line at most.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_scanned -= m_start;
        m_start = 0;
    }
    constexpr qsizetype chunk = 1 << 20;
    const qsizetype held = m_buffer.size();
    m_buffer.resize(held + chunk);
    for (;;) {
        const ssize_t count = ::read(m_fd.get(), m_buffer.data() + held, size_t(chunk));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            m_error = PlatformError::fromErrno(errno, m_path);
        }
        m_buffer.resize(held + std::max<qsizetype>(count, 0));
        return count > 0;
    }
}

std::optional<AppendOnlyFile::Reader::Line> AppendOnlyFile::Reader::next()
{
    bool tooLong = false;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', m_scanned);
        if (end >= 0) {
            const Line line{tooLong ? QByteArrayView() : QByteArrayView(m_buffer).sliced(m_start, end - m_start),
                            tooLong};
            m_start = m_scanned = end + 1;
            return line;
        }
        m_scanned = m_buffer.size();
        if (m_scanned - m_start > maximumLineBytes) {
            // Its text is of no use: only where it ends is looked for.
            tooLong = true;
            m_start = m_scanned;
        }
        if (!fill()) {
            return std::nullopt;
        }
    }
}
