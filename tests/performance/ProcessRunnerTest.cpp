/*
 * Runs real system tools through ProcessRunner::run and checks the result it returns: captured
 * output, exit status, launch failure and timeout. Most tests go through a helper that hands a
 * script to /bin/sh with a time limit. The last test follows a process started by the tool itself,
 * using a pid file and /proc, to see that a timeout ends it too.
 */
#include "platform/ProcessRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <thread>

#include <csignal>
#include <sys/types.h>

using namespace std::chrono_literals;

namespace {

// The default limit of 5 seconds is for scripts that end on their own; the hanging ones pass a
// short limit.
ProcessRunner::Result shell(const char *script, std::chrono::milliseconds limit = 5s)
{
    return ProcessRunner::run(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QString::fromUtf8(script)}, limit);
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
    EXPECT_TRUE(failed.started);
    // A tool that ran and failed still counts as started, unlike the missing one below.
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
    // A million bytes are far more than a pipe holds, so the tool blocks unless its output is read
    // while it runs.
    const auto result = shell("head -c 1000000 /dev/zero | tr '\\000' a");
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.output.size(), 1'000'000);
}

TEST(ProcessRunnerTest, AHangingToolIsKilledAtTheLimit)
{
    QElapsedTimer timer;
    timer.start();
    const auto result = shell("sleep 5", 300ms);
    // The bound lies between the 300 ms limit and the 5 s sleep, so waiting for the script to end
    // would fail here.
    EXPECT_LT(timer.elapsed(), 3000);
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
    // A plain std::thread has no Qt event loop, so the timeout must work without one.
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
    // The process name stands in parentheses and may contain some itself, hence the last one. In
    // "12 (sleep) Z 1" the state letter is two characters after it.
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

} // namespace

TEST(ProcessRunnerTest, ATimedOutToolTakesWhatItStartedWithIt)
{
    testsupport::TempHome home;
    const QString pidFile = home.filePath(QStringLiteral("grandchild.pid"));
    // `$!` is the pid of the background sleep, and `wait` keeps the shell alive until the limit
    // strikes.
    const QString script = QStringLiteral("sleep 30 & echo $! > '%1'; wait").arg(pidFile);
    const auto result = ProcessRunner::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, 1500ms);
    EXPECT_TRUE(result.timedOut);

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the tool never started its child";
    const pid_t grandchild = pid_t(file.readAll().trimmed().toInt());
    ASSERT_GT(grandchild, 0);
    QElapsedTimer timer;
    timer.start();
    // The kill may take a moment to show, so the check polls for up to 2 seconds.
    while (isRunning(grandchild) && timer.elapsed() < 2000) {
        std::this_thread::sleep_for(10ms);
    }
    const bool running = isRunning(grandchild);
    if (running) {
        ::kill(grandchild, SIGKILL); // never leave it behind, even on failure
    }
    EXPECT_FALSE(running);
}
