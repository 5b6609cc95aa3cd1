#pragma once

#include "platform/PlatformError.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct stat;

enum class FileType { regular, directory, symbolicLink, other };

// The values of one item as the file system gave them, never through a link.
struct FileStat final {
    FileType type = FileType::other;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    quint64 device = 0;
    quint64 inode = 0;

    bool isRegularFile() const { return type == FileType::regular; }
    bool isDirectory() const { return type == FileType::directory; }
    bool isSymbolicLink() const { return type == FileType::symbolicLink; }
    // Millisecond precision, in local time.
    QDateTime modifiedAt() const;
    // The same item with the same content as far as size and date tell.
    bool sameItemAndContent(const FileStat &other) const;

    static FileStat fromSystem(const struct ::stat &values);
};

struct FileStatResult final {
    std::optional<FileStat> stat;
    std::optional<PlatformError> error;
};

// lstat: a link in the last component is reported as the link itself.
FileStatResult readFileStat(const QString &path);
// stat: links are followed, so a dangling link reads as missing (ENOENT).
FileStatResult readFileStatFollowingLinks(const QString &path);
