#pragma once

#include <QString>

// The sentences a capture reports for what it could not read, as the
// performance screen shows them.
namespace performanceissues {

inline const QString memory = QStringLiteral("Memory availability could not be read on this computer.");
inline const QString swap = QStringLiteral("Swap use could not be read on this computer.");
inline const QString process =
    QStringLiteral("Process activity is unavailable. Other performance details are still valid.");

} // namespace performanceissues
