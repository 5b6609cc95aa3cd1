#include "platform/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

PlatformError writeError(const QString &path, const QString &reason)
{
    return PlatformError::make(PlatformError::Domain::file, PlatformError::fileReadUnknown,
                               QStringLiteral("“%1” could not be saved: %2").arg(path, reason));
}

} // namespace

std::optional<PlatformError> makeFolders(const QString &path, mode_t mode)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::stat(encoded.constData(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? std::nullopt
                                     : std::optional(PlatformError::fromErrno(ENOTDIR, path));
    }
    if (errno != ENOENT) {
        return PlatformError::fromErrno(errno, path);
    }
    const QString parent = QFileInfo(path).path();
    if (parent != path) {
        if (auto error = makeFolders(parent, mode)) {
            return error;
        }
    }
    // Another process may have made it in between; that is fine.
    if (::mkdir(encoded.constData(), mode) != 0 && errno != EEXIST) {
        return PlatformError::fromErrno(errno, path);
    }
    return std::nullopt;
}

std::optional<PlatformError> write(const QString &path, const QByteArray &contents,
                                   mode_t fileMode, mode_t folderMode)
{
    if (auto error = makeFolders(QFileInfo(path).path(), folderMode)) {
        return error;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return writeError(path, file.errorString());
    }
    // Set the mode on the temporary file so the final name never exists
    // with looser permissions, even for a moment.
    if (::fchmod(file.handle(), fileMode) != 0) {
        const int savedErrno = errno;
        file.cancelWriting();
        return PlatformError::fromErrno(savedErrno, path);
    }
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return writeError(path, reason);
    }
    if (!file.commit()) {
        return writeError(path, file.errorString());
    }
    return std::nullopt;
}

std::optional<PlatformError> renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return std::nullopt;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return PlatformError::fromErrno(errno, from);
    }
    // Some file systems lack RENAME_NOREPLACE; check first, accepting the
    // small window that leaves.
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0) {
        return PlatformError::fromErrno(EEXIST, to);
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        return PlatformError::fromErrno(errno, from);
    }
    return std::nullopt;
}

ReadResult readBounded(const QString &path, qint64 maxBytes)
{
    const QByteArray encoded = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO put in the file's place must not hang the reader.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int savedErrno = errno;
        if (savedErrno == ENOENT) {
            return ReadFailure{ReadProblem::missing, std::nullopt};
        }
        return ReadFailure{ReadProblem::error, PlatformError::fromErrno(savedErrno, path)};
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return ReadFailure{ReadProblem::error, PlatformError::fromErrno(errno, path)};
    }
    if (!S_ISREG(info.st_mode)) {
        return ReadFailure{ReadProblem::error, PlatformError::fromErrno(EINVAL, path)};
    }
    if (info.st_size > maxBytes) {
        return ReadFailure{ReadProblem::tooLarge, std::nullopt};
    }

    // Read until end of file, stopping one byte past the limit so a file
    // that grew since fstat is still refused.
    QByteArray contents;
    contents.reserve(qsizetype(info.st_size));
    char chunk[65536];
    while (contents.size() <= maxBytes) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ReadFailure{ReadProblem::error, PlatformError::fromErrno(errno, path)};
        }
        if (count == 0) {
            break;
        }
        contents.append(chunk, count);
    }
    if (contents.size() > maxBytes) {
        return ReadFailure{ReadProblem::tooLarge, std::nullopt};
    }
    return contents;
}

} // namespace AtomicFile
