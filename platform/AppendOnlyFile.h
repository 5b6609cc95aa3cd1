#pragma once

#include "platform/AtomicFile.h"
#include "platform/FileStat.h"
#include "platform/PlatformError.h"
#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>
#include <variant>

// A file of lines that only grows, for a log that must survive the process
// being killed: each line reaches the file with one O_APPEND write, so a
// kill leaves at most the last line cut short. Like a store, it is never
// written through a link: a link, a FIFO, a folder, a file with other hard
// links at its path, one of another user or one others may write is set
// aside and a new regular file made in its place.
// Not thread-safe; callers serialize.
class AppendOnlyFile final {
public:
    explicit AppendOnlyFile(QString path, mode_t fileMode = 0600, mode_t folderMode = 0755);

    const QString &path() const { return m_path; }

    // Appends `line` (which holds no newline) and its newline. Opens, and
    // creates, the file on first use; when what is there does not end with a
    // newline (a line cut short by a kill), a newline goes first so the new
    // line stands on its own. A write that fails part-way is cut off again.
    std::optional<PlatformError> appendLine(const QByteArray &line);
    // Flushes what was appended to the disk; nothing to do when not open.
    std::optional<PlatformError> sync();
    // The next append opens the path again: for after the file was replaced
    // or removed by name.
    void close() { m_fd.reset(); }
    // Closes and removes the file; a missing file is no error.
    std::optional<PlatformError> remove();

    // Reads the file's complete lines one at a time, whatever its size; the
    // text after the last newline was cut short and is left out.
    class Reader final {
    public:
        // Longer lines are told as such, without their text.
        static constexpr qsizetype maximumLineBytes = 1024 * 1024;

        struct Line {
            // Valid until the next call of `next`.
            QByteArrayView text;
            bool tooLong = false;
        };

        // What it would not append to (a link, a FIFO, another name of a
        // file, someone else's file) is an error, never followed or opened.
        static std::variant<Reader, AtomicFile::ReadFailure> open(const QString &path);

        // None at the end, and on a failure to read, which `error` then tells.
        std::optional<Line> next();
        const std::optional<PlatformError> &error() const { return m_error; }
        // The file as it was opened.
        const FileStat &stat() const { return m_stat; }

    private:
        Reader(QString path, UniqueFd fd, FileStat stat);
        // Reads more; false at the end or on an error.
        bool fill();

        QString m_path;
        UniqueFd m_fd;
        FileStat m_stat;
        QByteArray m_buffer;
        qsizetype m_start = 0;
        qsizetype m_scanned = 0;
        std::optional<PlatformError> m_error;
    };

private:
    std::optional<PlatformError> open();

    QString m_path;
    mode_t m_fileMode;
    mode_t m_folderMode;
    UniqueFd m_fd;
};
