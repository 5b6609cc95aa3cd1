/*
 * Runs real commands through ProcessRunner::run and checks the Result: whether the tool started,
 * how it ended, what it wrote, and whether the time limit or the output cap stopped it. Helpers
 * read process states from /proc, so the tests can look for leftover processes once run has
 * returned. Where a script starts a background child, it writes the child's pid to a file; the
 * test reads it back, requires it to be positive, and only then polls or kills that process.
 */
#include "platform/ProcessRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <thread>

#include <csignal>
#include <sys/types.h>

using namespace std::chrono_literals;

namespace {

// The script goes to sh as the single argument after -c, so pipes, redirections and `&` work here
// although run itself uses no shell.
ProcessRunner::Result shell(const char *script, std::chrono::milliseconds limit = 5s,
                            qsizetype outputLimit = ProcessRunner::defaultOutputLimit)
{
    return ProcessRunner::run(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QString::fromUtf8(script)}, limit, outputLimit);
}

} // namespace

TEST(ProcessRunnerTest, CapturesStandardOutputOnly)
{
    const auto result = shell("echo out; echo err >&2");
    EXPECT_TRUE(result.succeeded());
    EXPECT_GT(result.processId, 0);
    EXPECT_EQ(result.output, QByteArray("out\n"));
}

TEST(ProcessRunnerTest, ReportsExitStatusAndLaunchFailure)
{
    const auto failed = shell("echo partial; exit 3");
    // A tool that ran and exited with 3 still counts as started; that flag separates it from the
    // missing program below, which never ran.
    EXPECT_TRUE(failed.started);
    EXPECT_EQ(failed.exitStatus, 3);
    EXPECT_FALSE(failed.succeeded());

    const auto missing = ProcessRunner::run(QStringLiteral("/nonexistent/tool"), {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.succeeded());

    // Arguments are never seen by a shell.
    const auto literal = ProcessRunner::run(QStringLiteral("/bin/echo"), {QStringLiteral("$HOME; true")});
    EXPECT_EQ(literal.output, QByteArray("$HOME; true\n"));
}

TEST(ProcessRunnerTest, OutputLargerThanThePipeBufferStillFinishes)
{
    // A Linux pipe holds 64 KiB by default, so a million bytes would block the writer for good if
    // the runner waited for the exit before reading. The doubled backslash hands tr the octal
    // escape for NUL, which it turns into `a`.
    const auto result = shell("head -c 1000000 /dev/zero | tr '\\000' a");
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.output.size(), 1'000'000);
}

TEST(ProcessRunnerTest, AHangingToolIsKilledAtTheLimit)
{
    // Ending in half the tool's own 30 s shows the kill, whatever the load.
    QElapsedTimer timer;
    timer.start();
    const auto result = shell("sleep 30", 500ms);
    EXPECT_LT(timer.elapsed(), 15'000);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
}

TEST(ProcessRunnerTest, RunsOnWorkerThreadsWithoutAnEventLoop)
{
    // The capture runs on the global pool.
    const auto pooled = QtConcurrent::run([] { return shell("printf pooled"); }).result();
    EXPECT_TRUE(pooled.succeeded());
    EXPECT_EQ(pooled.output, QByteArray("pooled"));

    ProcessRunner::Result plain;
    // A plain std::thread has no Qt event loop, so the time limit has to work without one. The
    // lambda writes to `plain` by reference; join must come before the read, both for its lifetime
    // and to avoid a data race.
    std::thread worker([&plain] { plain = shell("sleep 5", 300ms); });
    worker.join();
    EXPECT_TRUE(plain.timedOut);
}

namespace {

// Gone, or a zombie waiting for init to reap it: either way no longer running.
bool isRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    // The command name may itself contain a closing parenthesis, so the last one marks its end. In
    // `42 (sleep) Z 1` it is at index 9, and the state letter is two further, at 11.
    const qsizetype end = line.lastIndexOf(')');
    // A line without a parenthesis counts as running, so an unexpected format makes a test fail
    // and not pass unnoticed.
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

// Waits a few seconds at most for a killed process to be gone: a kill is
// delivered when the process is next scheduled.
bool ends(const std::function<bool()> &running)
{
    QElapsedTimer timer;
    timer.start();
    while (running() && timer.elapsed() < 5000) {
        std::this_thread::sleep_for(10ms);
    }
    // Asks once more after the loop, so a process that went away during the last sleep still
    // counts as ended.
    return !running();
}

// Whether any process of the group `group` still runs.
bool groupRuns(pid_t group)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Names such as `self` or `sys` are no process ids. A process may also exit between the
        // listing and the open, which is no error here.
        if (!entry.front().isDigit() || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // After the command in parentheses: state, parent, group.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // An empty read splits into a single field, so the size is checked before indexing.
        // Zombies are passed over, as in isRunning.
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == group) {
            return true;
        }
    }
    return false;
}

