/*
 * Turns an optional support folder and a file name into the store's path, and does the reading,
 * writing and locking on it that the header's templates build on. Without a folder there is no
 * path, so a read reports a missing file and no lock is taken. A save takes the lock first and
 * holds it across its read and write.
 */
#include "core/ReceiptFile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Far beyond any real history; a larger file is treated as unreadable (and
// so set aside, not lost) rather than pulled into memory.
constexpr qint64 maximumFileBytes = 256LL * 1024 * 1024;

} // namespace

ReceiptFile::ReceiptFile(std::optional<QString> applicationSupport, QString fileName)
    : m_applicationSupport(std::move(applicationSupport))
    , m_fileName(std::move(fileName))
{
}

std::optional<QString> ReceiptFile::storeDirectory() const
{
    // An empty text counts as no folder too; otherwise the path would start at the root, as
    // "/Orvelo Velmor".
    if (!m_applicationSupport || m_applicationSupport->isEmpty()) {
        return std::nullopt;
    }
    return QString(*m_applicationSupport + u"/Orvelo Velmor"_s);
}

std::optional<QString> ReceiptFile::storeURL() const
{
    const std::optional<QString> directory = storeDirectory();
    if (!directory) {
        return std::nullopt;
    }
    return QString(*directory + u'/' + m_fileName);
}

AtomicFile::ReadResult ReceiptFile::read() const
{
    const std::optional<QString> path = storeURL();
    if (!path) {
        return AtomicFile::ReadFailure{AtomicFile::ReadProblem::missing, std::nullopt};
    }
    return AtomicFile::readBounded(*path, maximumFileBytes);
}

bool ReceiptFile::write(const QString &path, const QByteArray &contents)
{
    return !AtomicFile::writeStore(path, contents, 0644, 0755);
}

std::optional<FileLock> ReceiptFile::lockStore() const
{
    const std::optional<QString> directory = storeDirectory();
    const std::optional<QString> path = storeURL();
    if (!directory || !path || AtomicFile::makeFolders(*directory, 0755)) {
        return std::nullopt;
    }
    // The lock is a file of its own, such as "cleanup-receipts.json.lock": a save replaces the
    // store by a rename, and a lock on the replaced file would not hold off the next saver.
    FileLock::Result lock = FileLock::acquire(QString(*path + u".lock"_s), true);
    if (auto *held = std::get_if<FileLock>(&lock)) {
        return std::move(*held);
    }
    return std::nullopt;
}

void ReceiptFile::removeStaleTemporaries() const
{
    const std::optional<QString> path = storeURL();
    // Taking the lock makes the folder, so without this check a mere tidy-up would create it.
    if (path && QFileInfo::exists(*storeDirectory())) {
        if (const std::optional<FileLock> lock = lockStore()) {
            AtomicFile::removeStaleTemporaries(*path);
        }
    }
}
