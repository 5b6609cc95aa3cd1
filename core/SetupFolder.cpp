/*
 * Answers questions about a setup folder from one constant table: each public function finds the
 * folder's row through entry() and converts a single field of it. No result is kept, so location()
 * asks the platform layer again on each call.
 */
#include "core/SetupFolder.h"

#include "platform/StandardLocations.h"

#include <algorithm>

namespace {

// The texts are string literals, so the plain pointers stay valid for the whole run.
struct SetupFolderEntry {
    SetupFolder folder;
    StandardLocations::UserFolder standardFolder;
    const char *symbol;
    const char *explanation;
    DiagnosticAction diagnosticAction;
};

// A new SetupFolder value needs a row here as well as in its RawValueTable, because all the
// lookups below go through this table. The movies row speaks of Videos, in line with that case's
// raw value.
constexpr std::array setupFolderTable{
    SetupFolderEntry{SetupFolder::downloads, StandardLocations::UserFolder::downloads,
                     "arrow.down.circle",
                     "For old installers in Cleanup Review and file searches.",
                     DiagnosticAction::downloadsAccess},
    SetupFolderEntry{SetupFolder::documents, StandardLocations::UserFolder::documents, "doc",
                     "For large-file and duplicate searches in Documents.",
                     DiagnosticAction::documentsAccess},
    SetupFolderEntry{SetupFolder::desktop, StandardLocations::UserFolder::desktop,
                     "desktopcomputer",
                     "For large-file and duplicate searches on your Desktop.",
                     DiagnosticAction::desktopAccess},
    SetupFolderEntry{SetupFolder::movies, StandardLocations::UserFolder::movies, "film",
                     "For large videos and duplicate searches in Videos.",
                     DiagnosticAction::moviesAccess},
    SetupFolderEntry{SetupFolder::pictures, StandardLocations::UserFolder::pictures, "photo",
                     "For large images and duplicate searches in Pictures.",
                     DiagnosticAction::picturesAccess},
};

// Hands out a reference into the table, whose static storage outlives any use by a caller; the
// folder member is the key.
const SetupFolderEntry &entry(SetupFolder folder)
{
    return tableRow(setupFolderTable, folder, &SetupFolderEntry::folder);
}

} // namespace

QString location(SetupFolder folder)
{
    // The platform layer falls back to home + the English name, which is
    // the raw value for every case.
    return StandardLocations::userFolder(entry(folder).standardFolder);
}

QString symbol(SetupFolder folder)
{
    return QString::fromUtf8(entry(folder).symbol);
}

QString explanation(SetupFolder folder)
{
    return QString::fromUtf8(entry(folder).explanation);
}

DiagnosticAction diagnosticAction(SetupFolder folder)
{
    return entry(folder).diagnosticAction;
}
