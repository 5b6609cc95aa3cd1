#pragma once

#include "core/Date.h"
#include "features/storage/StorageModels.h"
#include "state/BackgroundTask.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The two storage tools: large files and duplicate sets.
enum class StorageToolId {
    largeFiles,
    duplicates,
};

// What both storage tools hold apart from their results: the folder they are
// narrowed to, the last scan's issues and date, the chosen paths, their
// message, the running scan and the review's flag.
struct StorageToolStatus {
    std::optional<QString> folder;
    QList<StorageScanIssue> issues;
    std::optional<Date> lastScanDate;
    bool isScanning = false;
    QSet<QString> selectedPaths;
    bool showsConfirmation = false;
    std::optional<QString> message;
    // Held from the start of a scan until its report is published.
    TaskHandlePtr task;
};

// One tool's state: large files list files, duplicates list sets of copies.
template <typename R>
struct StorageToolState final : StorageToolStatus {
    using Result = R;
    QList<Result> results;
};
