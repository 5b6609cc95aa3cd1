#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <thread>

using namespace std::chrono_literals;

namespace {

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
    const auto result = shell("head -c 1000000 /dev/zero | tr '\\000' a");
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.output.size(), 1'000'000);
}

TEST(ProcessRunnerTest, AHangingToolIsKilledAtTheLimit)
{
    QElapsedTimer timer;
    timer.start();
    const auto result = shell("sleep 5", 300ms);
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
    std::thread worker([&plain] { plain = shell("sleep 5", 300ms); });
    worker.join();
    EXPECT_TRUE(plain.timedOut);
}
