/*
 * Turns a refusal reason into its fixed English sentence by looking the enum value up in a
 * constant table, so a new case needs a row of its own here before errorDescription() can describe
 * it.
 */
#include "features/uninstaller/UninstallSafetyError.h"

#include "core/RawValue.h"

#include <array>
#include <utility>

namespace {

constexpr std::array sentences{
    std::pair{UninstallSafetyError::symbolicLink, u"Skipped a symbolic link for safety."},
    std::pair{UninstallSafetyError::applicationChanged,
              u"The selected app changed since it was scanned. Scan again before removing it."},
    std::pair{UninstallSafetyError::outsideApprovedLocation,
              u"This item is outside the app\u2019s approved removal locations."},
};

} // namespace

QString errorDescription(UninstallSafetyError error)
{
    return QString::fromUtf16(tableRow(sentences, error, &decltype(sentences)::value_type::first).second);
}
