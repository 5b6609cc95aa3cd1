#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole small files read without ever following a link: the item itself
// must be a regular file no larger than the limit. A FIFO or device swapped
// in cannot block the read (the open does not wait and fstat refuses it).
namespace BoundedFile {

// None when the file is missing, unreadable, a link, not a regular file or
// larger than `limit` bytes (also when it grew past it while being read);
// `failure` then receives why: the system's error (ENOENT, ELOOP for a link,
// EACCES, ...), EINVAL for what is no regular file, EFBIG for too large.
std::optional<QByteArray> read(const QString &path, qint64 limit, int *failure = nullptr);

// The same for `name` inside the open folder `folderFd`.
std::optional<QByteArray> readAt(int folderFd, const QByteArray &name, qint64 limit, int *failure = nullptr);

} // namespace BoundedFile
