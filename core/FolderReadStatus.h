#pragma once

#include "core/DiagnosticModels.h"
#include "platform/DirectoryProbe.h"
#include "platform/PlatformError.h"

#include <QString>

// The result of a read-access check, and the one rule that turns any
// file-system error into such a result.
class FolderReadStatus final {
public:
    enum Value { readable, blocked, missing, unavailable };

    constexpr FolderReadStatus(Value value = unavailable)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // Access refused anywhere in the first four levels of the error chain
    // wins; then a missing item; anything else is unavailable. Pure.
    static FolderReadStatus classify(const PlatformError &error);

    // Lists the folder one level deep. Blocks on the file system, so run it
    // off the main thread.
    static FolderReadStatus check(const QString &path,
                                  const DirectoryProbeFunction &probe = DirectoryProbe::listOneLevel);

    // The diagnostics outcome of the same name.
    DiagnosticOutcome diagnosticOutcome() const;

private:
    Value m_value;
};
