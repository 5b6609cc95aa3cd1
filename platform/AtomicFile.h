#pragma once

#include "platform/PlatformError.h"
#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QLatin1StringView>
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

// A whole file written a piece at a time, then put in place as write()
// does: until `commit`, `path` stays as it was, and a writer dropped before
// it leaves nothing behind.
class Writer final {
public:
    // The temporary file beside `path`, its parent folders made with
    // `folderMode`.
    static std::variant<Writer, PlatformError> begin(const QString &path, mode_t fileMode = 0600,
                                                     mode_t folderMode = 0700);
    Writer(Writer &&other) noexcept;
    Writer &operator=(Writer &&) = delete;
    ~Writer();

    std::optional<PlatformError> append(QByteArrayView bytes);
    // Flushes the file, renames it onto `path` and flushes the folder, so
    // that what comes after may rely on the new file after a power loss.
    std::optional<PlatformError> commit();

private:
    Writer(QString path, QByteArray temporary, UniqueFd fd);

    QString m_path;
    QByteArray m_temporary;
    UniqueFd m_fd;
    std::optional<PlatformError> m_failure;
};

// write() for a store's own file: anything at `path` that is not a regular
// file (a link, dangling or not, a FIFO, a folder) is first set aside, and
// when that fails nothing is written.
std::optional<PlatformError> writeStore(const QString &path, const QByteArray &contents,
                                        mode_t fileMode = 0600, mode_t folderMode = 0700);

// Writes all of `contents` to `fd`, going on after interruptions; the
// error names `path`.
std::optional<PlatformError> writeAll(int fd, const QByteArray &contents, const QString &path);

// Renames what is at `path` (never following a link) to
// "<path>.<reason>-<yyyyMMddTHHmmssZ>", adding -1, -2, ... when that name
// is taken, and never replacing anything.
std::optional<PlatformError> setAside(const QString &path, QLatin1StringView reason = QLatin1StringView("unreadable"));

// Copies the regular file at `path` (never through a link) to a new file
// beside it, named as setAside() names what it moves and never replacing
// anything; `path` itself is left alone. Returns the copy's path. A copy
// that fails leaves no file.
std::variant<QString, PlatformError> copyAside(const QString &path, QLatin1StringView reason,
                                               mode_t fileMode = 0600);

// Removes the temporary files write() left beside `path` when it was
// ended between making one and its rename. Only while no write to `path`
// runs: the caller holds what serializes them.
void removeStaleTemporaries(const QString &path);

// Flushes a folder's entries to the disk; false when it could not.
bool syncFolder(const QString &folder);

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

// What a failed call with `errnoValue` tells of reading `path`: missing for
// ENOENT, an error otherwise.
ReadFailure readFailure(int errnoValue, const QString &path);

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
