/*
 * Runs captures of the performance service with readers that the tests put in place of the
 * system's, and checks the report that comes back. One capture takes a process table, waits, takes
 * a second table and derives CPU shares from the difference. Memory, swap and startup folders are
 * read beside that, and a reading that fails adds an issue while the others keep their values. The
 * canned tables are used up as they are read, so sources that are captured again find fewer of
 * them. Two tests use the running system's own sources, where ranges, order and one known child
 * process can be checked.
 */
#include "features/performance/PerformanceService.h"
#include "support/TestSupport.h"
#include "support/LongNamedProcess.h"
#include "support/PerformanceIssues.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString &memoryIssue = performanceissues::memory;
const QString &swapIssue = performanceissues::swap;
const QString &processIssue = performanceissues::process;

// Available memory is 8000000 of 16000000 kB, which must read as 50 %; the tiny MemFree would give
// about 0 %. Swap in use is 2097152 - 1048576 = 1048576 kB.
const QString cannedMemInfo = QStringLiteral(
    "MemTotal:       16000000 kB\nMemFree:  1000 kB\nMemAvailable:    8000000 kB\n"
    "SwapTotal:       2097152 kB\nSwapFree:        1048576 kB\n");

// Canned memory, and a process table read from `tables` in turn (none once
// they run out).
PerformanceService::Sources cannedCaptureSources(QList<std::optional<ProcessTable>> tables)
{
    PerformanceService::Sources sources;
    // The list is shared because copying the sources copies the lambda: each copy goes on where
    // the last one stopped instead of starting again at the first table.
    auto left = std::make_shared<QList<std::optional<ProcessTable>>>(std::move(tables));
    sources.readProcessTable = [left]() -> std::optional<ProcessTable> {
        return left->isEmpty() ? std::nullopt : left->takeFirst();
    };
    sources.readMemoryInformation = [] { return std::optional(cannedMemInfo); };
    return sources;
}

// Identifier 7 and start tick 1 are the same in each table, so two of these count as one process
// at two moments. From (0, 0) to (100, 40) it used 40 of 100 ticks, which is 40 %.
ProcessTable oneProcessAt(double ticks, quint64 cpuTicks)
{
    return ProcessTable{ticks, {ProcessStat{7, QStringLiteral("worker"), cpuTicks, 1, 4096}}};
}

} // namespace

TEST(PerformanceCaptureTest, AnUnreadableProcessTableGivesTheProcessIssueOnly)
{
    struct Case {
        const char *name;
        QList<std::optional<ProcessTable>> tables;
        bool issue;
    };
    const Case cases[] = {
        {"no first reading", {std::nullopt, oneProcessAt(100, 10)}, true},
        {"no second reading", {oneProcessAt(0, 0), std::nullopt}, true},
        // A readable table without processes is an empty reading.
        {"empty tables", {ProcessTable{0, {}}, ProcessTable{100, {}}}, false},
    };
    for (const Case &c : cases) {
        const PerformanceReport report = PerformanceService(cannedCaptureSources(c.tables)).capture();
        EXPECT_EQ(report.issues, c.issue ? QList<QString>{processIssue} : QList<QString>{}) << c.name;
        // Shares need two tables, so when one is missing even the readable one contributes no
        // processes.
        EXPECT_TRUE(report.snapshot.topProcesses.isEmpty()) << c.name;
        // The other readings stay valid.
        EXPECT_EQ(report.snapshot.memoryAvailablePercent, 50) << c.name;
        EXPECT_EQ(report.snapshot.swapUsedBytes, qint64(1048576) * 1024) << c.name;
    }

    PerformanceService::Sources none = cannedCaptureSources({});
    // A source without a reader counts as one that could not be read, not as an empty table.
    none.readProcessTable = nullptr;
    EXPECT_EQ(PerformanceService(none).capture().issues, QList<QString>{processIssue});
}

