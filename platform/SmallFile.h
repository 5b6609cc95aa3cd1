#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The whole content of a small regular file named by `path`. None when the
// file is missing, unreadable, a symbolic link, not a regular file, or larger
// than `maximumSize` bytes (also when it grew past that while being read).
std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maximumSize);
