/*
 * Names what a diagnostics event is about and how it ended, and ties each name to a text. The log
 * writes these texts into its JSON file and its report, and turns them back into enumerators when
 * it loads the file. Enumerator numbers are not stored, so saved files do not depend on their
 * order, but they do depend on the texts.
 */
#pragma once

#include "core/RawValue.h"

// What a diagnostics event is about.
enum class DiagnosticAction {
    launch,
    setup,
    downloadsAccess,
    documentsAccess,
    desktopAccess,
    moviesAccess,
    picturesAccess,
    customFolderAccess,
    cleanupScan,
    largeFileScan,
    duplicateScan,
    appScan,
    appInspection,
    performance,
    cleanupCaches,
    cleanupReports,
    cleanupLogs,
    cleanupRemoval,
    largeFileRemoval,
    duplicateRemoval,
    uninstall,
};

// Every action has one row here, and a new one needs a row too. Changing or dropping a text
// reaches further than its own events: the log gives up on a whole saved file when one event in it
// holds a text without a match.
template <>
struct RawValueTable<DiagnosticAction> {
    static constexpr std::array entries{
        std::pair{DiagnosticAction::launch, "launch"},
        std::pair{DiagnosticAction::setup, "setup"},
        std::pair{DiagnosticAction::downloadsAccess, "downloadsAccess"},
        std::pair{DiagnosticAction::documentsAccess, "documentsAccess"},
        std::pair{DiagnosticAction::desktopAccess, "desktopAccess"},
        std::pair{DiagnosticAction::moviesAccess, "moviesAccess"},
        std::pair{DiagnosticAction::picturesAccess, "picturesAccess"},
        std::pair{DiagnosticAction::customFolderAccess, "customFolderAccess"},
        std::pair{DiagnosticAction::cleanupScan, "cleanupScan"},
        std::pair{DiagnosticAction::largeFileScan, "largeFileScan"},
        std::pair{DiagnosticAction::duplicateScan, "duplicateScan"},
        std::pair{DiagnosticAction::appScan, "appScan"},
        std::pair{DiagnosticAction::appInspection, "appInspection"},
        std::pair{DiagnosticAction::performance, "performance"},
        std::pair{DiagnosticAction::cleanupCaches, "cleanupCaches"},
        std::pair{DiagnosticAction::cleanupReports, "cleanupReports"},
        std::pair{DiagnosticAction::cleanupLogs, "cleanupLogs"},
        std::pair{DiagnosticAction::cleanupRemoval, "cleanupRemoval"},
        std::pair{DiagnosticAction::largeFileRemoval, "largeFileRemoval"},
        std::pair{DiagnosticAction::duplicateRemoval, "duplicateRemoval"},
        std::pair{DiagnosticAction::uninstall, "uninstall"},
    };
};

// How a diagnostics event ended; the last four are folder read results.
enum class DiagnosticOutcome {
    started,
    completed,
    // For a removal, some items moved and others failed.
    partial,
    cancelled,
    failed,
    skipped,
    blocked,
    readable,
    missing,
    unavailable,
};

// Looked up in both directions, by enumerator when saving and by text when loading, so the texts
// must stay distinct: two rows with the same text could not both be read back.
template <>
struct RawValueTable<DiagnosticOutcome> {
    static constexpr std::array entries{
        std::pair{DiagnosticOutcome::started, "started"},
        std::pair{DiagnosticOutcome::completed, "completed"},
        std::pair{DiagnosticOutcome::partial, "partial"},
        std::pair{DiagnosticOutcome::cancelled, "cancelled"},
        std::pair{DiagnosticOutcome::failed, "failed"},
        std::pair{DiagnosticOutcome::skipped, "skipped"},
        std::pair{DiagnosticOutcome::blocked, "blocked"},
        std::pair{DiagnosticOutcome::readable, "readable"},
        std::pair{DiagnosticOutcome::missing, "missing"},
        std::pair{DiagnosticOutcome::unavailable, "unavailable"},
    };
};
