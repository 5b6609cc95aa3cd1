/*
 * Supplies the hashes, display texts and shared empty snapshot for the performance value types.
 * The hashes take in the same fields as the defaulted comparisons, so equal values hash alike; the
 * symbols come from small tables keyed by enum value.
 */
#include "features/performance/PerformanceModels.h"

#include <cmath>
#include <limits>

size_t qHash(const ResourceProcess &process, size_t seed) noexcept
{
    // Hashing has_value() beside the value keeps a missing path apart from an empty one, which the
    // comparison also treats as different.
    return qHashMulti(seed, process.processID, process.name, process.executablePath.has_value(),
                      process.executablePath.value_or(QString()), process.cpuPercent,
                      process.memoryBytes);
}

namespace {

// A new scope needs a row here besides its RawValueTable entry; the texts must stay within
// Latin-1, as symbol() decodes them that way.
constexpr std::array scopeSymbols{
    std::pair{StartupItemScope::user, "person"},
    std::pair{StartupItemScope::allUsers, "person.2"},
    std::pair{StartupItemScope::system, "gearshape.2"},
};

constexpr std::array toneSymbols{
    std::pair{PerformanceRecommendationTone::good, "checkmark.circle.fill"},
    std::pair{PerformanceRecommendationTone::information, "info.circle.fill"},
    std::pair{PerformanceRecommendationTone::attention, "exclamationmark.triangle.fill"},
};

} // namespace

QString symbol(StartupItemScope scope)
{
    return QString::fromLatin1(tableRow(scopeSymbols, scope, &decltype(scopeSymbols)::value_type::first).second);
}

size_t qHash(StartupItemScope scope, size_t seed) noexcept
{
    return qHash(rawValue(scope), seed);
}

QString StartupItem::behavior() const
{
    // Checked first, so an item that is kept alive reads "Kept running" even when runsAtLoad is
    // false.
    if (keepsAlive) {
        return QStringLiteral("Kept running");
    }
    if (!runsAtLoad) {
        return QStringLiteral("On demand");
    }
    return kind == StartupItemKind::autostart ? QStringLiteral("Runs at login") : QStringLiteral("Runs at load");
}

size_t qHash(const StartupItem &item, size_t seed) noexcept
{
    return qHashMulti(seed, item.configurationURL, item.label, item.executable.has_value(),
                      item.executable.value_or(QString()), item.ownerName.has_value(),
                      item.ownerName.value_or(QString()), item.scope, item.runsAtLoad,
                      item.keepsAlive, int(item.kind));
}

const PerformanceSnapshot &PerformanceSnapshot::empty()
{
    // Built once, on the first call, and then shared, so the returned reference stays valid for
    // the rest of the run.
    static const PerformanceSnapshot snapshot = [] {
        PerformanceSnapshot nothing;
        nothing.capturedAt = Date::distantPast();
        return nothing;
    }();
    return snapshot;
}

QString symbol(PerformanceRecommendationTone tone)
{
    return QString::fromLatin1(tableRow(toneSymbols, tone, &decltype(toneSymbols)::value_type::first).second);
}

QString conciseDuration(double seconds)
{
    // Negative or non-finite values never come from an uptime; they read as
    // nothing rather than as garbage.
    constexpr double limit = double(std::numeric_limits<qint64>::max());
    // The limit is tested before the cast because converting a double outside the qint64 range is
    // undefined. As a double, the largest qint64 rounds up to 2^63, hence ">=" and not ">".
    // Fractions of a second are cut off.
    const qint64 whole = std::isfinite(seconds) && seconds > 0
        ? (seconds >= limit ? std::numeric_limits<qint64>::max() : qint64(seconds))
        : 0;
    // For 90'061 seconds this gives 1 day, 1 hour and 1 minute, shown as "1d 1h": minutes are
    // dropped from one day on. Anything under a minute reads "0h 0m".
    const qint64 days = whole / 86'400;
    const qint64 hours = whole % 86'400 / 3'600;
    const qint64 minutes = whole % 3'600 / 60;
    if (days >= 1) {
        return QString::number(days) + u"d " + QString::number(hours) + u'h';
    }
    return QString::number(hours) + u"h " + QString::number(minutes) + u'm';
}