TEST(PerformanceCaptureTest, TheIntervalLiesBetweenTheTwoReadingsAndAStopEndsIt)
{
    QStringList steps;
    // Builds new sources for each capture below, because a capture uses up the canned tables.
    const auto recordingSources = [&steps] {
        PerformanceService::Sources sources = cannedCaptureSources({oneProcessAt(0, 0), oneProcessAt(100, 40)});
        // The canned reader is copied into the lambda before the assignment replaces it, so the
        // recorder calls the original and not itself.
        sources.readProcessTable = [&steps, read = sources.readProcessTable] {
            steps.append(QStringLiteral("read"));
            return read();
        };
        // Returning false tells the capture that the wait was cut short, and it then skips the
        // second reading.
        sources.waitBetweenReadings = [&steps](std::stop_token stop) {
            steps.append(stop.stop_requested() ? QStringLiteral("stopped") : QStringLiteral("wait"));
            return !stop.stop_requested();
        };
        return sources;
    };
    const PerformanceReport report = PerformanceService(recordingSources()).capture();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("read"), QStringLiteral("wait"), QStringLiteral("read")}));
    ASSERT_EQ(report.snapshot.topProcesses.size(), 1);
    EXPECT_EQ(report.snapshot.topProcesses[0].cpuPercent, 40);

    // Stopped (at quit), the second reading is never taken.
    steps.clear();
    std::stop_source quit;
    quit.request_stop();
    const PerformanceReport stopped = PerformanceService(recordingSources()).capture(quit.get_token());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("read"), QStringLiteral("stopped")}));
    // One table is not enough for shares, hence the process issue, while memory needs no interval
    // and is still reported.
    EXPECT_EQ(stopped.issues, QList<QString>{processIssue});
    EXPECT_EQ(stopped.snapshot.memoryAvailablePercent, 50);

    // The real wait: a stop asked before or during it ends it.
    EXPECT_FALSE(PerformanceService::waitInterval(quit.get_token(), std::chrono::hours(1)));
    std::stop_source later;
    // Declared after the stop source and so destroyed before it: the jthread joins there, and the
    // lambda's reference stays valid as long as the thread runs.
    std::jthread stopper([&later] {
        std::this_thread::sleep_for(50ms);
        later.request_stop();
    });
    EXPECT_FALSE(PerformanceService::waitInterval(later.get_token(), std::chrono::hours(1)));
    EXPECT_TRUE(PerformanceService::waitInterval(std::stop_token(), 1ms));
}

TEST(PerformanceCaptureTest, IssuesComeInReadingOrder)
{
    testsupport::TempHome home;
    PerformanceService::Sources sources = cannedCaptureSources({std::nullopt});
    // No text at all spoils both memory and swap, hence two issues from one reading.
    sources.readMemoryInformation = [] { return std::optional<QString>(); };
    sources.startupFolders = {{home.path(), StartupItemScope::allUsers}};
    // The hook gives the error number a step fails with. EIO for each step makes the folder
    // unreadable although it exists; a missing folder would be no issue.
    sources.walker = FileWalker([](WalkStep, const QString &) { return EIO; });
    const PerformanceReport report = PerformanceService(sources).capture();
    EXPECT_EQ(report.issues,
              (QList<QString>{memoryIssue, swapIssue, processIssue,
                              QStringLiteral("Could not read all users background-item definitions.")}));
    EXPECT_FALSE(report.snapshot.memoryAvailablePercent);
    EXPECT_FALSE(report.snapshot.swapUsedBytes);

    // A bad memory line spoils only the percentage.
    sources.readMemoryInformation = [] {
        // The swap lines are sound, and a total of 0 kB is a valid reading, so swap gives no
        // issue.
        return std::optional(QStringLiteral("MemTotal: 10 kB\nMemAvailable: ?\nSwapTotal: 0 kB\nSwapFree: 0 kB\n"));
    };
    sources.walker = FileWalker();
    // The process issue remains because the first capture used up the canned list, and the reader
    // now gives none.
    EXPECT_EQ(PerformanceService(sources).capture().issues, (QList<QString>{memoryIssue, processIssue}));
}

