#pragma once

#include <QString>

// Why the uninstaller refused to move an item. Each case has one fixed
// sentence, which is what the item's failed outcome records.
enum class UninstallSafetyError {
    symbolicLink,
    applicationChanged,
    outsideApprovedLocation,
};

QString errorDescription(UninstallSafetyError error);
