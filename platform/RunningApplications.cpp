/*
 * Answers from an empty list without asking the system anything, so isRunning gives false for each
 * identifier, the empty one included.
 */
#include "platform/RunningApplications.h"

#include <algorithm>

namespace RunningApplications {

std::vector<RunningApplication> list()
{
    return {};
}

bool isRunning(const QString &bundleIdentifier)
{
    const std::vector<RunningApplication> running = list();
    return std::any_of(running.begin(), running.end(), [&](const RunningApplication &application) {
        return application.bundleIdentifier == bundleIdentifier;
    });
}

} // namespace RunningApplications