TEST(PerformanceCaptureTest, ARealCaptureOnThisMachine)
{
    testsupport::TempHome home;
    PerformanceService::Sources sources = PerformanceService::systemSources();
    sources.startupFolders = PerformanceService::defaultStartupFolders(home.path());
    // Keep the machine's own launchd folders (if any) out of the result.
    for (StartupFolder &folder : sources.startupFolders) {
        // An absolute path such as /a/b becomes system/a/b below the temporary home, where nothing
        // exists. Missing folders are no issue, so the report must have neither issues nor startup
        // items.
        folder.path = home.filePath(QStringLiteral("system") + folder.path);
    }

    const Date before = Date::now();
    const PerformanceReport report = PerformanceService(sources).capture();
    const Date after = Date::now();

    EXPECT_TRUE(report.issues.isEmpty()) << report.issues.join(u'|').toStdString();
    const PerformanceSnapshot &snapshot = report.snapshot;
    EXPECT_GE(snapshot.capturedAt, before);
    EXPECT_LE(snapshot.capturedAt, after);
    ASSERT_TRUE(snapshot.memoryAvailablePercent);
    EXPECT_GE(*snapshot.memoryAvailablePercent, 0);
    EXPECT_LE(*snapshot.memoryAvailablePercent, 100);
    ASSERT_TRUE(snapshot.swapUsedBytes);
    EXPECT_GE(*snapshot.swapUsedBytes, 0);
    EXPECT_GT(snapshot.physicalMemoryBytes, 0);
    EXPECT_GT(snapshot.systemUptime, 0);
    EXPECT_GE(snapshot.processorCount, 1);
    ASSERT_FALSE(snapshot.topProcesses.isEmpty());
    const qint32 self = qint32(QCoreApplication::applicationPid());
    for (qsizetype i = 0; i < snapshot.topProcesses.size(); ++i) {
        const ResourceProcess &process = snapshot.topProcesses[i];
        EXPECT_NE(process.processID, self);
        EXPECT_FALSE(process.name.isEmpty());
        EXPECT_GE(process.cpuPercent, 0);
        if (i > 0) {
            EXPECT_LE(process.cpuPercent, snapshot.topProcesses[i - 1].cpuPercent);
        }
    }
    EXPECT_TRUE(report.startupItems.isEmpty());
}

TEST(PerformanceCaptureTest, ExecutablePathsComeFromTheResolver)
{
    // The CPU ticks of process 8 equal the table's own tick, so between 0 and 100 it used 100 of
    // 100 ticks, while process 7 used none.
    const auto table = [](double ticks) {
        return ProcessTable{ticks,
                            {ProcessStat{7, QStringLiteral("kworker/0:1"), 0, 1, 0},
                             ProcessStat{8, QStringLiteral("bash"), quint64(ticks), 1, 10}}};
    };
    PerformanceService::Sources sources = cannedCaptureSources({table(0), table(100)});
    QList<qint32> asked;
    sources.resolveExecutable = [&asked](qint32 processID) -> std::optional<QString> {
        asked.append(processID);
        if (processID == 8) {
            return QStringLiteral("/usr/bin/bash");
        }
        return std::nullopt;
    };
    const QList<ResourceProcess> processes = PerformanceService(sources).capture().snapshot.topProcesses;
    ASSERT_EQ(processes.size(), 2);
    EXPECT_EQ(processes[0], (ResourceProcess{8, QStringLiteral("bash"), QStringLiteral("/usr/bin/bash"), 100, 10}));
    // A kernel thread has no executable and keeps its whole name.
    EXPECT_EQ(processes[1], (ResourceProcess{7, QStringLiteral("kworker/0:1"), std::nullopt, 0, 0}));
    // Each process is asked about once and in the order of the list, busiest first, although
    // process 7 stands first in the tables.
    EXPECT_EQ(asked, (QList<qint32>{8, 7}));
}

