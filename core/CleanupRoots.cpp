/*
 * Maps a clean-up category to its folder through a small table of home-relative paths, with
 * Downloads as the fallback, and tells installer files by their extension.
 */
#include "core/CleanupRoots.h"

#include "platform/PathUtils.h"

#include <array>

namespace {

struct HomeRoot {
    CleanupCategory category;
    const char *relativePath;
};

// The reports folder lies inside the logs folder, so a path under it is also within the root of
// applicationLogs.
constexpr std::array homeRoots{
    HomeRoot{CleanupCategory::developerCaches, "Library/Developer/Xcode/DerivedData"},
    HomeRoot{CleanupCategory::diagnosticReports, "Library/Logs/DiagnosticReports"},
    HomeRoot{CleanupCategory::applicationLogs, "Library/Logs"},
};

// The other platform's installers and archives, then this one's packages,
// bundles and disk images.
constexpr std::array installerExtensions{"dmg",     "pkg",     "xip",        "zip",  "deb", "rpm",
                                         "appimage", "flatpak", "flatpakref", "snap", "iso"};

} // namespace

QString CleanupRoots::root(CleanupCategory category) const
{
    for (const HomeRoot &entry : homeRoots) {
        if (entry.category == category) {
            return PathUtils::standardized(QString(PathUtils::standardized(homeDirectory)
                                                   + u'/' + QLatin1String(entry.relativePath)));
        }
    }
    // A category without a row in the table lands here, so a new one means Downloads until it gets
    // a row.
    return PathUtils::standardized(downloadsDirectory);
}

bool isInstallerExtension(const QString &extension)
{
    // "DMG" matches "dmg", but ".dmg" does not: the dot must already be gone.
    const QString lower = extension.toLower();
    for (const char *candidate : installerExtensions) {
        if (lower == QLatin1String(candidate)) {
            return true;
        }
    }
    return false;
}
