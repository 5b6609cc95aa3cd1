#include "platform/Workspace.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A file manager on the test's bus that takes every request and never
// answers it.
class SilentFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> requests;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId, const QDBusMessage &message)
    {
        Q_UNUSED(startupId);
        message.setDelayedReply(true);
        requests.append(uris);
    }
};

struct Workspace final {
    explicit Workspace(QDBusConnection connection)
    {
        desktop.open = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        desktop.bus = [connection] { return connection; };
    }
    DesktopWorkspace desktop;
    QList<QUrl> opened;
};

TEST(WorkspaceTest, RevealAsksTheFileManagerWithoutWaitingForIt)
{
    testsupport::PrivateBus bus;
    if (!bus.isAvailable()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    SilentFileManager manager;
    QDBusConnection managerConnection = bus.connect(u"manager"_s);
    ASSERT_TRUE(managerConnection.registerObject(u"/org/freedesktop/FileManager1"_s, &manager,
                                                 QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(managerConnection.registerService(u"org.freedesktop.FileManager1"_s));

    Workspace workspace(bus.connect(u"application"_s));
    workspace.desktop.revealTimeoutMsecs = 300;
    EXPECT_TRUE(workspace.desktop.revealItems({u"/home/user/a b#1.txt"_s}));
    // The call has returned before the file manager (served by this very
    // thread) could even see the request: nothing waited for it.
    EXPECT_TRUE(manager.requests.isEmpty());
    EXPECT_TRUE(workspace.opened.isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.requests.isEmpty(); }, 10'000));
    EXPECT_EQ(manager.requests.first(), QStringList{u"file:///home/user/a%20b%231.txt"_s});
    // Past its time without an answer, the item's folder is shown instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.opened.isEmpty(); }, 10'000));
    EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl::fromLocalFile(u"/home/user"_s)});
}

TEST(WorkspaceTest, WithoutAFileManagerTheFolderOpensInstead)
{
    testsupport::PrivateBus bus;
    if (bus.isAvailable()) {
        // Nobody owns the name: the bus answers with an error, later.
        Workspace workspace(bus.connect(u"alone"_s));
        EXPECT_TRUE(workspace.desktop.revealItems({u"/srv/data/file"_s}));
        EXPECT_TRUE(workspace.opened.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.opened.isEmpty(); }, 10'000));
        EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl::fromLocalFile(u"/srv/data"_s)});
    }
    // No bus at all: the folder opens at once.
    Workspace unconnected(QDBusConnection(u"none"_s));
    EXPECT_TRUE(unconnected.desktop.revealItems({u"/srv/data/file"_s}));
    EXPECT_EQ(unconnected.opened, QList<QUrl>{QUrl::fromLocalFile(u"/srv/data"_s)});
    EXPECT_FALSE(unconnected.desktop.revealItems({}));
}

} // namespace

#include "WorkspaceTest.moc"
