#pragma once

#include <QString>

#include <memory>
#include <optional>

// One error value for everything the platform layer reports. It mirrors the
// nested error chains the folder-access rules classify: a file-domain error
// usually carries the POSIX error that caused it.
struct PlatformError final {
    enum class Domain { file, posix, network, app, cancelled };

    // File-domain codes the classification rule looks for.
    static constexpr int fileReadUnknown = 256;
    static constexpr int fileReadNoPermission = 257;
    static constexpr int fileReadNoSuchFile = 260;
    static constexpr int fileNoSuchFile = 4;

    Domain domain = Domain::file;
    int code = 0;
    QString description;
    std::shared_ptr<const PlatformError> underlying;

    static PlatformError make(Domain domain, int code, const QString &description,
                              std::optional<PlatformError> underlying = std::nullopt);
    // errno mapping: EACCES/EPERM -> file 257, ENOENT -> file 260,
    // anything else -> file 256; each over the POSIX error itself.
    static PlatformError fromErrno(int errnoValue, const QString &path = {});
    static PlatformError cancelledError();

    const PlatformError *underlyingError() const { return underlying.get(); }
};
