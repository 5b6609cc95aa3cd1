#pragma once

#include "platform/PlatformError.h"

#include <QString>

#include <functional>
#include <optional>

namespace DirectoryProbe {

// Lists a folder one level deep, reading nothing beyond the names. Nothing
// on success (even for an empty folder), else why the listing failed.
std::optional<PlatformError> listOneLevel(const QString &path);

} // namespace DirectoryProbe

// The listing as a replaceable function, so callers can be tested with
// refusals that a root test run could never produce for real.
using DirectoryProbeFunction = std::function<std::optional<PlatformError>(const QString &)>;
