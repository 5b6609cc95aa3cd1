#pragma once

#include "platform/PlatformError.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <variant>

namespace AtomicFile {

// Writes the whole file or nothing: readers see either the old content or
// the new one. Missing parent folders are created with `folderMode`; the
// file gets `fileMode`. The new file is renamed into place, so a link at
// `path` is replaced itself and its target is never written. Returns the
// error on failure, nothing on success.
std::optional<PlatformError> write(const QString &path, const QByteArray &contents,
                                   mode_t fileMode = 0600, mode_t folderMode = 0700);

// write() for a store's own file: anything at `path` that is not a regular
// file (a link, dangling or not, a FIFO, a folder) is first set aside, and
// when that fails nothing is written.
std::optional<PlatformError> writeStore(const QString &path, const QByteArray &contents,
                                        mode_t fileMode = 0600, mode_t folderMode = 0700);

// Writes all of `contents` to `fd`, going on after interruptions; the
// error names `path`.
std::optional<PlatformError> writeAll(int fd, const QByteArray &contents, const QString &path);

// Renames what is at `path` (never following a link) to
// "<path>.unreadable-<yyyyMMddTHHmmssZ>", adding -1, -2, ... when that name
// is taken, and never replacing anything.
std::optional<PlatformError> setAside(const QString &path);

// Writes `contents` to a new file beside `path`, named as setAside() names
// what it moves and never replacing anything; `path` itself is left alone.
// Returns the new file's path. A write that fails leaves no file.
std::variant<QString, PlatformError> writeAside(const QString &path, const QByteArray &contents,
                                                mode_t fileMode = 0600);

// Creates `path` and any missing parents with `mode` (existing folders keep
// theirs).
std::optional<PlatformError> makeFolders(const QString &path, mode_t mode = 0700);

// A folder the user will be sent to: made with exactly `mode` when nothing
// is at `path` (its missing parents too). Fails, creating and following
// nothing, when what is there is not a real folder: a link, even one to a
// folder, or a file.
std::optional<PlatformError> ensureRealFolder(const QString &path, mode_t mode = 0700);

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
// huge or runaway file never ends up in memory. A link or anything else
// that is not a regular file is an error, never followed or opened.
ReadResult readBounded(const QString &path, qint64 maxBytes);

// A store's check before it rewrites its file whole: when something is at
// `path` but `current` (what reading it gave) holds no bytes that `decodes`
// accepts, it is set aside so the save loses nothing. False when it had to
// be set aside and could not be: the store must not save then.
bool setAsideIfUnusable(const QString &path, const ReadResult &current,
                        const std::function<bool(const QByteArray &)> &decodes);

} // namespace AtomicFile
