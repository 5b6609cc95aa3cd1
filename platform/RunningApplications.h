#pragma once

#include <QString>

#include <vector>

// Applications running for the current user, as the desktop knows them.
namespace RunningApplications {

struct RunningApplication final {
    QString bundleIdentifier;
    QString name;
};

// Linux has no registry of running applications with bundle identifiers, so
// this is always empty and nothing ever counts as running.
std::vector<RunningApplication> list();

// True when any running application has exactly this bundle identifier.
bool isRunning(const QString &bundleIdentifier);

} // namespace RunningApplications
