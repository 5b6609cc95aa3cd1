#include "features/performance/PerformanceService.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr qint32 ownProcess = 4242;

// One second at the usual 100 ticks per second.
constexpr double oneSecond = 100;

ProcessStat processStat(qint32 id, const char *name, quint64 cpuTicks, quint64 startTicks = 1, qint64 resident = 4096)
{
    return ProcessStat{id, QString::fromUtf8(name), cpuTicks, startTicks, resident};
}

ProcessTable processTableAt(double ticks, QList<ProcessStat> processes)
{
    return ProcessTable{ticks, std::move(processes)};
}

} // namespace

TEST(ProcessListingTest, CpuIsTheShareOfOneCpuOverTheInterval)
{
    struct Case {
        const char *name;
        std::optional<ProcessStat> before;
        ProcessStat after;
        double cpuPercent;
    };
    // Each process alone in two readings one second apart.
    const Case cases[] = {
        // What a lifetime average shows at 40 % top shows at 0.
        {"idle now, busy at its start", processStat(10, "python3", 5'000), processStat(10, "python3", 5'000), 0},
        {"one CPU fully busy", processStat(11, "yes", 1'000), processStat(11, "yes", 1'100), 100},
        {"two and a half CPUs", processStat(12, "encoder", 2'000), processStat(12, "encoder", 2'250), 250},
        {"a little", processStat(13, "editor", 7), processStat(13, "editor", 8), 1},
        // A few milliseconds of life are a few ticks of the whole interval,
        // never 300 %.
        {"started in between", std::nullopt, processStat(14, "mkdir", 3, 9'000), 3},
        // The identifier was given to a new process: it counts from its
        // start, not against the ended one's time.
        {"identifier reused", processStat(15, "old", 9'000, 50), processStat(15, "new", 40, 9'050), 40},
        // Never negative, whatever the readings say.
        {"time going back", processStat(16, "odd", 500), processStat(16, "odd", 400), 0},
    };
    for (const Case &c : cases) {
        const ProcessTable before = processTableAt(1'000, c.before ? QList<ProcessStat>{*c.before} : QList<ProcessStat>{});
        const ProcessTable after = processTableAt(1'000 + oneSecond, {c.after});
        const QList<ResourceProcess> processes = PerformanceService::processesBetween(before, after, ownProcess);
        ASSERT_EQ(processes.size(), 1) << c.name;
        EXPECT_EQ(processes[0], (ResourceProcess{c.after.processID, c.after.name, std::nullopt, c.cpuPercent, 4096}))
            << c.name;
    }
}

TEST(ProcessListingTest, OnlyTheSecondReadingsProcessesExceptOursAreListed)
{
    const ProcessTable before = processTableAt(0, {processStat(1, "init", 10), processStat(2, "gone", 90), processStat(ownProcess, "orvelo", 0)});
    const ProcessTable after = processTableAt(2 * oneSecond, {processStat(1, "init", 10), processStat(ownProcess, "orvelo", 150),
                                                       processStat(3, "kworker/0:1-events", 1, 7, 0)});
    const QList<ResourceProcess> processes = PerformanceService::processesBetween(before, after, ownProcess);
    ASSERT_EQ(processes.size(), 2);
    // Two seconds: 1 tick is 0.5 %.
    EXPECT_EQ(processes[0], (ResourceProcess{3, QStringLiteral("kworker/0:1-events"), std::nullopt, 0.5, 0}));
    EXPECT_EQ(processes[1], (ResourceProcess{1, QStringLiteral("init"), std::nullopt, 0, 4096}));

    // Two readings at the same moment measure nothing.
    const QList<ResourceProcess> instant = PerformanceService::processesBetween(after, after, ownProcess);
    ASSERT_EQ(instant.size(), 2);
    EXPECT_EQ(instant[0].cpuPercent, 0);
}

TEST(ProcessListingTest, BusiestFirstThenMemoryThenTableOrder)
{
    const ProcessTable before = processTableAt(0, {});
    const ProcessTable after = processTableAt(oneSecond, {processStat(1, "tie-small", 5, 1, 100), processStat(2, "tie-large", 5, 1, 900),
                                                   processStat(3, "busy", 80, 1, 10), processStat(4, "tie-small-later", 5, 1, 100),
                                                   processStat(5, "idle", 0, 1, 0)});
    QStringList names;
    for (const ResourceProcess &process : PerformanceService::processesBetween(before, after, ownProcess)) {
        names.append(process.name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("busy"), QStringLiteral("tie-large"), QStringLiteral("tie-small"),
                                  QStringLiteral("tie-small-later"), QStringLiteral("idle")}));
}

TEST(ProcessListingTest, ATableBeyondTheCapKeepsTheBusiest)
{
    // Process i used i ticks: the busiest come last in the table.
    const qsizetype extra = 500;
    ProcessTable after = processTableAt(oneSecond, {});
    for (qsizetype i = 1; i <= PerformanceService::maximumProcessCount + extra; ++i) {
        after.processes.append(processStat(qint32(i), "p", quint64(i)));
    }
    const auto processes = PerformanceService::processesBetween(processTableAt(0, {}), after, 0);
    ASSERT_EQ(processes.size(), PerformanceService::maximumProcessCount);
    EXPECT_EQ(processes.constFirst().processID, PerformanceService::maximumProcessCount + extra);
    EXPECT_EQ(processes.constLast().processID, extra + 1);
    EXPECT_TRUE(std::is_sorted(processes.cbegin(), processes.cend(), [](const auto &a, const auto &b) {
        return a.cpuPercent > b.cpuPercent;
    }));
}
