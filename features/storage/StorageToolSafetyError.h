#pragma once

#include <QString>

// Why the storage tools refused to move a file; each case has one fixed
// sentence, which is what a failed outcome records.
enum class StorageToolSafetyError {
    outsideScanScope,
    symbolicLink,
    notRegularFile,
    fileChanged,
};

QString localizedDescription(StorageToolSafetyError error);
