#include "core/ReceiptFile.h"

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

void ReceiptFile::write(const QString &path, const QByteArray &contents)
{
    // A failed save changes nothing and is not reported: the list stays in
    // memory and the next save tries again with all of it.
    (void)AtomicFile::writeStore(path, contents, 0644, 0755);
}
