/*
 * Checks how jobs run on the thread pools of the lanes and how their results, errors and
 * intermediate steps get back to the thread of a context object. Callbacks are delivered by the
 * event loop, so the main thread has to turn it, with qWaitFor or processEvents, before one can
 * run; keeping it still is how a step is left pending. Jobs signal through atomics and promises,
 * while callbacks may write plain variables because they run on the test's own thread. Jobs refer
 * to local variables, so a test that holds one must let it go and wait for it before it returns.
 * Ending the process is checked in child processes.
 */
#include "state/BackgroundTask.h"

#include "platform/ThreadPriority.h"
#include "support/ReleaseGuard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

using background::Lane;

TEST(BackgroundTaskTest, ResultArrivesOnTheContextThread)
{
    QObject context;
    QThread *resultThread = nullptr;
    int value = 0;
    bool failed = false;
    background::run(&context, Lane::quick, [](std::stop_token) { return 42; },
                    [&](int result) {
                        value = result;
                        resultThread = QThread::currentThread();
                    },
                    [&](const PlatformError &) { failed = true; });
    // Waiting for the value is enough: the callback runs on this thread, so it has stored its
    // thread too before the condition is looked at again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return value == 42; }, 5000));
    EXPECT_EQ(resultThread, QThread::currentThread());
    EXPECT_FALSE(failed);
}

TEST(BackgroundTaskTest, WhatAJobThrowsReachesItsFailurePathWithoutItsMessage)
{
    struct Case {
        const char *name;
        std::function<int()> job;
        PlatformError::Domain domain;
        int code;
    };
    // Running out of memory becomes the posix code ENOMEM and a system error keeps its own code.
    // Anything else, even a thrown int, ends as app with code 0.
    const Case cases[] = {
        {"a runtime error", [] () -> int { throw std::runtime_error("/home/someone/secret"); },
         PlatformError::Domain::app, 0},
        {"no memory", [] () -> int { throw std::bad_alloc(); }, PlatformError::Domain::posix, ENOMEM},
        {"a system error",
         [] () -> int { throw std::system_error(EAGAIN, std::generic_category(), "/home/someone/secret"); },
         PlatformError::Domain::posix, EAGAIN},
        {"not an exception", [] () -> int { throw 7; }, PlatformError::Domain::app, 0},
    };
    for (const Case &c : cases) {
        QObject context;
        std::optional<PlatformError> failure;
        QThread *failureThread = nullptr;
        bool done = false;
        for (const Lane lane : {Lane::scan, Lane::quick}) {
            // Without the reset, the failure from the first lane would satisfy the wait for the
            // second at once.
            failure.reset();
            background::run(&context, lane, [&c](std::stop_token) { return c.job(); },
                            [&](int) { done = true; },
                            [&](const PlatformError &error) {
                                failure = error;
                                failureThread = QThread::currentThread();
                            });
            ASSERT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, 5000));
            EXPECT_EQ(failure->domain, c.domain) << c.name;
            EXPECT_EQ(failure->code, c.code) << c.name;
            EXPECT_FALSE(failure->description.isEmpty()) << c.name;
            // Two of the jobs put a path with this word into their message. The description must
            // be filled, but not from that message.
            EXPECT_FALSE(failure->description.contains(QStringLiteral("secret"))) << c.name;
            EXPECT_EQ(failureThread, QThread::currentThread()) << c.name;
        }
        EXPECT_FALSE(done) << c.name;
    }
}

TEST(BackgroundTaskTest, QuickWorkNeverWaitsBehindScans)
{
    QObject context;
    std::atomic<bool> release = false;
    std::atomic<int> scansRunning = 0;
    int scansDone = 0;
    // Counts itself in and then occupies its thread until released, so `scansRunning` tells how
    // many scan threads are taken.
    const auto held = [&](std::stop_token) {
        ++scansRunning;
        while (!release) {
            QThread::msleep(2);
        }
        return 0;
    };
    // Covers an early return by a failed ASSERT: the held jobs refer to local variables and must
    // end before those go. It is declared after them and so is destroyed first.
    const testsupport::ReleaseGuard letGo([&] {
        release = true;
        background::waitForDone(5000);
    });
    const auto noFailure = [](const PlatformError &) { ADD_FAILURE(); };
    // Every scan thread busy, and one more scan waiting for a thread.
    const int scanThreads = background::pool(Lane::scan).maxThreadCount();
    // Runs one time more than there are threads: with 4 threads, 5 scans are started and the fifth
    // has to queue.
    for (int i = 0; i <= scanThreads; ++i) {
        background::run(&context, Lane::scan, held, [&](int) { ++scansDone; }, noFailure);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return scansRunning.load() == scanThreads; }, 5000));

    bool quickDone = false;
    background::run(&context, Lane::quick, [](std::stop_token) { return 1; }, [&](int) { quickDone = true; },
                    noFailure);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quickDone; }, 5000));
    EXPECT_EQ(scansDone, 0);
    // Still the number of threads, so the extra scan was waiting all the while the quick job ran.
    EXPECT_EQ(scansRunning.load(), scanThreads);

    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return scansDone == scanThreads + 1; }, 5000));
    EXPECT_TRUE(background::waitForDone(5000));
}

