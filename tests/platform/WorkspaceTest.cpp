#include "platform/Workspace.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A file manager on the test's bus that takes every request and never
// answers it.
class SilentFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> requests;
    QList<QStringList> folders;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId, const QDBusMessage &message)
    {
        Q_UNUSED(startupId);
        message.setDelayedReply(true);
        requests.append(uris);
    }
    void ShowFolders(const QStringList &uris, const QString &startupId, const QDBusMessage &message)
    {
        Q_UNUSED(startupId);
        message.setDelayedReply(true);
        folders.append(uris);
    }
};

// Serves `manager` under the file manager's name on `connection`.
bool serveFileManager(QDBusConnection connection, SilentFileManager &manager)
{
    return connection.registerObject(u"/org/freedesktop/FileManager1"_s, &manager, QDBusConnection::ExportAllSlots)
        && connection.registerService(u"org.freedesktop.FileManager1"_s);
}

struct Workspace final {
    explicit Workspace(QDBusConnection connection, bool hasOpener = true)
    {
        desktop.open = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        desktop.hasOpener = [hasOpener] { return hasOpener; };
        desktop.bus = [connection] { return connection; };
    }
    DesktopWorkspace desktop;
    QList<QUrl> opened;
};

// What findFolderOpener() answered, and whether before it returned.
struct OpenerAnswer final {
    std::optional<bool> found;
    bool atOnce = false;
};

OpenerAnswer askFolderOpener(DesktopWorkspace &desktop, QObject *receiver)
{
    auto answer = std::make_shared<OpenerAnswer>();
    desktop.findFolderOpener(receiver, [answer](bool found) { answer->found = found; });
    const bool atOnce = answer->found.has_value();
    // An answer that never comes stays none.
    static_cast<void>(QTest::qWaitFor([&] { return answer->found.has_value(); }, 10'000));
    return OpenerAnswer{answer->found, atOnce};
}

TEST(WorkspaceTest, RevealAsksTheFileManagerWithoutWaitingForIt)
{
    testsupport::PrivateBus bus;
    if (!bus.isAvailable()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    SilentFileManager manager;

    ASSERT_TRUE(serveFileManager(bus.connect(u"manager"_s), manager));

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

// A folder can be opened by the desktop's opener, found without asking
// anyone, or else by a file manager that holds its name on the bus or that
// the bus can start; the bus is asked without waiting for it.
TEST(WorkspaceTest, FindsWhatCanOpenAFolder)
{
    QObject receiver;
    // The opener alone decides, even with no bus at all.
    Workspace withOpener(QDBusConnection(u"none"_s), true);
    const OpenerAnswer opener = askFolderOpener(withOpener.desktop, &receiver);
    EXPECT_EQ(opener.found, true);
    EXPECT_TRUE(opener.atOnce);
    Workspace unconnected(QDBusConnection(u"none"_s), false);
    const OpenerAnswer none = askFolderOpener(unconnected.desktop, &receiver);
    EXPECT_EQ(none.found, false);
    EXPECT_TRUE(none.atOnce);

    struct Case {
        const char *name;
        QStringList activatable;
        bool owned;
        bool found;
    };
    const Case cases[] = {
        {"nothing on the bus", {}, false, false},
        {"another service only", {u"org.example.Viewer"_s}, false, false},
        {"a running file manager", {}, true, true},
        {"a file manager the bus starts", {u"org.freedesktop.FileManager1"_s}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::PrivateBus bus(c.activatable);
        if (!bus.isAvailable()) {
            GTEST_SKIP() << "no dbus-daemon";
        }
        SilentFileManager manager;
        if (c.owned) {
            ASSERT_TRUE(serveFileManager(bus.connect(u"manager"_s), manager));
        }
        Workspace workspace(bus.connect(u"application"_s), false);
        const OpenerAnswer answer = askFolderOpener(workspace.desktop, &receiver);
        EXPECT_EQ(answer.found, c.found);
        EXPECT_FALSE(answer.atOnce);
    }
}

// Sends the bus a question of its own and waits for the answer: every answer
// to what was sent on `connection` before has been delivered by then, as
// the bus answers in order and the answers reach this thread in order.
bool roundTrip(const QDBusConnection &connection)
{
    const QDBusMessage ping =
        QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                       u"org.freedesktop.DBus"_s, u"GetId"_s);
    QDBusPendingCallWatcher watcher(connection.asyncCall(ping));
    bool answered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher, [&answered] { answered = true; });
    return QTest::qWaitFor([&] { return answered; }, 10'000);
}

TEST(WorkspaceTest, AnAnswerAfterItsReceiverHasGoneIsDropped)
{
    testsupport::PrivateBus bus(QStringList{});
    if (!bus.isAvailable()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    const QDBusConnection connection = bus.connect(u"application"_s);
    Workspace workspace(connection, false);
    // Nothing owns the name and nothing can start it: two questions, and
    // the answer comes after the second, while the receiver lives...
    for (const bool receiverLives : {true, false}) {
        SCOPED_TRACE(receiverLives ? "receiver lives" : "receiver gone");
        bool answered = false;
        auto receiver = std::make_unique<QObject>();
        workspace.desktop.findFolderOpener(receiver.get(), [&answered](bool) { answered = true; });
        if (!receiverLives) {
            receiver.reset();
        }
        ASSERT_TRUE(roundTrip(connection));
        ASSERT_TRUE(roundTrip(connection));
        // ...and never once it has gone.
        EXPECT_EQ(answered, receiverLives);
    }
}

// Without the desktop's opener a folder goes to the file manager, unless
// there is no bus to reach it on.
TEST(WorkspaceTest, FoldersOpenWithTheOpenerElseInTheFileManager)
{
    Workspace withOpener(QDBusConnection(u"none"_s), true);
    EXPECT_TRUE(withOpener.desktop.openFolder(u"/home/user/.local/share/Trash/files"_s));
    EXPECT_EQ(withOpener.opened, QList<QUrl>{QUrl::fromLocalFile(u"/home/user/.local/share/Trash/files"_s)});
    Workspace unconnected(QDBusConnection(u"none"_s), false);
    EXPECT_FALSE(unconnected.desktop.openFolder(u"/home/user"_s));
    EXPECT_TRUE(unconnected.opened.isEmpty());

    testsupport::PrivateBus bus;
    if (!bus.isAvailable()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    SilentFileManager manager;
    ASSERT_TRUE(serveFileManager(bus.connect(u"manager"_s), manager));
    Workspace workspace(bus.connect(u"application"_s), false);
    EXPECT_TRUE(workspace.desktop.openFolder(u"/home/user/a b#1"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.folders.isEmpty(); }, 10'000));
    EXPECT_EQ(manager.folders.first(), QStringList{u"file:///home/user/a%20b%231"_s});
    EXPECT_TRUE(workspace.opened.isEmpty());
}

} // namespace

#include "WorkspaceTest.moc"
