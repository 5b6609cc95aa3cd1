/*
 * Routes links, folders and files to reveal between the replaceable `open` function and the file
 * manager on the bus. A link goes straight to `open`; a folder goes there when hasOpener() agrees
 * and becomes a bus message otherwise. Revealing runs the other way round: the bus is asked first
 * and `open` is the fallback. Bus replies come back through pending-call watchers, so their
 * callbacks need a running event loop.
 */
#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

Workspace::~Workspace() = default;

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// A request to the file manager about `paths`, which travel fully encoded.
QDBusMessage fileManagerCall(const QString &method, const QStringList &paths)
{
    QStringList uris;
    for (const QString &path : paths) {
        uris.append(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), fileManagerService, method);
    // ShowFolders and ShowItems both take a string after the URI list, so it is sent even when
    // empty to match their signature.
    call << uris << QString();
    return call;
}

// Asks the bus itself; `then` gets its reply, or the error, while
// `receiver` lives.
void askBus(const QDBusConnection &connection, const QString &method, const QVariantList &arguments,
            QObject *receiver, std::function<void(const QDBusMessage &)> then)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    // The receiver owns the watcher: destroying it drops the pending reply, and `then` is never
    // called.
    auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver,
                     [then = std::move(then)](QDBusPendingCallWatcher *finished) {
                         then(finished->reply());
                         finished->deleteLater();
                     });
}

bool isReply(const QDBusMessage &message)
{
    // Callers use constFirst() on the arguments, which needs a list that is not empty.
    return message.type() == QDBusMessage::ReplyMessage && !message.arguments().isEmpty();
}

// The first system monitor found on the PATH, or nothing.
QString systemMonitorProgram()
{
    // The order is the preference: with several installed, the earliest name here wins.
    static const char *const monitors[] = {"gnome-system-monitor", "plasma-systemmonitor", "ksysguard",
                                           "xfce4-taskmanager"};
    for (const char *name : monitors) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) {
            return program;
        }
    }
    return {};
}

} // namespace

// QDesktopServices starts xdg-open (or the desktop's own opener) detached
// and returns without waiting for it.
bool DesktopWorkspace::openWithDesktop(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool DesktopWorkspace::hasDesktopOpener()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

bool DesktopWorkspace::openUrl(const QUrl &url) { return open(url); }

bool DesktopWorkspace::openFolder(const QString &path)
{
    if (hasOpener()) {
        return open(QUrl::fromLocalFile(path));
    }
    // Sent without waiting for an answer; the bus starts the file manager
    // when it is not running yet.
    const QDBusConnection connection = bus();
    // True means the message was queued, not that a folder was shown.
    return connection.isConnected() && connection.send(fileManagerCall(QStringLiteral("ShowFolders"), {path}));
}

void DesktopWorkspace::findFolderOpener(QObject *receiver, std::function<void(bool)> found)
{
    if (hasOpener()) {
        found(true);
        return;
    }
    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        found(false);
        return;
    }
    // A file manager already running owns the name and settles it with one call; only otherwise is
    // the list of startable services asked for. An error in the first reply also leads to the
    // second question, and an error there gives false.
    askBus(connection, QStringLiteral("NameHasOwner"), {fileManagerService}, receiver,
           [connection, receiver, found = std::move(found)](const QDBusMessage &owned) {
               if (isReply(owned) && owned.arguments().constFirst().toBool()) {
                   found(true);
                   return;
               }
               askBus(connection, QStringLiteral("ListActivatableNames"), {}, receiver,
                      [found](const QDBusMessage &names) {
                          found(isReply(names)
                                && names.arguments().constFirst().toStringList().contains(fileManagerService));
                      });
           });
}

bool DesktopWorkspace::revealItems(const QStringList &paths)
{
    // The fallback folder below is taken from the first path, so there must be one.
    if (paths.isEmpty()) {
        return false;
    }
    const QDBusMessage call = fileManagerCall(QStringLiteral("ShowItems"), paths);
    // Without a file manager that answers, the folder holding the item is
    // shown instead; a blocking call here froze the window for seconds.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath());
    const QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        return open(folder);
    }
    // The watcher has no parent and deletes itself once finished. Its handler copies `open` and
    // the folder instead of capturing `this`, so a late reply does not touch the workspace. A
    // timeout arrives as an error too and takes the same fallback.
    auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, revealTimeoutMsecs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open = open, folder](QDBusPendingCallWatcher *finished) {
                         if (finished->isError()) {
                             open(folder);
                         }
                         finished->deleteLater();
                     });
    // The outcome is still unknown here; a later failure is not reported to the caller.
    return true;
}

bool DesktopWorkspace::hasSystemMonitor() const { return !systemMonitorProgram().isEmpty(); }

bool DesktopWorkspace::openSystemMonitor()
{
    // Searched for again at each request, so a monitor removed since hasSystemMonitor() gives
    // false.
    const QString program = systemMonitorProgram();
    return !program.isEmpty() && QProcess::startDetached(program, {});
}