TEST(PerformanceCaptureTest, ProcessesAreListedByTheirProgramsWholeName)
{
    // No process uses CPU time here, so resident memory orders them: 40, 30, 20, 0 gives 8, 9, 10,
    // 7. The names of 8 and 9 are 15 characters long, the most Linux keeps of a command name.
    const auto table = [](double ticks) {
        return ProcessTable{ticks,
                            {ProcessStat{7, QStringLiteral("kworker/0:1"), 0, 1, 0},
                             ProcessStat{8, QStringLiteral("at-spi-bus-laun"), 0, 1, 40},
                             ProcessStat{9, QStringLiteral("orvelo-long-pro"), 0, 1, 30},
                             ProcessStat{10, QStringLiteral("ended-meanwhil"), 0, 1, 20}}};
    };
    PerformanceService::Sources sources = cannedCaptureSources({table(0), table(100)});
    sources.resolveExecutable = [](qint32 processID) -> std::optional<QString> {
        if (processID == 8) {
            return QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        }
        return std::nullopt;
    };
    QList<qint32> asked;
    sources.readCommandLine = [&asked](qint32 processID) -> std::optional<QByteArray> {
        asked.append(processID);
        switch (processID) {
        case 7:
            return QByteArray();
        case 9:
            // NUL bytes separate the arguments, and the literal macro keeps them. The name is the
            // last path component of the first argument.
            return QByteArrayLiteral("/tmp/run/orvelo-long-program-name\0--quiet\0");
        default:
            return std::nullopt;
        }
    };
    QStringList names;
    // The loop keeps the temporary report alive because topProcesses is reached through plain
    // members; an accessor returning a reference could leave it dangling.
    for (const ResourceProcess &process : PerformanceService(sources).capture().snapshot.topProcesses) {
        names.append(process.name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("at-spi-bus-launcher"), QStringLiteral("orvelo-long-program-name"),
                                  QStringLiteral("ended-meanwhil"), QStringLiteral("kworker/0:1")}));
    // The command line is read only where the executable is not known.
    EXPECT_EQ(asked, (QList<qint32>{9, 10, 7}));
}

// A copy of a program under a name longer than the kernel keeps, as the
// running system lists it: by its executable where that can be read, as for
// the user's own processes, else by its command line, as for other users'.
TEST(PerformanceCaptureTest, AProgramWithALongNameIsListedByItOnThisMachine)
{
    const testsupport::LongNamedProcess child;
    ASSERT_FALSE(child.path().isEmpty());
    for (const bool executableKnown : {true, false}) {
        SCOPED_TRACE(executableKnown ? "executable" : "command line");
        PerformanceService::Sources sources = PerformanceService::systemSources();
        sources.startupFolders.clear();
        sources.waitBetweenReadings = nullptr;
        if (!executableKnown) {
            sources.resolveExecutable = nullptr;
        }
        const QList<ResourceProcess> processes = PerformanceService(sources).capture().snapshot.topProcesses;
        const auto listed = std::find_if(processes.begin(), processes.end(), [&child](const ResourceProcess &p) {
            return p.processID == child.processID();
        });
        ASSERT_NE(listed, processes.end());
        EXPECT_EQ(listed->name, testsupport::LongNamedProcess::programName);
        // Links are resolved because the system reports a running program by its real path, while
        // the temporary folder may be reached through a link.
        const QString executable = QFileInfo(child.path()).canonicalFilePath();
        // A command line gives a name but no executable path, so the field stays empty in the
        // second round.
        EXPECT_EQ(listed->executablePath, executableKnown ? std::optional(executable) : std::nullopt);
    }
}
