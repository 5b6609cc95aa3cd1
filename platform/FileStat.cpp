/*
 * Copies what lstat or stat returns into a FileStat; a read yields either the values or the error
 * and leaves the other empty.
 */
#include "platform/FileStat.h"

#include <cerrno>
#include <sys/stat.h>

QDateTime FileStat::modifiedAt() const
{
    // 12 s and 345,678,901 ns give 12,345 ms; the integer division drops the rest.
    return QDateTime::fromMSecsSinceEpoch(modifiedSeconds * 1000 + modifiedNanoseconds / 1'000'000);
}

bool FileStat::sameItemAndContent(const FileStat &other) const
{
    // Inode numbers repeat across file systems, so the device is compared too. Full nanoseconds
    // can tell apart two dates that modifiedAt() shows as equal.
    return device == other.device && inode == other.inode && size == other.size
        && modifiedSeconds == other.modifiedSeconds
        && modifiedNanoseconds == other.modifiedNanoseconds;
}

FileStat FileStat::fromSystem(const struct ::stat &values)
{
    FileStat result;
    // Sockets, FIFOs and devices match no branch and keep the default `other`.
    if (S_ISREG(values.st_mode)) {
        result.type = FileType::regular;
    } else if (S_ISDIR(values.st_mode)) {
        result.type = FileType::directory;
    } else if (S_ISLNK(values.st_mode)) {
        result.type = FileType::symbolicLink;
    }
    result.size = values.st_size;
    result.modifiedSeconds = values.st_mtim.tv_sec;
    result.modifiedNanoseconds = values.st_mtim.tv_nsec;
    result.device = values.st_dev;
    result.inode = values.st_ino;
    return result;
}

FileStatResult readFileStat(const QString &path)
{
    struct ::stat values {};
    if (::lstat(path.toUtf8().constData(), &values) != 0) {
        return {std::nullopt, PlatformError::fromErrno(errno, path)};
    }
    return {FileStat::fromSystem(values), std::nullopt};
}

FileStatResult readFileStatFollowingLinks(const QString &path)
{
    struct ::stat values {};
    if (::stat(path.toUtf8().constData(), &values) != 0) {
        return {std::nullopt, PlatformError::fromErrno(errno, path)};
    }
    return {FileStat::fromSystem(values), std::nullopt};
}