// Gives 0 for a file that is missing, empty or not a number; no child can have that pid, so
// callers can test for it.
pid_t pidFrom(const QString &file)
{
    QFile pidFile(file);
    return pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toInt()) : 0;
}

} // namespace

TEST(ProcessRunnerTest, AToolThatExitsOnItsOwnTakesWhatItStartedWithIt)
{
    struct Case {
        const char *name;
        const char *script;
    };
    // In the first case the child inherits the output pipe, so waiting for end of file would last
    // until the child ends. In the second the pipe closes with the shell, and only a look at the
    // processes shows the child was left behind.
    const Case cases[] = {
        {"child keeping the output open", "sleep 30 & echo $! > '%1'; echo done"},
        {"child with output of its own", "sleep 30 >/dev/null 2>&1 & echo $! > '%1'; echo done"},
    };
    testsupport::TempHome home;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pidFile = home.filePath(QStringLiteral("grandchild.pid"));
        // Both cases use the same path, so without this the second could read the pid left by the
        // first.
        QFile::remove(pidFile);
        // The 20 s limit is shorter than the child's 30 s sleep: a runner that waited for the
        // child would report a timeout.
        const auto result = ProcessRunner::run(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(c.script).arg(pidFile)}, 20s);
        const pid_t grandchild = pidFrom(pidFile);
        // This has to stop the test before the kill below, because kill with pid 0 signals the
        // caller's own process group.
        ASSERT_GT(grandchild, 0) << "the tool never started its child";
        const bool gone = ends([grandchild] { return isRunning(grandchild); });
        if (!gone) {
            ::kill(grandchild, SIGKILL); // never leave it behind, even on failure
        }
        EXPECT_TRUE(gone);
        // The tool's pid serves as the group id, which is the case for a process that leads its
        // own group.
        EXPECT_FALSE(groupRuns(pid_t(result.processId)));
        // The tool's own result stands: it exited on its own, well before the limit.
        EXPECT_TRUE(result.succeeded());
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.output, QByteArray("done\n"));
    }
}

TEST(ProcessRunnerTest, AToolFloodingItsOutputFailsAtTheCap)
{
    struct Case {
        const char *name;
        QString program;
        QStringList arguments;
    };
    // `yes` never stops by itself. The script writes one byte past the cap and then falls silent,
    // so the cap must act on the bytes already received, without waiting for more output or the
    // exit.
    const Case cases[] = {
        {"yes", QStringLiteral("/usr/bin/yes"), {}},
        {"a script writing past the cap, then waiting",
         QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("head -c %1 /dev/zero; sleep 30").arg(ProcessRunner::defaultOutputLimit + 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ProcessRunner::run(c.program, c.arguments, 60s);
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.outputTooLarge);
        EXPECT_FALSE(result.succeeded());
        // What was read before the cap is dropped, so a caller cannot mistake a truncated output
        // for a whole one.
        EXPECT_TRUE(result.output.isEmpty());
        // Ended at the cap, before the tool's own end or the time limit.
        EXPECT_FALSE(result.timedOut);
        EXPECT_TRUE(ends([&result] { return groupRuns(pid_t(result.processId)); }));
    }

    // The cap itself is allowed, one byte more is not.
    const auto atCap = shell("head -c 1000 /dev/zero", 5s, 1000);
    EXPECT_TRUE(atCap.succeeded());
    EXPECT_EQ(atCap.output.size(), 1000);
    const auto overCap = shell("head -c 1001 /dev/zero", 5s, 1000);
    EXPECT_TRUE(overCap.outputTooLarge);
    EXPECT_FALSE(overCap.succeeded());
}

TEST(ProcessRunnerTest, ATimedOutToolTakesWhatItStartedWithIt)
{
    testsupport::TempHome home;
    const QString pidFile = home.filePath(QStringLiteral("grandchild.pid"));
    // `wait` keeps the shell alive with its child, so the time limit ends it and not its own exit.
    // The 1500 ms leave the shell time to write the pid file first.
    const QString script = QStringLiteral("sleep 30 & echo $! > '%1'; wait").arg(pidFile);
    const auto result = ProcessRunner::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, 1500ms);
    EXPECT_TRUE(result.timedOut);

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the tool never started its child";
    const pid_t grandchild = pid_t(file.readAll().trimmed().toInt());
    ASSERT_GT(grandchild, 0);
    const bool running = !ends([grandchild] { return isRunning(grandchild); });
    if (running) {
        ::kill(grandchild, SIGKILL); // never leave it behind, even on failure
    }
    EXPECT_FALSE(running);
}
