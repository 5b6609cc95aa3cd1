#include "platform/SingleInstance.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <future>

using namespace Qt::StringLiterals;

namespace {

using Role = SingleInstance::Role;

const QString service = u"com.orvelo.velmor.test"_s;

// A connection that reaches no bus: a copy started without one.
QDBusConnection noBus() { return QDBusConnection(u"no bus"_s); }

bool nameIsOwned(const QDBusConnection &bus)
{
    return bus.interface()->isServiceRegistered(service).value();
}

TEST(SingleInstanceTest, WithoutABusOneLockDecidesWhereverTheRuntimeFolderIs)
{
    testsupport::TempHome home;
    const QString data = home.filePath(u"data"_s);
    // A runtime folder named but missing, which the toolkit makes once the
    // first copy runs: where the lock is does not depend on it.
    const QString runtime = home.filePath(u"runtime"_s);
    const testsupport::EnvironmentOverride variable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    {
        const SingleInstance first(service, SingleInstance::lockPath(service, data), noBus());
        EXPECT_EQ(first.role(), Role::primary);
        ASSERT_TRUE(QDir().mkpath(runtime));
        const SingleInstance second(service, SingleInstance::lockPath(service, data), noBus());
        EXPECT_EQ(second.role(), Role::secondary);
        EXPECT_FALSE(second.activate());
    }
    // Once the first has ended, its lock stops nobody.
    EXPECT_EQ(SingleInstance(service, SingleInstance::lockPath(service, data), noBus()).role(), Role::primary);
}

TEST(SingleInstanceTest, ALockThatCannotBeMadeNeverMakesACopyTheOneThatRuns)
{
    testsupport::TempHome home;
    testsupport::makeTree(home.path(), {{.path = u"file"_s, .content = "x"}});
    const QString nowhere = home.filePath(u"file/app.lock"_s);

    // Without a bus nothing can tell the copies apart: neither runs.
    const SingleInstance unlocked(service, nowhere, noBus());
    EXPECT_EQ(unlocked.role(), Role::undecided);
    ASSERT_TRUE(unlocked.lockError().has_value());
    EXPECT_FALSE(FileLock::heldElsewhere(*unlocked.lockError()));
    EXPECT_EQ(SingleInstance(service, nowhere, noBus()).role(), Role::undecided);

    // On a bus the name decides alone.
    testsupport::PrivateBus bus;
    if (!bus.isAvailable()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    const SingleInstance first(service, nowhere, bus.connect(u"first"_s));
    EXPECT_EQ(first.role(), Role::primary);
    EXPECT_TRUE(first.lockError().has_value());
    EXPECT_EQ(SingleInstance(service, nowhere, bus.connect(u"second"_s)).role(), Role::secondary);
}

TEST(SingleInstanceTest, OnTheBusTheNameOwnerRunsAndALaterStartBringsItForward)
{
    testsupport::PrivateBus bus;
    if (!bus.isAvailable()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    testsupport::TempHome home;
    const QString lock = home.filePath(u"app.lock"_s);
    const QDBusConnection observer = bus.connect(u"observer"_s);
    {
        const SingleInstance first(service, lock, bus.connect(u"first"_s));
        EXPECT_EQ(first.role(), Role::primary);
        EXPECT_TRUE(nameIsOwned(observer));
        QSignalSpy requests(&first, &SingleInstance::activationRequested);

        const SingleInstance second(service, lock, bus.connect(u"second"_s));
        EXPECT_EQ(second.role(), Role::secondary);
        // The later start waits for the answer, so it asks from its own
        // thread while this one serves the first copy.
        std::future<bool> asked = std::async(std::launch::async, [&second] { return second.activate(); });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10'000));
        EXPECT_TRUE(asked.get());
        EXPECT_EQ(requests.count(), 1);
    }
    // Once the first has ended, the name is free for the next start.
    EXPECT_FALSE(nameIsOwned(observer));
    const SingleInstance next(service, lock, bus.connect(u"next"_s));
    EXPECT_EQ(next.role(), Role::primary);
}

TEST(SingleInstanceTest, ACopyOnTheBusAndOneWithoutNeverBothRun)
{
    testsupport::PrivateBus bus;
    if (!bus.isAvailable()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    testsupport::TempHome home;
    const QString lock = home.filePath(u"app.lock"_s);
    const QDBusConnection observer = bus.connect(u"observer"_s);
    {
        // The owner of the name holds the lock as well.
        const SingleInstance onTheBus(service, lock, bus.connect(u"on the bus"_s));
        EXPECT_EQ(onTheBus.role(), Role::primary);
        EXPECT_EQ(SingleInstance(service, lock, noBus()).role(), Role::secondary);
    }
    EXPECT_FALSE(nameIsOwned(observer));

    // A copy without the bus runs first: a later one on the bus steps back
    // and leaves the name free.
    const SingleInstance withoutBus(service, lock, noBus());
    EXPECT_EQ(withoutBus.role(), Role::primary);
    const SingleInstance later(service, lock, bus.connect(u"later"_s));
    EXPECT_EQ(later.role(), Role::secondary);
    EXPECT_FALSE(nameIsOwned(observer));
    EXPECT_FALSE(later.activate());
}

} // namespace
