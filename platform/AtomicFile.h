#pragma once

#include "platform/PlatformError.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>
#include <variant>

namespace AtomicFile {

// Writes the whole file or nothing: readers see either the old content or
// the new one. Missing parent folders are created with `folderMode`; the
// file gets `fileMode`. Returns the error on failure, nothing on success.
std::optional<PlatformError> write(const QString &path, const QByteArray &contents,
                                   mode_t fileMode = 0600, mode_t folderMode = 0700);

// Creates `path` and any missing parents with `mode` (existing folders keep
// theirs).
std::optional<PlatformError> makeFolders(const QString &path, mode_t mode = 0700);

// Renames within one file system, failing with EEXIST instead of replacing
// an existing `to`.
std::optional<PlatformError> renameWithoutReplacing(const QString &from, const QString &to);

enum class ReadProblem { missing, tooLarge, error };

struct ReadFailure {
    ReadProblem problem = ReadProblem::error;
    std::optional<PlatformError> error; // set for `error`
};

using ReadResult = std::variant<QByteArray, ReadFailure>;

// Reads the whole file only when it holds at most `maxBytes` bytes, so a
// huge or runaway file never ends up in memory.
ReadResult readBounded(const QString &path, qint64 maxBytes);

} // namespace AtomicFile
