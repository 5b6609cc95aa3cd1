#pragma once

#include "core/Models.h"

#include <QString>

// The one folder each clean-up category may look in and remove from. The scan
// and the removal share it so the two can never disagree on what is allowed.
struct CleanupRoots final {
    QString homeDirectory;
    QString downloadsDirectory;

    // Standardized; a finding of the category must lie strictly inside it.
    QString root(CleanupCategory category) const;
};

// Installer archives the Downloads stage looks for; compared lower-cased.
bool isInstallerExtension(const QString &extension);
