#pragma once

#include "platform/AtomicFile.h"
#include "platform/PlatformError.h"
#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>

// A file of lines that only grows, for a log that must survive the process
// being killed: each line reaches the file with one O_APPEND write, so a
// kill leaves at most the last line cut short. Like a store, it is never
// written through a link: a link, a FIFO, a folder or a file with other hard
// links at its path is set aside and a new regular file made in its place.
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

    // The whole file when it holds at most `maxBytes`; what it would not
    // append to (a link, a FIFO, another name of a file) is an error, never
    // followed or opened.
    AtomicFile::ReadResult read(qint64 maxBytes) const;

private:
    std::optional<PlatformError> open();

    QString m_path;
    mode_t m_fileMode;
    mode_t m_folderMode;
    UniqueFd m_fd;
};
