#include "platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {

sighandler_t currentHandler(int signalNumber)
{
    struct sigaction action {};
    ::sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

} // namespace

TEST(QuitSignalsTest, EachQuitSignalArrivesOnTheEventLoopAndTheOldHandlersReturn)
{
    for (const int signalNumber : QuitSignals::handled) {
        SCOPED_TRACE(signalNumber);
        const sighandler_t before = currentHandler(signalNumber);
        {
            QuitSignals quitSignals;
            ASSERT_TRUE(quitSignals.isListening());
            // Only one object hears the signals.
            const QuitSignals second;
            EXPECT_FALSE(second.isListening());

            QSignalSpy received(&quitSignals, &QuitSignals::received);
            EXPECT_FALSE(quitSignals.hasReceived());
            ASSERT_EQ(::raise(signalNumber), 0);
            // Reported through the event loop, never from inside the handler,
            // but known at once to work done before the loop runs.
            EXPECT_EQ(received.count(), 0);
            EXPECT_TRUE(quitSignals.hasReceived());
            EXPECT_FALSE(second.hasReceived());
            ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }));
            EXPECT_EQ(received.at(0).at(0).toInt(), signalNumber);
        }
        EXPECT_EQ(currentHandler(signalNumber), before);
    }
}
