#pragma once

#include "core/Date.h"
#include "core/RawValue.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// One running process as /proc shows it.
struct ResourceProcess final {
    qint32 processID = 0;
    QString name;
    // Only when the process's executable can be read.
    std::optional<QString> executablePath;
    // The share of one CPU over the last interval: 100 is one CPU fully
    // busy, with no upper limit; never negative.
    double cpuPercent = 0;
    qint64 memoryBytes = 0;

    qint32 id() const { return processID; }

    friend bool operator==(const ResourceProcess &, const ResourceProcess &) = default;
};

size_t qHash(const ResourceProcess &process, size_t seed = 0) noexcept;

// The launchd folder a definition came from.
enum class StartupItemScope { user, allUsers, system };

template <>
struct RawValueTable<StartupItemScope> {
    static constexpr std::array entries{
        std::pair{StartupItemScope::user, "User"},
        std::pair{StartupItemScope::allUsers, "All Users"},
        std::pair{StartupItemScope::system, "System"},
    };
};

QString symbol(StartupItemScope scope);
size_t qHash(StartupItemScope scope, size_t seed = 0) noexcept;

// What defines a startup item: a launchd property list, or one of the
// desktop's autostart entries ("*.desktop"), which runs at login.
enum class StartupItemKind { launchd, autostart };

// One startup definition file.
struct StartupItem final {
    // The property-list file as listed.
    QString configurationURL;
    QString label;
    std::optional<QString> executable;
    // The application the executable belongs to.
    std::optional<QString> ownerName;
    StartupItemScope scope = StartupItemScope::user;
    bool runsAtLoad = false;
    bool keepsAlive = false;
    StartupItemKind kind = StartupItemKind::launchd;

    QString id() const { return configurationURL; }
    QString behavior() const;

    friend bool operator==(const StartupItem &, const StartupItem &) = default;
};

size_t qHash(const StartupItem &item, size_t seed = 0) noexcept;

// One point of the memory trend.
struct MemoryReading final {
    Date capturedAt;
    // 0 to 100.
    int availablePercent = 0;
    std::optional<qint64> swapUsedBytes;

    Date id() const { return capturedAt; }

    friend bool operator==(const MemoryReading &, const MemoryReading &) = default;
};

// The readings of one capture.
struct PerformanceSnapshot final {
    // When the capture finished its readings.
    Date capturedAt;
    qint64 physicalMemoryBytes = 0;
    // 0 to 100; none when the reading failed.
    std::optional<int> memoryAvailablePercent;
    std::optional<qint64> swapUsedBytes;
    double systemUptime = 0;
    int processorCount = 0;
    // Busiest first; empty when the processes could not be read.
    QList<ResourceProcess> topProcesses;

    // Nothing captured yet: a snapshot dated in the distant past.
    static const PerformanceSnapshot &empty();

    friend bool operator==(const PerformanceSnapshot &, const PerformanceSnapshot &) = default;
};

struct PerformanceReport final {
    PerformanceSnapshot snapshot;
    QList<StartupItem> startupItems;
    // Memory, swap, processes, then the startup folders in their order.
    QList<QString> issues;

    friend bool operator==(const PerformanceReport &, const PerformanceReport &) = default;
};

enum class PerformanceRecommendationTone { good, information, attention };

QString symbol(PerformanceRecommendationTone tone);

// One piece of advice.
struct PerformanceRecommendation final {
    QString id;
    QString title;
    QString detail;
    PerformanceRecommendationTone tone = PerformanceRecommendationTone::good;

    friend bool operator==(const PerformanceRecommendation &,
                           const PerformanceRecommendation &) = default;
};

// Seconds as "1d 0h" from one day on, else as "23h 59m".
QString conciseDuration(double seconds);
