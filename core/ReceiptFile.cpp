#include "core/ReceiptFile.h"

#include "platform/AtomicFile.h"

#include <QDateTime>

#include <cerrno>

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

std::optional<QByteArray> ReceiptFile::read() const
{
    const std::optional<QString> path = storeURL();
    if (!path) {
        return std::nullopt;
    }
    AtomicFile::ReadResult result = AtomicFile::readBounded(*path, maximumFileBytes);
    if (auto *contents = std::get_if<QByteArray>(&result)) {
        return std::move(*contents);
    }
    if (std::get<AtomicFile::ReadFailure>(result).problem == AtomicFile::ReadProblem::missing) {
        return std::nullopt;
    }
    return QByteArray();
}

bool ReceiptFile::setAsideUnreadable() const
{
    const QString path = storeURL().value_or(QString());
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    const QString base = QString(path + u".unreadable-"_s + stamp);
    // Never replace an earlier copy set aside in the same second.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = attempt == 0 ? base : QString(base + u'-' + QString::number(attempt));
        const std::optional<PlatformError> error = AtomicFile::renameWithoutReplacing(path, target);
        if (!error) {
            return true;
        }
        const PlatformError *cause = error->underlyingError();
        if (!cause || cause->code != EEXIST) {
            return false;
        }
    }
    return false;
}

void ReceiptFile::write(const QByteArray &contents) const
{
    const std::optional<QString> path = storeURL();
    if (!path) {
        return;
    }
    // A failed save changes nothing and is not reported: the list stays in
    // memory and the next save tries again with all of it.
    (void)AtomicFile::write(*path, contents, 0644, 0755);
}
