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

// A process as one read of it shows it: `threads` threads, its stat read
// within [from, until].
ProcessStat readOf(quint64 cpuTicks, qint32 threads, double from, double until, quint64 startTicks = 1)
{
    ProcessStat process = processStat(20, "cc1plus", cpuTicks, startTicks);
    process.threadCount = threads;
    process.readSpan = TickSpan{from, until};
    return process;
}

double onlyShare(const ProcessTable &before, const ProcessTable &after)
{
    const QList<ResourceProcess> processes = PerformanceService::processesBetween(before, after, ownProcess);
    return processes.size() == 1 ? processes[0].cpuPercent : -1;
}

// One process in two readings, and the share it must read.
struct Case {
    const char *name;
    std::optional<ProcessStat> before;
    ProcessStat after;
    double cpuPercent;
};

} // namespace

TEST(ProcessListingTest, CpuIsTheShareOfOneCpuOverTheInterval)
{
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

TEST(ProcessListingTest, EachProcessCountsOverItsOwnReads)
{
    // The tables' readings begin at 1,000 and 1,100; each takes a while.
    const Case cases[] = {
        // Over the tables' interval it would read 130 %.
        {"read late in the second table", readOf(500, 1, 1'000, 1'000), readOf(630, 1, 1'130, 1'130), 100},
        {"read late in the first table", readOf(500, 1, 1'050, 1'050), readOf(550, 1, 1'100, 1'100), 100},
        // The kernel took the time somewhere within each read: the widest
        // stretch is the one it surely fits in.
        {"slow reads", readOf(500, 1, 1'000, 1'010), readOf(605, 1, 1'100, 1'110), 10'500 / 110.0},
        {"half a CPU", readOf(500, 1, 1'020, 1'020), readOf(560, 1, 1'140, 1'140), 50},
        // Rounding to whole ticks in each reading may add up to two ticks;
        // a running thread not yet charged its last tick, one more each.
        {"one thread, a tick of rounding over", readOf(500, 1, 1'000, 1'000), readOf(601, 1, 1'100, 1'100), 100},
        {"one thread, three ticks over", readOf(500, 1, 1'000, 1'000), readOf(603, 1, 1'100, 1'100), 100},
        {"two threads, four ticks over", readOf(500, 2, 1'000, 1'000), readOf(704, 2, 1'100, 1'100), 200},
        {"threads ended since the first reading", readOf(500, 4, 1'000, 1'000), readOf(900, 1, 1'100, 1'100), 400},
        // More than rounding explains: threads that came and went between
        // the readings, in neither count.
        {"threads that came and went", readOf(500, 1, 1'000, 1'000), readOf(800, 1, 1'100, 1'100), 300},
        {"thread count unknown", readOf(500, 0, 1'000, 1'000), readOf(601, 0, 1'100, 1'100), 101},
        // Missing from the first reading though running by then: its
        // average share since its start, never its whole life in one
        // interval (550 % and 1,100 % before).
        {"missed by the first reading", std::nullopt, readOf(550, 1, 1'100, 1'100, 0), 50},
        {"missed, busy all its life", std::nullopt, readOf(1'100, 1, 1'100, 1'100, 0), 100},
        {"started during the interval", std::nullopt, readOf(6, 1, 1'100, 1'100, 1'050), 6},
        {"started during the first reading", std::nullopt, readOf(150, 1, 1'150, 1'150, 1'000), 100},
    };
    for (const Case &c : cases) {
        const ProcessTable before = processTableAt(1'000, c.before ? QList<ProcessStat>{*c.before} : QList<ProcessStat>{});
        const ProcessTable after = processTableAt(1'100, {c.after});
        EXPECT_DOUBLE_EQ(onlyShare(before, after), c.cpuPercent) << c.name;
    }
}

TEST(ProcessListingTest, BusyThreadsNeverReadAboveAllOfTheirTime)
{
    // A process whose threads have all run since tick 0, as the kernel
    // shows it: each thread charged up to its last scheduler tick (`lag`
    // before the moment the kernel took the time), user and system time
    // each rounded down to whole ticks.
    const auto readAt = [](qint32 threads, double from, double width, double where, double lag) {
        const double run = threads * (from + where * width - lag);
        return readOf(quint64(run * 0.7) + quint64(run * 0.3), threads, from, from + width, 0);
    };
    // How late in each table's reading the process is read (a reading
    // takes up to 40 ticks under load), how long its own read takes, where
    // in it the kernel takes the time.
    const double offsets[] = {0, 0.35, 12.5, 39.99};
    const double widths[] = {0, 0.2, 2.5};
    const double wheres[] = {0, 0.5, 1};
    const double lags[] = {0, 0.4};
    for (const qint32 threads : {1, 3}) {
        for (const double firstOffset : offsets) {
            for (const double secondOffset : offsets) {
                for (const double width : widths) {
                    for (const double where : wheres) {
                        for (const double firstLag : lags) {
                            for (const double secondLag : lags) {
                                const ProcessTable before =
                                    processTableAt(1'000, {readAt(threads, 1'000 + firstOffset, width, where, firstLag)});
                                const ProcessTable after =
                                    processTableAt(1'100, {readAt(threads, 1'100 + secondOffset, width, where, secondLag)});
                                const double share = onlyShare(before, after);
                                EXPECT_LE(share, 100.0 * threads) << threads << ' ' << firstOffset << ' '
                                                                  << secondOffset << ' ' << width << ' ' << where;
                                EXPECT_GT(share, 80.0 * threads);
                            }
                        }
                    }
                }
            }
        }
    }
}
