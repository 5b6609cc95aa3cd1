#include "features/performance/PerformanceService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

const QString memoryIssue = QStringLiteral("Memory availability could not be read on this computer.");
const QString swapIssue = QStringLiteral("Swap use could not be read on this computer.");
const QString processIssue =
    QStringLiteral("Process activity is unavailable. Other performance details are still valid.");

const QString cannedMemInfo = QStringLiteral(
    "MemTotal:       16000000 kB\nMemFree:  1000 kB\nMemAvailable:    8000000 kB\n"
    "SwapTotal:       2097152 kB\nSwapFree:        1048576 kB\n");

// Runs `script` with /bin/sh in place of the process tool.
PerformanceService::Sources shellSources(const QString &script,
                                         std::chrono::milliseconds limit = 5s)
{
    PerformanceService::Sources sources;
    sources.runTool = [script, limit](const QString &, const QStringList &) {
        return ProcessRunner::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, limit);
    };
    sources.readMemoryInformation = [] { return std::optional(cannedMemInfo); };
    return sources;
}

} // namespace

TEST(PerformanceCaptureTest, AFailingToolGivesTheProcessIssueOnly)
{
    struct Case {
        const char *name;
        const char *script;
        std::chrono::milliseconds limit;
        bool issue;
    };
    // A hanging tool sleeps 30 s and a flood would run as long as the 30 s
    // limit: ending in half of that shows the kill or the output cap cut
    // them short, whatever the load.
    const Case cases[] = {
        {"exits non-zero", "echo '  1 0.0 10 init'; exit 3", 30s, true},
        {"prints invalid UTF-8", "printf '  1 0.0 10 \\377\\n'", 30s, true},
        {"hangs past the limit", "sleep 30", 500ms, true},
        {"floods its output", "yes '  1 0.0 10 init'", 30s, true},
        // A successful listing with no usable line is an empty reading.
        {"prints nothing", "true", 30s, false},
    };
    for (const Case &c : cases) {
        QElapsedTimer timer;
        timer.start();
        const PerformanceReport report =
            PerformanceService(shellSources(QString::fromUtf8(c.script), c.limit)).capture();
        EXPECT_LT(timer.elapsed(), 15'000) << c.name;
        EXPECT_EQ(report.issues, c.issue ? QList<QString>{processIssue} : QList<QString>{}) << c.name;
        EXPECT_TRUE(report.snapshot.topProcesses.isEmpty()) << c.name;
        // The other readings stay valid.
        EXPECT_EQ(report.snapshot.memoryAvailablePercent, 50) << c.name;
        EXPECT_EQ(report.snapshot.swapUsedBytes, qint64(1048576) * 1024) << c.name;
    }

    PerformanceService::Sources missing = shellSources({});
    missing.runTool = [](const QString &, const QStringList &arguments) {
        return ProcessRunner::run(QStringLiteral("/nonexistent/ps"), arguments);
    };
    EXPECT_EQ(PerformanceService(missing).capture().issues, QList<QString>{processIssue});
}

TEST(PerformanceCaptureTest, OwnProcessAndTheToolItselfAreLeftOut)
{
    // In `sh -c`, $$ is the tool child's own identifier.
    const QString script = QStringLiteral(
        "echo \"%1 90.0 10 this-program\"; echo \"$$ 50.0 10 the-tool\"; echo '  1 0.0 10 init'")
                               .arg(QCoreApplication::applicationPid());
    const PerformanceReport report = PerformanceService(shellSources(script)).capture();
    ASSERT_EQ(report.snapshot.topProcesses.size(), 1);
    EXPECT_EQ(report.snapshot.topProcesses[0].name, QStringLiteral("init"));
    EXPECT_TRUE(report.issues.isEmpty());
}

TEST(PerformanceCaptureTest, IssuesComeInReadingOrder)
{
    testsupport::TempHome home;
    PerformanceService::Sources sources = shellSources(QStringLiteral("exit 1"));
    sources.readMemoryInformation = [] { return std::optional<QString>(); };
    sources.startupFolders = {{home.path(), StartupItemScope::allUsers}};
    sources.walker = FileWalker([](WalkStep, const QString &) { return EIO; });
    const PerformanceReport report = PerformanceService(sources).capture();
    EXPECT_EQ(report.issues,
              (QList<QString>{memoryIssue, swapIssue, processIssue,
                              QStringLiteral("Could not read all users background-item definitions.")}));
    EXPECT_FALSE(report.snapshot.memoryAvailablePercent);
    EXPECT_FALSE(report.snapshot.swapUsedBytes);

    // A bad memory line spoils only the percentage.
    sources.readMemoryInformation = [] {
        return std::optional(QStringLiteral("MemTotal: 10 kB\nMemAvailable: ?\nSwapTotal: 0 kB\nSwapFree: 0 kB\n"));
    };
    sources.walker = FileWalker();
    EXPECT_EQ(PerformanceService(sources).capture().issues, (QList<QString>{memoryIssue, processIssue}));
}

TEST(PerformanceCaptureTest, ARealCaptureOnThisMachine)
{
    testsupport::TempHome home;
    PerformanceService::Sources sources = PerformanceService::systemSources();
    sources.startupFolders = PerformanceService::defaultStartupFolders(home.path());
    // Keep the machine's own launchd folders (if any) out of the result.
    for (StartupFolder &folder : sources.startupFolders) {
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
    PerformanceService::Sources sources =
        shellSources(QStringLiteral("printf '  7 1.0 10 kworker/0:1\\n  8 2.0 10 bash\\n  9 0.5 10 /opt/tool\\n'"));
    QList<qint32> asked;
    sources.resolveExecutable = [&asked](qint32 processID) -> std::optional<QString> {
        asked.append(processID);
        if (processID == 8) {
            return QStringLiteral("/usr/bin/bash");
        }
        return std::nullopt;
    };
    const QList<ResourceProcess> processes = PerformanceService(sources).capture().snapshot.topProcesses;
    ASSERT_EQ(processes.size(), 3);
    EXPECT_EQ(processes[0].name, QStringLiteral("bash"));
    EXPECT_EQ(processes[0].executablePath, QStringLiteral("/usr/bin/bash"));
    // A kernel thread has no executable and keeps its whole name.
    EXPECT_EQ(processes[1].name, QStringLiteral("kworker/0:1"));
    EXPECT_EQ(processes[1].executablePath, std::nullopt);
    // A listed absolute path needs no lookup.
    EXPECT_EQ(processes[2].executablePath, QStringLiteral("/opt/tool"));
    EXPECT_EQ(asked, (QList<qint32>{8, 7}));
}
