#pragma once

#include "core/Date.h"
#include "core/RawValue.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Locations are held as absolute file paths throughout.

// The screens of the main window, in sidebar order.
enum class SidebarDestination {
    overview,
    scan,
    largeFiles,
    duplicates,
    uninstall,
    performance,
    history,
    settings,
};

template <>
struct RawValueTable<SidebarDestination> {
    static constexpr std::array entries{
        std::pair{SidebarDestination::overview, "overview"},
        std::pair{SidebarDestination::scan, "scan"},
        std::pair{SidebarDestination::largeFiles, "largeFiles"},
        std::pair{SidebarDestination::duplicates, "duplicates"},
        std::pair{SidebarDestination::uninstall, "uninstall"},
        std::pair{SidebarDestination::performance, "performance"},
        std::pair{SidebarDestination::history, "history"},
        std::pair{SidebarDestination::settings, "settings"},
    };
};

QString title(SidebarDestination destination);
QString symbol(SidebarDestination destination);

// What the clean-up engine is doing now.
enum class AppActivity { idle, scanning, cleaning };

// The clean-up categories, in the order of the findings list.
enum class CleanupCategory {
    developerCaches,
    diagnosticReports,
    applicationLogs,
    downloadedInstallers,
};

template <>
struct RawValueTable<CleanupCategory> {
    static constexpr std::array entries{
        std::pair{CleanupCategory::developerCaches, "developerCaches"},
        std::pair{CleanupCategory::diagnosticReports, "diagnosticReports"},
        std::pair{CleanupCategory::applicationLogs, "applicationLogs"},
        std::pair{CleanupCategory::downloadedInstallers, "downloadedInstallers"},
    };
};

QString title(CleanupCategory category);
QString subtitle(CleanupCategory category);
QString symbol(CleanupCategory category);

enum class FindingRecommendation { recommended, review };

template <>
struct RawValueTable<FindingRecommendation> {
    static constexpr std::array entries{
        std::pair{FindingRecommendation::recommended, "recommended"},
        std::pair{FindingRecommendation::review, "review"},
    };
};

QString title(FindingRecommendation recommendation);

// One removable item found by the clean-up scan.
struct CleanupFinding final {
    QUuid id;
    CleanupCategory category = CleanupCategory::developerCaches;
    QString displayName;
    QString url;
    qint64 size = 0;
    std::optional<Date> modifiedAt;
    QString reason;
    FindingRecommendation recommendation = FindingRecommendation::review;
    qint64 fileCount = 0;

    friend bool operator==(const CleanupFinding &, const CleanupFinding &) = default;
};

// A place the clean-up scan could not read completely.
struct ScanIssue final {
    QUuid id = QUuid::createUuid();
    QString location;
    QString message;
    bool requiresPermission = false;

    friend bool operator==(const ScanIssue &, const ScanIssue &) = default;
};

struct ScanReport final {
    QList<CleanupFinding> findings;
    QList<ScanIssue> issues;
    Date startedAt;
    Date completedAt;
};

struct ScanProgress final {
    double fraction = 0;
    QString message;
};

// Capacity of the startup volume.
struct StorageSnapshot final {
    qint64 available = 0;
    qint64 total = 0;
    // The root file system's label; empty when it has none.
    QString label = {};

    qint64 used() const;
    double usedFraction() const;
};

// One row of the removal review.
struct RemovalReviewItem final {
    // Joins the parts of a detail: "Cache · 88 MB".
    static inline const QString detailSeparator = QStringLiteral(" \u00B7 ");

    QString url;
    QString detail;

    QString id() const { return url; }
    friend bool operator==(const RemovalReviewItem &, const RemovalReviewItem &) = default;
};

// The rest of the data model, so one include brings all of it.
#include "core/ApplicationModels.h"
#include "core/Receipts.h"
