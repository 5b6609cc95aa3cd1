/*
 * Supplies the display texts and symbol names of the model enums, and the figures derived from
 * storage snapshots and receipts. Two constant tables hold a row per enum value; the entry()
 * overloads find the row, and the title, subtitle and symbol functions copy one column into a
 * QString. The figures are computed afresh on each call from the struct's own fields, so they
 * follow any change to those fields.
 */
#include "core/Models.h"

#include <algorithm>
#include <cmath>

namespace {

struct DestinationEntry {
    SidebarDestination destination;
    const char *title;
    const char *symbol;
};

// A new SidebarDestination needs a row here as well as in its RawValueTable, because the lookup
// goes by the row's destination member.
constexpr std::array destinationTable{
    DestinationEntry{SidebarDestination::overview, "Overview", "sparkles"},
    DestinationEntry{SidebarDestination::scan, "Cleanup Review", "internaldrive"},
    DestinationEntry{SidebarDestination::largeFiles, "Large Files", "doc.text.magnifyingglass"},
    DestinationEntry{SidebarDestination::duplicates, "Duplicate Files", "square.on.square"},
    DestinationEntry{SidebarDestination::uninstall, "App Uninstaller", "app.badge"},
    DestinationEntry{SidebarDestination::performance, "Performance",
                     "gauge.with.dots.needle.67percent"},
    DestinationEntry{SidebarDestination::history, "History", "clock.arrow.circlepath"},
    DestinationEntry{SidebarDestination::settings, "Settings", "gearshape"},
};

struct CategoryEntry {
    CleanupCategory category;
    const char *title;
    const char *subtitle;
    const char *symbol;
};

constexpr std::array categoryTable{
    CategoryEntry{CleanupCategory::developerCaches, "Developer Build Caches",
                  "Recreatable Xcode DerivedData", "hammer"},
    CategoryEntry{CleanupCategory::diagnosticReports, "Old Diagnostic Reports",
                  "Crash and diagnostic files older than 14 days", "waveform.path.ecg"},
    CategoryEntry{CleanupCategory::applicationLogs, "Old Application Logs",
                  "Application log files older than 30 days", "doc.text.magnifyingglass"},
    CategoryEntry{CleanupCategory::downloadedInstallers, "Downloaded Installers",
                  "Large installer archives older than 90 days", "shippingbox"},
};

// Overloaded on the enum type, so the same call in title() or symbol() picks the matching table.
const DestinationEntry &entry(SidebarDestination destination)
{
    return tableRow(destinationTable, destination, &DestinationEntry::destination);
}

const CategoryEntry &entry(CleanupCategory category)
{
    return tableRow(categoryTable, category, &CategoryEntry::category);
}

} // namespace

QString title(SidebarDestination destination)
{
    return QString::fromUtf8(entry(destination).title);
}

QString symbol(SidebarDestination destination)
{
    return QString::fromUtf8(entry(destination).symbol);
}

QString title(CleanupCategory category)
{
    return QString::fromUtf8(entry(category).title);
}

QString subtitle(CleanupCategory category)
{
    return QString::fromUtf8(entry(category).subtitle);
}

QString symbol(CleanupCategory category)
{
    return QString::fromUtf8(entry(category).symbol);
}

// Any value other than recommended reads as "Review", the more cautious of the two.
QString title(FindingRecommendation recommendation)
{
    return recommendation == FindingRecommendation::recommended ? QStringLiteral("Recommended")
                                                                : QStringLiteral("Review");
}

qint64 StorageSnapshot::used() const
{
    // More available than total counts as nothing used: total 100 with available 120 gives -20,
    // returned as 0.
    return std::max<qint64>(total - available, 0);
}

double StorageSnapshot::usedFraction() const
{
    // Keeps a zero or negative total out of the division below.
    if (total < 1) {
        return 0;
    }
    const double fraction = double(used()) / double(total);
    if (std::isnan(fraction) || fraction < 0) {
        return 0;
    }
    // A negative available figure can push the ratio past 1: total 100 with available -50 gives
    // 150 used, 1.5, shown as 1.0. An ordinary 500 total with 125 available gives 0.75.
    return std::min(fraction, 1.0);
}

qsizetype CleanupReceipt::succeededCount() const
{
    return std::count_if(outcomes.begin(), outcomes.end(),
                         [](const CleanupOutcome &outcome) { return outcome.succeeded; });
}

// Failed outcomes keep their size in the receipt but add nothing here: 7 bytes moved and 5 failed
// gives 7. No outcomes gives 0.
qint64 CleanupReceipt::reclaimedBytes() const
{
    qint64 bytes = 0;
    for (const CleanupOutcome &outcome : outcomes) {
        if (outcome.succeeded) {
            bytes += outcome.size;
        }
    }
    return bytes;
}

qsizetype UninstallReceipt::succeededCount() const
{
    return std::count_if(outcomes.begin(), outcomes.end(),
                         [](const UninstallOutcome &outcome) { return outcome.succeeded; });
}