TEST(BackgroundTaskTest, AwaitedStepsRunInOrderAndCancelUnblocks)
{
    QObject context;
    const QPointer<QObject> guard(&context);
    std::vector<int> published;
    std::atomic<bool> finished = false;
    background::run(&context, Lane::scan,
                    [&](std::stop_token stop) {
                        for (int step = 0; step < 3; ++step) {
                            // Returns once the step has run on the main thread, so the next step
                            // is not posted before that. This keeps the order and lets the vector
                            // do without a lock.
                            background::postAndWait(guard, [&published, step] { published.push_back(step); }, stop);
                        }
                        return true;
                    },
                    [&](bool) { finished = true; }, [](const PlatformError &) { ADD_FAILURE(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 5000));
    EXPECT_EQ(published, (std::vector<int>{0, 1, 2}));

    // Nobody runs the posted step (no event loop turn) until cancelled: the
    // worker must come back on its own.
    // Futures, not qWaitFor: waiting must not turn the event loop.
    auto handle = std::make_shared<TaskHandle>();
    // `posting` tells that the worker is about to post its step, `returned` carries what the call
    // gave back.
    std::promise<void> posting;
    std::promise<bool> returned;
    std::future<bool> ran = returned.get_future();
    const testsupport::ReleaseGuard letGo([&] {
        handle->cancel();
        background::waitForDone(5000);
    });
    // Nothing is sent back through the event loop on this path, so the outcome has to travel by
    // the promise.
    background::startOnPool(Lane::scan, [&] {
        posting.set_value();
        returned.set_value(background::postAndWait(guard, [] {}, handle->token()));
    });
    // Cancelled while posting or waiting, it comes back without the step.
    posting.get_future().wait();
    handle->cancel();
    ASSERT_EQ(ran.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // False means that the step did not run.
    EXPECT_FALSE(ran.get());
    // Turns the loop while the context still exists, to clear whatever the cancelled step may have
    // left in the queue.
    QCoreApplication::processEvents();
}

TEST(BackgroundTaskTest, QuittingWaitsForFinishingWorkAndCutsStuckWork)
{
    // Idle, or work that ends within the grace: main returns as usual.
    std::atomic<bool> finished = false;
    background::startOnPool(Lane::quick, [&finished] {
        QThread::msleep(50);
        finished = true;
    });
    // The first argument is the exit status, the second the grace in milliseconds. The job needs
    // about 50 of the 10,000, so the call returns the status instead of ending the process.
    EXPECT_EQ(background::endAtQuit(5, 10'000), 5);
    EXPECT_TRUE(finished);

    // Stuck work: the process ends with the application's status at once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The job sleeps 60 seconds against a grace of 200 milliseconds, so endAtQuit has to end the
    // process itself with status 7. If it returned, the child would not exit here and the test
    // would fail. The threadsafe style runs the child from a fresh start, which avoids forking
    // with pool threads alive.
    EXPECT_EXIT(
        {
            background::startOnPool(Lane::scan, [] { QThread::sleep(60); });
            background::endAtQuit(7, 200);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(BackgroundTaskTest, NothingReachesAContextThatWentAwayMeanwhile)
{
    // The work and the awaited step both end after their context is gone:
    // neither its result nor the step may run, and the worker returns.
    auto context = std::make_unique<QObject>();
    // Taken while the context lives; it turns null when the context is destroyed, which is how the
    // worker can tell.
    const QPointer<QObject> guard(context.get());
    std::atomic<bool> release = false;
    std::atomic<bool> stepRan = false;
    std::atomic<bool> stepReturned = false;
    bool delivered = false;
    background::run(context.get(), Lane::quick,
                    [&](std::stop_token stop) {
                        while (!release) {
                            QThread::msleep(1);
                        }
                        stepRan = background::postAndWait(guard, [] {}, stop);
                        // Set after `stepRan`, so a main thread that sees this also sees the final
                        // answer.
                        stepReturned = true;
                        return 1;
                    },
                    [&](int) { delivered = true; }, [&](const PlatformError &) { delivered = true; });
    // The context goes before the release, so the job cannot get to its step or its result while
    // the context still exists.
    context.reset();
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepReturned.load(); }, 5000));
    EXPECT_FALSE(stepRan.load());
    // The job is still on its way out when `stepReturned` is set. Waiting for its end and then
    // turning the loop gives a wrongly posted result the chance to show up.
    ASSERT_TRUE(background::waitForDone(5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST(BackgroundTaskTest, UtilityWorkRunsAtLowerPriorityAndOtherLanesDoNot)
{
    QObject context;
    // Optional, because 0 is a valid nice value and could not stand for no answer yet.
    std::optional<int> utilityNice;
    std::optional<int> quickNice;
    background::run(&context, Lane::utility, [](std::stop_token) { return ThreadPriority::currentNice(); },
                    [&](int nice) { utilityNice = nice; }, [](const PlatformError &) { ADD_FAILURE(); });
    background::run(&context, Lane::quick, [](std::stop_token) { return ThreadPriority::currentNice(); },
                    [&](int nice) { quickNice = nice; }, [](const PlatformError &) { ADD_FAILURE(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return utilityNice && quickNice; }, 5000));
    // A higher nice value means a lower priority. The test process may itself have been started
    // with a raised value, so this is a lower bound, while quick work must match the calling
    // thread exactly.
    EXPECT_GE(*utilityNice, ThreadPriority::utilityNice);
    EXPECT_EQ(*quickNice, ThreadPriority::currentNice());
}

TEST(BackgroundTaskTest, StartingWorkOffTheMainThreadEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The job is started from a plain std::thread to be off the main thread. The text is matched
    // against what the dying process writes to standard error, so a death for another reason does
    // not pass.
    EXPECT_DEATH(
        {
            QObject context;
            std::thread worker([&context] {
                background::run(&context, Lane::quick, [](std::stop_token) { return 0; }, [](int) {},
                                [](const PlatformError &) {});
            });
            worker.join();
        },
        "off the main thread");
}
