/*
 * Checks how work run off the main thread reports back to the thread of a context object. A result
 * is delivered through that thread's event loop, and a step posted from a worker holds the worker
 * until the step has run or its token is cancelled. Each test owns the context on the main thread,
 * so steps run only while that thread turns its loop.
 */
#include "core/BackgroundTask.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>

TEST(BackgroundTaskTest, ResultArrivesOnTheContextThread)
{
    QObject context;
    QThread *resultThread = nullptr;
    int value = 0;
    background::run(&context, [](std::stop_token) { return 42; },
                    [&](int result) {
                        value = result;
                        resultThread = QThread::currentThread();
                    });
    QTRY_COMPARE_WITH_TIMEOUT(value, 42, 5000);
    EXPECT_EQ(resultThread, QThread::currentThread());
}

TEST(BackgroundTaskTest, AwaitedStepsRunInOrderAndCancelUnblocks)
{
    QObject context;
    std::vector<int> published;
    std::atomic<bool> finished = false;
    background::run(&context,
                    [&](std::stop_token stop) {
                        for (int step = 0; step < 3; ++step) {
                            background::postAndWait(&context, [&published, step] { published.push_back(step); }, stop);
                        }
                        return true;
                    },
                    [&](bool) { finished = true; });
    // This wait also turns the event loop; a plain sleep would leave the worker stuck on step 0.
    QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 5000);
    EXPECT_EQ(published, (std::vector<int>{0, 1, 2}));

    // Nobody runs the posted step (no event loop turn) until cancelled: the
    // worker must come back on its own.
    auto handle = std::make_shared<TaskHandle>();
    std::atomic<bool> returned = false;
    // Starts as true, so only a false returned by postAndWait can meet the last check.
    std::atomic<bool> ran = true;
    background::startOnPool([&] {
        ran = background::postAndWait(&context, [] {}, handle->token());
        returned = true;
    });
    QThread::msleep(50);
    handle->cancel();
    for (int i = 0; i < 100 && !returned; ++i) {
        QThread::msleep(20);
    }
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(ran.load());
    QCoreApplication::processEvents();
}
