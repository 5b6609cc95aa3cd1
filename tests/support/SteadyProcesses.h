#pragma once

#include "features/performance/PerformanceService.h"

#include <atomic>
#include <memory>

namespace testsupport {

// A process that uses the same share of one CPU in every interval.
struct SteadyProcess final {
    qint32 processID = 0;
    QString name;
    // In tenths of a percent at most: every reading is whole ticks.
    double cpuPercent = 0;
    qint64 residentBytes = 0;
    // CPU time it used before the first reading.
    quint64 earlierTicks = 0;
};

// A process-table reader whose consecutive readings, 1,000 ticks apart,
// show each process at its steady share, from the first capture on.
inline PerformanceService::ProcessTableReader steadyProcessTables(QList<SteadyProcess> processes)
{
    constexpr double intervalTicks = 1'000;
    auto readings = std::make_shared<std::atomic<int>>(0);
    return [processes = std::move(processes), readings]() -> std::optional<ProcessTable> {
        const int reading = ++*readings;
        ProcessTable table;
        table.readAtTicks = intervalTicks * reading;
        for (const SteadyProcess &process : processes) {
            const auto ticks =
                process.earlierTicks + quint64(process.cpuPercent * intervalTicks / 100 * reading + 0.5);
            table.processes.append(ProcessStat{process.processID, process.name, ticks, 1, process.residentBytes});
        }
        return table;
    };
}

} // namespace testsupport
