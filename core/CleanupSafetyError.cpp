/*
 * Turns a refusal reason into its sentence by a lookup in one table.
 */
#include "core/CleanupSafetyError.h"

#include "core/RawValue.h"

#include <array>
#include <utility>

namespace {

// Rows are found by their enumerator, not by position, so their order is free, but a new reason
// needs its own row.
constexpr std::array messages{
    std::pair{CleanupSafetyError::symbolicLink, u"Skipped a symbolic link for safety."},
    std::pair{CleanupSafetyError::unsupportedType,
              u"The file type is not approved for this cleanup category."},
    std::pair{CleanupSafetyError::outsideAllowedLocation,
              u"The item is outside Orvelo\u2019s approved cleanup locations."},
};

} // namespace

QString description(CleanupSafetyError error)
{
    return QString::fromUtf16(tableRow(messages, error, &decltype(messages)::value_type::first).second);
}
