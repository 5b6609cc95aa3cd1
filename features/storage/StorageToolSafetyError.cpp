/*
 * Turns a refusal to move a file into its fixed English sentence by looking the error up in a
 * constant table.
 */
#include "features/storage/StorageToolSafetyError.h"

#include "core/RawValue.h"

#include <algorithm>
#include <array>

namespace {

struct ErrorText {
    StorageToolSafetyError error;
    const char *message;
};

// Rows are matched by their error field, not by position, so a new enum case needs its own row
// here.
constexpr std::array errorTexts{
    ErrorText{StorageToolSafetyError::outsideScanScope, "The file is outside the folder that was scanned."},
    ErrorText{StorageToolSafetyError::symbolicLink, "Symbolic links are never removed by this tool."},
    ErrorText{StorageToolSafetyError::notRegularFile, "The item is no longer a regular file."},
    ErrorText{StorageToolSafetyError::fileChanged, "The file changed after the scan. Scan again before moving it."},
};

} // namespace

QString localizedDescription(StorageToolSafetyError error)
{
    return QString::fromUtf8(tableRow(errorTexts, error, &ErrorText::error).message);
}
