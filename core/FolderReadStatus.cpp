/*
 * Turns file-system errors into a folder's read status. check() runs the given probe and hands a
 * failure to classify(), which walks from the error down its underlying errors and matches them
 * against the two helpers' file and POSIX codes. diagnosticOutcome() then maps the status for the
 * log.
 */
#include "core/FolderReadStatus.h"

#include <cerrno>

namespace {

constexpr int levelsLookedAt = 4;

bool isRefusal(const PlatformError &error)
{
    using Domain = PlatformError::Domain;
    return (error.domain == Domain::file && error.code == PlatformError::fileReadNoPermission)
        || (error.domain == Domain::posix && (error.code == EACCES || error.code == EPERM));
}

bool isMissing(const PlatformError &error)
{
    using Domain = PlatformError::Domain;
    return (error.domain == Domain::file
            && (error.code == PlatformError::fileReadNoSuchFile
                || error.code == PlatformError::fileNoSuchFile))
        || (error.domain == Domain::posix && error.code == ENOENT);
}

} // namespace

FolderReadStatus FolderReadStatus::classify(const PlatformError &error)
{
    bool missingSeen = false;
    const PlatformError *current = &error;
    for (int level = 0; level < levelsLookedAt && current; ++level) {
        if (isRefusal(*current)) {
            return blocked;
        }
        // Remembered rather than returned, since a refusal further down must still win: ENOENT
        // wrapping EACCES gives blocked.
        missingSeen = missingSeen || isMissing(*current);
        current = current->underlyingError();
    }
    return missingSeen ? missing : unavailable;
}

FolderReadStatus FolderReadStatus::check(const QString &path, const DirectoryProbeFunction &probe)
{
    const std::optional<PlatformError> failure = probe(path);
    // No error means readable. The explicit FolderReadStatus is needed because the type converts
    // to and from Value, which would make the conditional ambiguous.
    return failure ? classify(*failure) : FolderReadStatus(readable);
}

DiagnosticOutcome FolderReadStatus::diagnosticOutcome() const
{
    switch (m_value) {
    case readable:
        return DiagnosticOutcome::readable;
    case blocked:
        return DiagnosticOutcome::blocked;
    case missing:
        return DiagnosticOutcome::missing;
    case unavailable:
        break;
    }
    return DiagnosticOutcome::unavailable;
}
