#include "platform/SingleInstance.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <future>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"com.orvelo.velmor.test"_s;

TEST(SingleInstanceTest, TheFirstHolderIsTheOneInstanceUntilItEnds)
{
    testsupport::TempHome home;
    const QString path = home.filePath(u"runtime/app.lock"_s);
    {
        const SingleInstance first(path);
        EXPECT_TRUE(first.isPrimary());
        EXPECT_FALSE(SingleInstance(path).isPrimary());
    }
    EXPECT_TRUE(SingleInstance(path).isPrimary());

    // Without a place for the lock the program still starts.
    testsupport::makeTree(home.path(), {{.path = u"file"_s, .content = "x"}});
    const QString nowhere = home.filePath(u"file/app.lock"_s);
    const SingleInstance unlocked(nowhere);
    EXPECT_TRUE(unlocked.isPrimary());
    EXPECT_TRUE(SingleInstance(nowhere).isPrimary());
}

TEST(SingleInstanceTest, LockLivesInTheRuntimeFolderElseTheFallback)
{
    testsupport::TempHome home;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    struct Case {
        QString runtime;
        QString expected;
    };
    const Case cases[] = {
        {home.path(), home.filePath(u"app.lock"_s)},
        {QString(), u"/data/app.lock"_s},
        {u"relative"_s, u"/data/app.lock"_s},
        {home.filePath(u"missing"_s), u"/data/app.lock"_s},
    };
    for (const Case &c : cases) {
        qputenv("XDG_RUNTIME_DIR", c.runtime.toUtf8());
        EXPECT_EQ(SingleInstance::lockPath(u"app"_s, u"/data"_s), c.expected) << c.runtime.toStdString();
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(SingleInstanceTest, ALaterStartAsksTheFirstToComeForwardOnTheBus)
{
    testsupport::PrivateBus bus;
    if (!bus.isAvailable()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    testsupport::TempHome home;
    SingleInstance first(home.filePath(u"app.lock"_s));
    QSignalSpy requests(&first, &SingleInstance::activationRequested);

    // Nobody listens yet: the request fails and nothing arrives.
    const QDBusConnection client = bus.connect(u"client"_s);
    EXPECT_FALSE(SingleInstance::activate(service, client));

    ASSERT_TRUE(first.listen(service, bus.connect(u"first"_s)));
    // The later start waits for the answer, so it asks from its own thread
    // while this one serves the first copy.
    std::future<bool> asked =
        std::async(std::launch::async, [&client] { return SingleInstance::activate(service, client); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10'000));
    EXPECT_TRUE(asked.get());
    EXPECT_EQ(requests.count(), 1);

    // No bus at all: nothing to ask, and no wait.
    EXPECT_FALSE(SingleInstance::activate(service, QDBusConnection(u"none"_s)));
}

} // namespace
