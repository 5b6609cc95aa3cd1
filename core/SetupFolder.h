#pragma once

#include "core/DiagnosticModels.h"
#include "core/RawValue.h"

#include <QString>

// The standard folders of the home folder that the setup offers for scans.
enum class SetupFolder { downloads, documents, desktop, movies, pictures };

template <>
struct RawValueTable<SetupFolder> {
    static constexpr std::array entries{
        std::pair{SetupFolder::downloads, "Downloads"},
        std::pair{SetupFolder::documents, "Documents"},
        std::pair{SetupFolder::desktop, "Desktop"},
        std::pair{SetupFolder::movies, "Videos"},
        std::pair{SetupFolder::pictures, "Pictures"},
    };
};

// The folder's path as the desktop configures it, or home + the raw value
// when it configures none. Not standardized.
QString location(SetupFolder folder);
QString symbol(SetupFolder folder);
QString explanation(SetupFolder folder);
DiagnosticAction diagnosticAction(SetupFolder folder);
