#pragma once

#include <QString>

// Why the clean-up removal refused a finding before moving it. Never leaves
// the removal: its message becomes the finding's outcome.
enum class CleanupSafetyError { symbolicLink, unsupportedType, outsideAllowedLocation };

QString description(CleanupSafetyError error);
